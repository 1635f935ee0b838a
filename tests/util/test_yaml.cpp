// Tests of YAML documents: what the loader builds from mappings, sequences
// and aliases, its exact messages, the nesting and alias bounds, and the
// query and edit operations on loaded documents.
#include <gtest/gtest.h>

#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "capture_stderr.h"
#include "hash_collisions.h"
#include "ptree_listing.h"
#include "scratch_dir.h"
#include "tarrow/hash.h"
#include "tarrow/memory.h"
#include "tarrow/yaml.h"

using tarrow_test::capture_stderr;
using tarrow_test::key_hash;
using tarrow_test::key_names;
using tarrow_test::listing;
using lines = std::vector<std::string>;

namespace {

// Handed to listing along with the document. The resulting lines spell a node as its dotted path,
// with =value added when it holds one.
const key_names g_names{"a", "b", "c", "d", "e", "k", "m", "p", "q", "s", "v", "x", "y", "z", "base", "copy",
                        "other", "list", "deep", "l0", "l1", "l2", "l3"};

// Closes the stderr output of each load that fails while parsing, after the more specific
// messages. A file that cannot be opened does not produce it.
constexpr const char* k_syntax = "Syntax error: Failed to parse YAML.\n";
// Names the same bound of 256 levels that the nesting tests approach from both sides.
constexpr const char* k_depth = "[yaml] Document nested deeper than 256 levels\n";
constexpr const char* k_no_key = "[yaml] Received sequence start without a key\n";

// Compares both function pointers, since a node with only one of them could copy its value in one
// way and free it in another.
bool has_functions(const ptree* node)
{
    return node->dup_func == yaml_dup_node_value_func && node->free_func == yaml_free_node_value_func;
}

// Every node holding a value carries the document's value functions (nodes
// made on the way along a dotted key hold none and need none).
bool functions_everywhere(const ptree* node)
{
    // Stops at the first node that breaks the rule, so the result is true only after a walk of the
    // whole tree.
    if (node->value != nullptr && !has_functions(node)) {
        return false;
    }
    for (uint32_t i = 0; i < node->children.count; ++i) {
        // A child's tree node hangs from the value of its entry in children. The recursion goes as
        // deep as the document, which the loader limits to 256 levels.
        if (!functions_everywhere(static_cast<const ptree*>(node->children.data[i].value))) {
            return false;
        }
    }
    return true;
}

// Reserves the full length first, because some tests repeat a piece a million times.
std::string repeat(const std::string& piece, size_t times)
{
    std::string text;
    text.reserve(piece.size() * times);
    for (size_t i = 0; i < times; ++i) {
        text += piece;
    }
    return text;
}

// A flow mapping nested levels deep: {a: {a: ... {a: v}}}.
std::string nested_mappings(size_t levels) { return repeat("{a: ", levels) + "v" + repeat("}", levels); }

// A dotted path of the given number of segments: a.a.a...
std::string dotted(size_t segments)
{
    std::string path = "a";
    for (size_t i = 1; i < segments; ++i) {
        path += ".a";
    }
    return path;
}

// Keeps one current document. Each load through the helpers destroys the previous one, so node and
// value pointers taken from it are dead after the next load.
class Yaml : public testing::Test {
protected:
    void SetUp() override
    {
        yaml_init();
    }
    void TearDown() override
    {
        // doc may be null here, after a failed load or in a test that loads nothing; yaml_destroy
        // accepts that.
        yaml_destroy(doc);
        yaml_deinit();
    }

    // Loads text through a file; stderr keeps what the loader wrote.
    ptree* load(const std::string& text)
    {
        // Releases the former document first. A failed load then stores null in doc, so TearDown
        // does not destroy the old one a second time.
        yaml_destroy(doc);
        file = dir.write("doc.yml", text);
        stderr_text = capture_stderr([&] { doc = yaml_load(file.c_str()); });
        return doc;
    }

    // Loads text from an in-memory stream.
    ptree* load_from_memory(const std::string& text, ptree* (*loader)(FILE*) = yaml_load_from_stream)
    {
        // The loader is a parameter, so the plain and the quiet stream variant share the same
        // setup and differ only in what reaches stderr.
        yaml_destroy(doc);
        // fmemopen takes a non-const pointer; the stream is opened for reading only, so the text
        // is not modified.
        FILE* in = fmemopen(const_cast<char*>(text.data()), text.size(), "rb");
        stderr_text = capture_stderr([&] { doc = loader(in); });
        // The stream belongs to the caller, and the loader must leave it open for this call.
        fclose(in);
        return doc;
    }

    // As load_from_memory, through yaml_load_from_stream_quietly.
    ptree* load_quietly(const std::string& text) { return load_from_memory(text, yaml_load_from_stream_quietly); }

    tarrow_test::ScratchDir dir;
    std::string file;
    ptree* doc = nullptr;
    // Replaced by each load through the helpers, so it must be checked before the next one.
    std::string stderr_text;
};

// expected lists the nodes parent first and by name, not by position in the text: v: &v 1 followed
// by copy: *v is expected as copy, then v=1.
struct load_case {
    const char* name;
    std::string text;
    lines expected;
};

TEST_F(Yaml, LoadBuildsTheTreeOfStrings)
{
    // In the self-alias case the node is copied as it stands when the alias is read: a already has
    // b and a still empty c. So a.c receives b=1 and an empty a.c.c, and the copying ends there.
    const load_case cases[] = {
        {"empty file", "", {}},
        {"lone scalar", "just a scalar\n", {}},
        {"scalar entry", "k: v\n", {"k=v"}},
        {"values stay text", "a: 1\nb: true\nc: ~\nd:\ne: '  x  '\n", {"a=1", "b=true", "c=~", "d=", "e=  x  "}},
        {"nested mapping", "m:\n  k: v\n  p:\n    q: x\n", {"m", "m.k=v", "m.p", "m.p.q=x"}},
        {"dotted key", "p.q: v\n", {"p", "p.q=v"}},
        {"dotted keys share nodes", "p.q: v\np.x: w\n", {"p", "p.q=v", "p.x=w"}},
        {"empty and dotted-first keys are dropped", "\"\": v\n\".a\": w\nk: x\n", {"k=x"}},
        {"scalar sequence", "s: [a, b, c]\n", {"s", "s.0=a", "s.1=b", "s.2=c"}},
        {"block sequence of mappings", "s:\n  - k: v\n  - k: w\n    m: x\n",
         {"s", "s.0", "s.0.k=v", "s.1", "s.1.k=w", "s.1.m=x"}},
        {"empty collections", "m: {}\ns: []\n", {"m", "s"}},
        {"first scalar of a repeated key stays", "k: v\nk: w\n", {"k=v"}},
        {"only the first document", "a: 1\n---\nb: 2\n", {"a=1"}},
        {"mapping as a key ends the load", "? {a: b}\n: c\nd: e\n", {"a=b"}},
        {"alias copies the children", "base: &base\n  a: 1\n  b: {c: 2}\ncopy: *base\n",
         {"base", "base.a=1", "base.b", "base.b.c=2", "copy", "copy.a=1", "copy.b", "copy.b.c=2"}},
        {"alias of a scalar copies no value", "v: &v 1\ncopy: *v\n", {"copy", "v=1"}},
        {"alias in a sequence", "base: {a: 1}\ns: [*base, x]\n", {"base", "base.a=1", "s", "s.0", "s.0.a=1", "s.1=x"}},
        // The alias is skipped, so the scalars after it pair up differently.
        {"alias as a key is ignored", "base: {a: 1}\nm: {*base : x, y: z}\n", {"base", "base.a=1", "m", "m.x=y"}},
        {"alias inside its own node", "a:\n  b: 1\n  c: *a\n", {"a", "a.b=1", "a.c", "a.c.b=1", "a.c.c"}},
    };
    for (const auto& test : cases) {
        ptree* document = load(test.text);
        // Must be an assertion and not an expectation, since the checks below dereference the
        // document.
        ASSERT_NE(document, nullptr) << test.name << "\n" << stderr_text;
        EXPECT_EQ(stderr_text, "") << test.name;
        EXPECT_EQ(listing(document, g_names), test.expected) << test.name;
        EXPECT_EQ(document->value, nullptr) << test.name;
        // A loaded root has the value functions although it holds no value, unlike the root made
        // by yaml_create.
        EXPECT_TRUE(has_functions(document)) << test.name;
        EXPECT_TRUE(functions_everywhere(document)) << test.name;
        // Copying through aliases also creates nodes, so the links from child to parent are
        // checked over the whole tree.
        EXPECT_TRUE(tarrow_test::parents_consistent(document)) << test.name;
    }
}

TEST_F(Yaml, LoadFromStreamMatchesLoadFromFile)
{
    const std::string text = "m:\n  k: v\ns: [1, {a: 2}]\n";
    ASSERT_NE(load(text), nullptr);
    // Taken before the second load, which destroys the document it describes.
    const lines from_file = listing(doc, g_names);
    ASSERT_NE(load_from_memory(text), nullptr);
    EXPECT_EQ(listing(doc, g_names), from_file);
    // Pins the listing itself, so that two loaders making the same mistake would not pass by
    // agreeing with each other.
    EXPECT_EQ(from_file, (lines{"m", "m.k=v", "s", "s.0=1", "s.1", "s.1.a=2"}));
}

// messages is what stderr shows before the closing syntax line. last_error is the recorded cause,
// which leaves out the [yaml] prefix and starts with the position where one is known.
struct failure_case {
    const char* name;
    std::string text;
    std::string messages;
    const char* last_error; // yaml_last_error() after the load
};

TEST_F(Yaml, LoadFailuresReportTheirCause)
{
    // Two lines go to stderr, the cause and a hint; only the cause is recorded for
    // yaml_last_error.
    const std::string undefined = std::string("[yaml] Failed to copy ptree \"base\" (yaml anchor failed)\n") +
                                  "[yaml] Possible solution: References need to be defined before they are used.\n";
    const std::string duplicate = std::string("[yaml] Failed to duplicate tree (anchor copy failed)\n") +
                                  "[yaml] Make sure you're not using the same key more than once\n";
    const std::string syntax = "[yaml] Syntax error in yaml document\n";
    // Columns count from 1: in s: [[a]] the inner bracket is at column 5. For 257 nested mappings,
    // 256 pieces of four characters come before the refused brace, hence column 256 * 4 + 1 =
    // 1025.
    const failure_case cases[] = {
        {"top-level sequence", "- a\n- b\n", k_no_key, "line 1, column 1: Received sequence start without a key"},
        {"sequence in a sequence", "s: [[a]]\n", k_no_key, "line 1, column 5: Received sequence start without a key"},
        {"block sequence in a sequence", "s:\n  - - a\n", k_no_key,
         "line 2, column 5: Received sequence start without a key"},
        {"repeated key with a mapping", "k: {a: 1}\nk: {b: 2}\n", "", "Syntax error: Failed to parse YAML."},
        {"repeated key with a sequence", "k: [1]\nk: [2]\n", "", "Syntax error: Failed to parse YAML."},
        {"dotted key then its first segment with a mapping", "p.q: v\np: {y: z}\n", "",
         "Syntax error: Failed to parse YAML."},
        {"empty key with a mapping", "\"\": {a: 1}\n", "", "Syntax error: Failed to parse YAML."},
        {"dotted-first key with a sequence", "\".a\": [1]\n", "", "Syntax error: Failed to parse YAML."},
        {"alias before its node", "copy: *base\nbase: {a: 1}\n", undefined,
         "line 1, column 7: Failed to copy ptree \"base\" (yaml anchor failed)"},
        {"alias to an anchor name only", "other: &base {a: 1}\ncopy: *base\n", undefined,
         "line 2, column 7: Failed to copy ptree \"base\" (yaml anchor failed)"},
        {"alias onto a taken key", "base: {a: 1}\ncopy: {x: 1}\ncopy: *base\n", duplicate,
         "line 3, column 7: Failed to duplicate tree (anchor copy failed)"},
        // libyaml's problem and position follow its message on an added line.
        {"indentation error", "a: b\n c: d\n",
         syntax + "[yaml] line 2, column 3: mapping values are not allowed in this context\n",
         "line 2, column 3: mapping values are not allowed in this context"},
        {"unterminated flow mapping", "a: {b: c\n",
         syntax + "[yaml] line 2, column 1: did not find expected ',' or '}' while parsing a flow mapping (line 1, "
                  "column 4)\n",
         "line 2, column 1: did not find expected ',' or '}' while parsing a flow mapping (line 1, column 4)"},
        {"bad escape", "a: \"\\q\"\n",
         syntax + "[yaml] line 1, column 5: found unknown escape character while parsing a quoted scalar (line 1, "
                  "column 4)\n",
         "line 1, column 5: found unknown escape character while parsing a quoted scalar (line 1, column 4)"},
        // libyaml's own error codes: 2 a reader error, 4 a parser error.
        {"invalid first byte", "\x80", "[yaml] Parser error: 2\n[yaml] byte 1: invalid leading UTF-8 octet (#80)\n",
         "byte 1: invalid leading UTF-8 octet (#80)"},
        {"sequence cut off", "a: [",
         "[yaml] Parser error: 4\n[yaml] line 2, column 1: did not find expected node content while parsing a flow "
         "node (line 2, column 1)\n",
         "line 2, column 1: did not find expected node content while parsing a flow node (line 2, column 1)"},
        {"nested too deep", nested_mappings(257), k_depth, "line 1, column 1025: Document nested deeper than 256 levels"},
    };
    // Each text is loaded aloud, then quietly, then aloud again, with a good load after the first
    // failure, so that no state from one load can show in the next.
    for (const auto& test : cases) {
        EXPECT_EQ(load(test.text), nullptr) << test.name;
        EXPECT_EQ(stderr_text, test.messages + k_syntax) << test.name;
        EXPECT_STREQ(yaml_last_error(), test.last_error) << test.name;
        // Each load starts afresh: a good one clears the cause.
        ASSERT_NE(load("k: v\n"), nullptr);
        // Without the reset, a caller asking after a successful load would be given the cause of
        // an older failure.
        EXPECT_EQ(yaml_last_error(), nullptr) << test.name;
        // Quietly: the same cause, nothing written; the next load speaks again.
        EXPECT_EQ(load_quietly(test.text), nullptr) << test.name;
        // Quiet loading silences stderr only; the cause checked below is recorded just as in the
        // loud load.
        EXPECT_EQ(stderr_text, "") << test.name;
        EXPECT_STREQ(yaml_last_error(), test.last_error) << test.name;
        // The quiet mode must hold for a single call. If it persisted, this load would write
        // nothing.
        EXPECT_EQ(load(test.text), nullptr) << test.name;
        EXPECT_EQ(stderr_text, test.messages + k_syntax) << test.name;
    }
    // The quiet loader also has to build a working document, not only fail in silence.
    ASSERT_NE(load_quietly("k: v\n"), nullptr);
    EXPECT_STREQ(yaml_get_value(doc, "k"), "v");
}

// A long alias name is written whole; the recorded cause is cut to fit.
TEST_F(Yaml, LongNamesAreReportedWhole)
{
    // Far longer than the other names here, so that a fixed-size message buffer would show as a
    // shortened line on stderr.
    const std::string name(5000, 'n');
    EXPECT_EQ(load("copy: *" + name + "\n"), nullptr);
    const std::string cause = "Failed to copy ptree \"" + name + "\" (yaml anchor failed)";
    EXPECT_EQ(stderr_text, "[yaml] " + cause + "\n" +
                               "[yaml] Possible solution: References need to be defined before they are used.\n" +
                               k_syntax);
    // A std::string must not be built from a null pointer, so a null cause becomes an empty
    // string, which the size check below rejects.
    const std::string recorded = yaml_last_error() != nullptr ? yaml_last_error() : "";
    EXPECT_GT(recorded.size(), 100u);
    // Searching backwards from position 0 finds only a match at the very start, so this demands
    // that the recorded text is a prefix of the full cause.
    EXPECT_EQ(("line 1, column 7: " + cause).rfind(recorded, 0), 0u) << recorded;
}

TEST_F(Yaml, LastErrorIsNullBeforeAnyLoadAndPerThread)
{
    // Each thread has its own cause, and a new one starts with none. Joining at once keeps the
    // steps in order.
    std::thread([] { EXPECT_EQ(yaml_last_error(), nullptr); }).join();
    EXPECT_EQ(load("a: [[b]]\n"), nullptr);
    ASSERT_NE(yaml_last_error(), nullptr);
    // Another thread's loads leave this thread's cause alone.
    std::thread([] {
        // The main thread holds a cause at this moment, yet it is not visible here.
        EXPECT_EQ(yaml_last_error(), nullptr);
        // 5 is the length of the text without its terminating zero, which must not become part of
        // the document.
        FILE* in = fmemopen(const_cast<char*>("k: v\n"), 5, "rb");
        ptree* document = yaml_load_from_stream(in);
        fclose(in);
        EXPECT_NE(document, nullptr);
        yaml_destroy(document);
    }).join();
    // The successful load in the other thread cleared only that thread's cause. The position is
    // the inner bracket of a: [[b]], at column 5.
    EXPECT_STREQ(yaml_last_error(), "line 1, column 5: Received sequence start without a key");
}

TEST_F(Yaml, LoadOfAMissingFileReportsThePath)
{
    // Only a path is formed here; the file is not created.
    const std::string path = dir.path("absent.yml");
    EXPECT_EQ(capture_stderr([&] { EXPECT_EQ(yaml_load(path.c_str()), nullptr); }),
              "Failed to open file \"" + path + "\"\n");
}

// A FIFO would block the open until a writer came, a device may never end:
// anything but a regular file is refused before it is opened for reading.
TEST_F(Yaml, LoadRefusesWhatIsNotARegularFile)
{
    const std::string fifo = dir.path("fifo");
    // No process writes to this FIFO, so an ordinary open for reading would hang the test instead
    // of failing it.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string sub = dir.mkdir("sub");
    for (const std::string& path : {fifo, sub, std::string("/dev/null")}) {
        // The first line is the same as for an absent file; the second tells the two cases apart.
        EXPECT_EQ(capture_stderr([&] { EXPECT_EQ(yaml_load(path.c_str()), nullptr); }),
                  "Failed to open file \"" + path + "\"\n[yaml] Not a regular file\n");
        EXPECT_STREQ(yaml_last_error(), ("\"" + path + "\" is not a regular file").c_str());
    }
    const std::string absent = dir.path("absent.yml");
    capture_stderr([&] { EXPECT_EQ(yaml_load(absent.c_str()), nullptr); });
    // For an absent file the cause carries the system's error text, taken from strerror so that
    // the test does not fix its wording.
    EXPECT_STREQ(yaml_last_error(), ("cannot open \"" + absent + "\": " + strerror(ENOENT)).c_str());
    // A link to a regular file is followed.
    dir.write("real.yml", "k: v\n");
    dir.link("link.yml", dir.path("real.yml"));
    // Assigned directly and not through load, since the path is a link. Nothing was stored in doc
    // before in this test, so nothing leaks, and TearDown releases it.
    doc = yaml_load(dir.path("link.yml").c_str());
    ASSERT_NE(doc, nullptr);
    EXPECT_STREQ(yaml_get_value(doc, "k"), "v");
}

TEST_F(Yaml, LongSequencesKeepCountingPastAByte)
{
    std::string text = "list:\n";
    // 300 items go past 255, where a counter of one byte would start over at 0 and reuse
    // positions.
    for (int i = 0; i < 300; ++i) {
        text += "  - item" + std::to_string(i) + "\n";
    }
    // 299 equal mappings and a marked last one give positions 0 to 299, so s.299.v proves that the
    // numbering reaches the end.
    text += "s: [" + repeat("{v: x}, ", 299) + "{v: last}]\n";
    ASSERT_NE(load(text), nullptr) << stderr_text;
    ptree* list_node = yaml_get_node(doc, "list");
    ASSERT_NE(list_node, nullptr);
    EXPECT_EQ(list_node->children.count, 300u);
    for (int i = 0; i < 300; ++i) {
        const std::string index = std::to_string(i);
        ASSERT_STREQ(yaml_get_value(doc, ("list." + index).c_str()), ("item" + index).c_str()) << i;
    }
    EXPECT_EQ(yaml_get_value(doc, "list.300"), nullptr);
    EXPECT_EQ(yaml_get_node(doc, "s")->children.count, 300u);
    EXPECT_STREQ(yaml_get_value(doc, "s.299.v"), "last");
    // Position 128 is the first that a signed byte could not hold.
    EXPECT_STREQ(yaml_get_value(doc, "s.128.v"), "x");
}

// Keys with one hash are different keys in a document too: in mappings, in
// dotted keys, as sequence positions, and through aliases.
TEST_F(Yaml, KeysOfOneHashAreKeptApart)
{
    // The two names of a pair have equal hashes, so a lookup that compared hashes alone would
    // return one key's node for the other.
    for (const auto& pair : tarrow_test::k_colliding_pairs) {
        const std::string first = pair.first;
        const std::string second = pair.second;
        const load_case cases[] = {
            {"scalars", first + ": 1\n" + second + ": 2\n", {first + "=1", second + "=2"}},
            {"mappings", first + ": {k: 1}\n" + second + ": {k: 2}\n",
             {first, first + ".k=1", second, second + ".k=2"}},
            {"dotted keys", "m." + second + ": 2\nm." + first + ": 1\n", {"m", "m." + first + "=1", "m." + second + "=2"}},
            {"aliases", "m: {" + first + ": 1, " + second + ": 2}\nc: *m\n",
             {"c", "c." + first + "=1", "c." + second + "=2", "m", "m." + first + "=1", "m." + second + "=2"}},
        };
        for (const auto& test : cases) {
            ptree* document = load(test.text);
            ASSERT_NE(document, nullptr) << test.name << " " << first << "\n" << stderr_text;
            // Both sides are sorted because the order of siblings is not what this test is about;
            // only the set of nodes and values counts.
            lines expected = test.expected;
            std::sort(expected.begin(), expected.end());
            lines loaded = listing(document, g_names);
            std::sort(loaded.begin(), loaded.end());
            EXPECT_EQ(loaded, expected) << test.name << " " << first;
        }
    }

    // The launcher's settings key is not taken for its twin.
    ASSERT_NE(load("kfps4: x\nplugins:\n  - renderer_gl\n  - input\n"), nullptr) << stderr_text;
    // If the loader took plugins for kfps4, the sequence would land on a node that already has a
    // value, and these paths would not be found.
    EXPECT_STREQ(yaml_get_value(doc, "plugins.0"), "renderer_gl");
    EXPECT_STREQ(yaml_get_value(doc, "plugins.1"), "input");
    EXPECT_STREQ(yaml_get_value(doc, "kfps4"), "x");

    // Positions 11840 and 50904 share a hash: a sequence of 60,001 mappings
    // loads whole.
    const std::string items = repeat("  - {k: v}\n", 60000) + "  - {k: last}\n";
    ASSERT_NE(load("s:\n" + items), nullptr) << stderr_text;
    EXPECT_EQ(stderr_text, "");
    // 60,000 equal items and the marked last one. If two positions were taken for one key, the
    // load would fail or the count would fall short.
    EXPECT_EQ(yaml_get_node(doc, "s")->children.count, 60001u);
    EXPECT_STREQ(yaml_get_value(doc, "s.11840.k"), "v");
    EXPECT_STREQ(yaml_get_value(doc, "s.50904.k"), "v");
    EXPECT_STREQ(yaml_get_value(doc, "s.60000.k"), "last");
    // Both nodes hold the same value, so only comparing their addresses shows that they are
    // separate.
    EXPECT_NE(yaml_get_node(doc, "s.11840"), yaml_get_node(doc, "s.50904"));

    // 4096 keys of one hash in one mapping, each found with its own value.
    const std::vector<std::string> keys = tarrow_test::colliding_keys(12, "k");
    std::string text;
    // Each key has its own name as its value, so a lookup that returns the wrong node is noticed
    // at once.
    for (const std::string& key : keys) {
        text += key + ": " + key + "\n";
    }
    ASSERT_NE(load(text), nullptr) << stderr_text.substr(0, 200);
    EXPECT_EQ(doc->children.count, keys.size());
    for (const std::string& key : keys) {
        // Stops at the first wrong key, which avoids thousands of similar failures.
        ASSERT_STREQ(yaml_get_value(doc, key.c_str()), key.c_str());
    }
}

TEST_F(Yaml, NestingIsBoundedAt256Levels)
{
    // Mapping levels and dotted segments add up: 199 outer mappings and a key of 57 segments make
    // 256 and load, while 58 segments make 257. In the same way a 256-segment key may hold a
    // scalar but not a mapping with a further key.
    struct {
        const char* name;
        std::string text;
        bool loads;
        const char* message;
    } cases[] = {
        {"256 flow mappings", nested_mappings(256), true, ""},
        {"257 flow mappings", nested_mappings(257), false, k_depth},
        {"256 block mappings", [] {
             std::string text;
             // Writes 255 opening lines, each indented two spaces more than the last; the final
             // line at indent 510 adds the 256th mapping.
             for (int i = 0; i < 255; ++i) {
                 text += std::string(2 * i, ' ') + "a:\n";
             }
             return text + std::string(2 * 255, ' ') + "a: v\n";
         }(), true, ""},
        {"sequence items at the last level", "a: " + repeat("{a: ", 254) + "[v]" + repeat("}", 254), true, ""},
        {"mappings as keys count too", repeat("{", 257) + "a: b" + repeat("}", 257), false, k_depth},
        // Refused as soon as the bound is passed: the rest is never read.
        {"a million flow mappings", repeat("{a: ", 1000000), false, k_depth},
        {"a million mappings as keys", repeat("{", 1000000), false, k_depth},
        {"a million mappings in sequences", "a: " + repeat("[{a: ", 500000), false, k_depth},
        {"a million sequences", "a: " + repeat("[", 1000000), false, k_no_key},
        {"256-segment key", dotted(256) + ": v\n", true, ""},
        {"257-segment key", dotted(257) + ": v\n", false, k_depth},
        {"deep key holding a mapping", dotted(256) + ": {b: v}\n", false, k_depth},
        // libyaml takes keys this long only when they are marked with '?'.
        {"a million-segment key", "? " + dotted(1000000) + "\n: v\n", false, k_depth},
        {"deep key under nesting", repeat("{a: ", 199) + "{" + dotted(57) + ": v}" + repeat("}", 199), true, ""},
        {"deeper key under nesting", repeat("{a: ", 199) + "{" + dotted(58) + ": v}" + repeat("}", 199), false,
         k_depth},
    };
    for (const auto& test : cases) {
        ptree* document = load(test.text);
        EXPECT_EQ(document != nullptr, test.loads) << test.name;
        // A refused document yields its one message and the closing syntax line, however much text
        // follows the point of refusal.
        EXPECT_EQ(stderr_text, test.loads ? "" : std::string(test.message) + k_syntax) << test.name;
    }
    ASSERT_NE(load(nested_mappings(256)), nullptr);
    // Nested mappings and a dotted key of equal depth must lead to the same path, so one lookup
    // string serves both documents.
    EXPECT_STREQ(yaml_get_value(doc, dotted(256).c_str()), "v");
    ASSERT_NE(load(dotted(256) + ": v\n"), nullptr);
    EXPECT_STREQ(yaml_get_value(doc, dotted(256).c_str()), "v");
}

TEST_F(Yaml, AliasCopiesStayWithinTheBounds)
{
    // An alias may not copy a subtree to beyond the depth bound.
    const std::string deep = "deep: " + nested_mappings(200) + "\n";
    // copy is level 1, the 55 segments end at level 56 and the 200 copied levels reach exactly
    // 256.
    ASSERT_NE(load(deep + "copy: {" + dotted(55) + ": *deep}\n"), nullptr) << stderr_text;
    EXPECT_STREQ(yaml_get_value(doc, ("copy." + dotted(55) + "." + dotted(200)).c_str()), "v");
    // One more segment would put the deepest copied node at level 257, although neither the text
    // nor the anchor is that deep by itself.
    EXPECT_EQ(load(deep + "copy: {" + dotted(56) + ": *deep}\n"), nullptr);
    EXPECT_EQ(stderr_text, std::string(k_depth) + k_syntax);

    // Nested aliases doubling at every level run out of their node budget:
    // 16384 nodes and one more for every byte read up to the alias.
    std::string laughs = "l0: {a: x, b: x}\n";
    // Each level refers twice to the one before, so the number of nodes roughly doubles per line
    // while the text grows by a few bytes.
    for (int level = 1; level < 24; ++level) {
        const std::string previous = "l" + std::to_string(level - 1);
        laughs += "l" + std::to_string(level) + ": {a: *" + previous + ", b: *" + previous + "}\n";
    }
    EXPECT_EQ(load(laughs), nullptr);
    unsigned long long budget = 0;
    size_t bytes = 0;
    int parsed = 0;
    // Reads both numbers from the message, since the exact byte count depends on how far the
    // parser had read. %n stores the characters consumed and is not counted in the result, so 2
    // means that both were found.
    ASSERT_EQ(sscanf(stderr_text.c_str(), "[yaml] Aliases would copy more than %llu nodes into a document of %zu bytes%n",
                     &budget, &bytes, &parsed),
              2)
        << stderr_text;
    // Continues where the scan stopped, to make sure that nothing but the closing syntax line
    // follows.
    EXPECT_EQ(stderr_text.substr(static_cast<size_t>(parsed)), std::string("\n") + k_syntax);
    EXPECT_EQ(budget, 16384u + bytes);
    // The bytes counted are those read so far, which can never exceed the document.
    EXPECT_LE(bytes, laughs.size());

    // A few levels of the same stay well within it.
    std::string few = "l0: {a: x, b: x}\n";
    for (int level = 1; level < 4; ++level) {
        const std::string previous = "l" + std::to_string(level - 1);
        few += "l" + std::to_string(level) + ": {a: *" + previous + ", b: *" + previous + "}\n";
    }
    ASSERT_NE(load(few), nullptr) << stderr_text;
    // Each step down goes one level back: l3.a is a copy of l2, its b a copy of l1, that one's a a
    // copy of l0, and the final b is the scalar.
    EXPECT_STREQ(yaml_get_value(doc, "l3.a.b.a.b"), "x");
    // Below l3 the tree has 2 nodes, then 4, 8 and 16, which makes 30.
    EXPECT_EQ(listing(yaml_get_node(doc, "l3"), g_names).size(), 2u + 4u + 8u + 16u);
}

// Twenty levels of {p: *prev, q: *prev} in some 550 bytes once built a
// million nodes; the budget follows the document's size instead.
TEST_F(Yaml, AliasBudgetFollowsTheDocumentsSize)
{
    std::string laughs = "l0: {p: x, q: x}\n";
    for (int level = 1; level <= 20; ++level) {
        const std::string previous = "l" + std::to_string(level - 1);
        laughs += "l" + std::to_string(level) + ": {p: *" + previous + ", q: *" + previous + "}\n";
    }
    // Guards the premise of the test: the document must stay tiny for the allocation bound below
    // to mean anything.
    ASSERT_LT(laughs.size(), 600u);
    memory_fail_nth(0);
    EXPECT_EQ(load(laughs), nullptr);
    // A copied node costs at most four allocations: the node, its key, its
    // value and its parent's children storage (a million nodes before).
    EXPECT_LT(memory_allocations(), 4 * (16384u + laughs.size()));
    EXPECT_NE(stderr_text.find("[yaml] Aliases would copy more than "), std::string::npos) << stderr_text;
    EXPECT_NE(yaml_last_error(), nullptr);

    // A style mapping of the given number of entries.
    auto style = [](int entries) {
        // The keys are k0, k1 and so on, so each entry becomes a node of its own.
        std::string text = "style:\n";
        for (int i = 0; i < entries; ++i) {
            text += "  k" + std::to_string(i) + ": v\n";
        }
        return text;
    };
    // What matters is nodes copied against bytes read per item. An item that names style adds 11
    // bytes to the budget but costs at least 32 nodes, so a long list runs out; an item that names
    // one adds 9 bytes for a single entry and never catches up with the budget.
    struct {
        const char* name;
        std::string text;
        bool loads;
    } cases[] = {
        // 300 buttons with an 8-entry style each: 2,400 copies, within the floor.
        {"a menu of styled buttons", style(8) + "b:\n" + repeat("  - *style\n", 300), true},
        // 20,000 copies of 32 nodes: 640,000 nodes, more than the document's 220 kB allow.
        {"many copies of a large style", style(32) + "b:\n" + repeat("  - *style\n", 20000), false},
        // 20,000 copies of one node each, in 240 kB.
        {"many copies of a small node", "one: {k: v}\nb:\n" + repeat("  - *one\n", 20000), true},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(load(test.text) != nullptr, test.loads) << test.name << "\n" << stderr_text.substr(0, 200);
        // The budget message must appear exactly when the load fails, so a failure for another
        // reason does not pass as the expected one.
        EXPECT_EQ(stderr_text.rfind("[yaml] Aliases would copy more than ", 0) == 0, !test.loads) << test.name;
    }
    ASSERT_NE(load(cases[2].text), nullptr);
    // The last of the 20,000 copies is complete, so the copying did not stop short without an
    // error.
    EXPECT_STREQ(yaml_get_value(doc, "b.19999.k"), "v");
}

TEST_F(Yaml, GetValueAndNodeFollowDottedPaths)
{
    ASSERT_NE(load("m:\n  k: v\n  e: ''\ns: [a]\n"), nullptr);
    // An empty string is a value and differs from null, which stands for a node without a value or
    // a path that leads nowhere. A trailing dot is ignored, as in m.k., but an empty segment in
    // the middle finds nothing.
    struct {
        const char* path;
        const char* value;
    } cases[] = {
        {"m.k", "v"}, {"m.e", ""}, {"s.0", "a"}, {"m", nullptr}, {"s", nullptr}, {"", nullptr},
        {"m.x", nullptr}, {"x", nullptr}, {"s.1", nullptr}, {"m..k", nullptr}, {"m.k.", "v"},
    };
    for (const auto& test : cases) {
        const char* value = yaml_get_value(doc, test.path);
        // Null is compared apart, so that a missing node cannot be confused with the empty string
        // of m.e.
        if (test.value == nullptr) {
            EXPECT_EQ(value, nullptr) << test.path;
        } else {
            EXPECT_STREQ(value, test.value) << test.path;
        }
    }
    // The empty path names the start node itself.
    EXPECT_EQ(yaml_get_node(doc, ""), doc);
    // Paths are relative to the node passed in. Comparing the pointers shows that both calls
    // return the stored string and not a copy.
    EXPECT_EQ(yaml_get_value(yaml_get_node(doc, "m"), "k"), yaml_get_value(doc, "m.k"));
}

TEST_F(Yaml, GetHashIsTheKeyUnderTheParent)
{
    ASSERT_NE(load("p.q: v\ns: [a]\n"), nullptr);
    // The root has no parent and so no key, which reads as 0.
    EXPECT_EQ(yaml_get_hash(doc), 0u);
    EXPECT_EQ(yaml_get_hash(yaml_get_node(doc, "p")), key_hash("p"));
    // Only the last segment counts: p.q yields the hash of q, not of the whole path.
    EXPECT_EQ(yaml_get_hash(yaml_get_node(doc, "p.q")), key_hash("q"));
    // Sequence items are keyed by their position written as text.
    EXPECT_EQ(yaml_get_hash(yaml_get_node(doc, "s.0")), key_hash("0"));
}

// "line:column" of the node at path, "none" without a place, "absent" without a node.
std::string place_of(ptree* document, const char* path)
{
    const ptree* node = yaml_get_node(document, path);
    if (node == nullptr) {
        return "absent";
    }
    uint32_t line = 0;
    uint32_t column = 0;
    // yaml_get_mark returns 0 when the node has no place, so line and column are used only after a
    // non-zero result.
    if (yaml_get_mark(node, &line, &column) == 0) {
        return "none";
    }
    return std::to_string(line) + ":" + std::to_string(column);
}

TEST_F(Yaml, MarksPlaceEveryNodeWhereItsTextStarts)
{
    // The columns below depend on the exact spacing of this text; changing a line shifts the
    // expected places.
    const std::string text = "name: main\n"             // line 1
                             "base: {y: 3}\n"            // 2
                             "screens:\n"                // 3
                             "  - name: title\n"         // 4
                             "    position.x: 0.5\n"     // 5
                             "    size: {x: 1, y: 2}\n"  // 6
                             "    argv: [a, 'b']\n"      // 7
                             "    copy: *base\n"         // 8
                             "    empty:\n";             // 9
    // Lines and columns start at 1, and a scalar entry is placed at its value and not at its key:
    // in base: {y: 3} the key y is at column 8, but the expected place is the 3 at column 11.
    struct {
        const char* path;
        const char* place;
    } cases[] = {
        {"", "1:1"},
        {"name", "1:7"},
        {"base.y", "2:11"},
        {"screens", "4:3"},            // the sequence starts at its first dash
        {"screens.0", "4:5"},          // the item's mapping starts at its first key
        {"screens.0.name", "4:11"},
        {"screens.0.position", "5:5"}, // a level of a dotted key: the key
        {"screens.0.position.x", "5:17"},
        {"screens.0.size", "6:11"},
        {"screens.0.size.y", "6:21"},
        {"screens.0.argv.1", "7:15"},
        {"screens.0.copy", "8:11"},    // the alias itself
        {"screens.0.copy.y", "2:11"},  // its copies keep the places they copy
        {"screens.0.empty", "9:11"},
    };
    // Both ways of loading must record the same places, so the table runs over each.
    for (const bool from_memory : {false, true}) {
        ptree* document = from_memory ? load_from_memory(text) : load(text);
        ASSERT_NE(document, nullptr) << stderr_text;
        for (const auto& test : cases) {
            EXPECT_EQ(place_of(document, test.path), test.place) << test.path;
        }
    }

    // Nodes no load placed, and the null node, have no place and leave the outputs alone.
    ASSERT_NE(yaml_set_value(doc, "added.x", "v"), nullptr);
    // The added key created two nodes, the level added and its child x; neither comes from any
    // text.
    EXPECT_EQ(place_of(doc, "added"), "none");
    EXPECT_EQ(place_of(doc, "added.x"), "none");
    // Arbitrary non-zero values, so that an output written by mistake, even with 0, would be
    // noticed.
    uint32_t line = 77;
    uint32_t column = 88;
    EXPECT_EQ(yaml_get_mark(nullptr, &line, &column), 0);
    EXPECT_EQ(yaml_get_mark(yaml_get_node(doc, "added"), &line, &column), 0);
    EXPECT_EQ(line, 77u);
    EXPECT_EQ(column, 88u);
    // Either output may be left out.
    EXPECT_EQ(yaml_get_mark(yaml_get_node(doc, "name"), nullptr, &column), 1);
    EXPECT_EQ(column, 7u);
    ptree* created = yaml_create();
    ASSERT_NE(created, nullptr);
    // A root made by yaml_create has no place, whereas the root of a loaded document reports 1:1.
    EXPECT_EQ(yaml_get_mark(created, &line, &column), 0);
    yaml_destroy(created);
}

TEST_F(Yaml, SetValueAddsButNeverReplaces)
{
    ASSERT_NE(load("k: v\n"), nullptr);
    // Creates the level m on the way; the returned node is the last one, which holds the value and
    // must carry the document's value functions.
    ptree* added = yaml_set_value(doc, "m.x", "new");
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->dup_func, yaml_dup_node_value_func);
    EXPECT_EQ(added->free_func, yaml_free_node_value_func);
    // A path that already holds a value is refused with null, and the old value stays, as the
    // listing below confirms with k=v.
    EXPECT_EQ(yaml_set_value(doc, "k", "other"), nullptr);
    EXPECT_EQ(yaml_set_value(doc, "m.x", "other"), nullptr);
    EXPECT_EQ(yaml_set_value(doc, "", "other"), nullptr);
    // A null value is allowed and makes a node without a value, so the null return of the calls
    // above is the only sign of refusal.
    ptree* valueless = yaml_set_value(doc, "e", nullptr);
    ASSERT_NE(valueless, nullptr);
    EXPECT_EQ(valueless->value, nullptr);
    EXPECT_EQ(listing(doc, g_names), (lines{"e", "k=v", "m", "m.x=new"}));

    // The value is the document's own copy.
    char text[] = "abc";
    yaml_set_value(doc, "c", text);
    // Changes the caller's buffer after the call; had the document kept the pointer, it would now
    // read xbc.
    text[0] = 'x';
    EXPECT_STREQ(yaml_get_value(doc, "c"), "abc");
}

TEST_F(Yaml, RemoveValuePrunesEmptiedNodes)
{
    ASSERT_NE(load("m:\n  p:\n    q: v\n  k: w\ns: [a]\n"), nullptr);
    // Removing q leaves p empty, so p goes as well. m stays because it still has k.
    EXPECT_EQ(yaml_remove_value(doc, "m.p.q"), 1);
    EXPECT_EQ(listing(doc, g_names), (lines{"m", "m.k=w", "s", "s.0=a"}));
    // p was already pruned by the removal above, so there is nothing left to find and the result
    // is 0.
    EXPECT_EQ(yaml_remove_value(doc, "m.p"), 0);
    // The root cannot be removed through the empty path.
    EXPECT_EQ(yaml_remove_value(doc, ""), 0);
    // s holds no value of its own, yet the call succeeds and takes its whole subtree along.
    EXPECT_EQ(yaml_remove_value(doc, "s"), 1);
    EXPECT_EQ(listing(doc, g_names), (lines{"m", "m.k=w"}));
}

TEST_F(Yaml, CreatedDocumentsHaveNoFunctionsOnTheRoot)
{
    ptree* created = yaml_create();
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->value, nullptr);
    // Only the root lacks the functions; the node that yaml_set_value adds gets them, as the test
    // of added values shows.
    EXPECT_EQ(created->dup_func, nullptr);
    EXPECT_EQ(created->free_func, nullptr);
    EXPECT_EQ(created->children.count, 0u);
    ASSERT_NE(yaml_set_value(created, "a.b", "v"), nullptr);
    EXPECT_STREQ(yaml_get_value(created, "a.b"), "v");
    // This document is not the fixture's doc, so TearDown will not release it.
    yaml_destroy(created);
}

TEST_F(Yaml, DocumentsOutliveTheModule)
{
    ASSERT_NE(load("k: v\n"), nullptr);
    // Loads the file that the helper wrote once more, directly, so that two documents exist at the
    // same time.
    ptree* second = yaml_load(file.c_str());
    ASSERT_NE(second, nullptr);
    yaml_deinit();
    // Loaded documents own their strings and must not rely on anything that yaml_deinit releases.
    EXPECT_STREQ(yaml_get_value(doc, "k"), "v");
    EXPECT_STREQ(yaml_get_value(second, "k"), "v");
    // Starts the module again, so that the yaml_deinit in TearDown has a matching call.
    yaml_init();
    yaml_destroy(second);
    // Destroying null is a no-op, which the fixture relies on whenever doc is unset.
    yaml_destroy(nullptr);
}

} // namespace
