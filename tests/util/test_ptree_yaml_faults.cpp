// Allocation failures in the property tree and the YAML loader: every
// allocation of an operation is failed in turn, and each run must give the
// operation's failure result, leave the trees as they were, and leak nothing.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "fault_walk.h"
#include "ptree_listing.h"
#include "tarrow/ptree.h"
#include "tarrow/string.h"
#include "tarrow/yaml.h"

using tarrow_test::key_names;
using tarrow_test::listing;
using lines = std::vector<std::string>;

namespace {

// Handed to each listing call here, so listings taken before and after a failure are written with
// the same names and can be compared line by line.
const key_names g_names{"a", "b", "c", "k", "m", "n", "p", "q", "s", "v", "x", "y", "z"};

// Tests compare captured stderr with these texts as a whole, so a changed wording, or the same
// report printed twice, fails them.
constexpr const char* k_string_failed = "malloc() failed in malloc_string() -- not enough memory\n";
constexpr const char* k_syntax = "Syntax error: Failed to parse YAML.\n";

// A tree of string values owned through the document functions.
ptree* build(const std::vector<const char*>& entries)
{
    ptree* root = yaml_create();
    for (const char* entry : entries) {
        // The entry is cut at its first equals sign: "a.b=2" sets path a.b to "2", while "m" has
        // none and creates the node with a null value.
        const char* equals = strchr(entry, '=');
        const std::string path = equals != nullptr ? std::string(entry, equals) : std::string(entry);
        // An ASSERT cannot be used in a function that returns a value, so a failed entry is only
        // recorded and building goes on.
        EXPECT_NE(yaml_set_value(root, path.c_str(), equals != nullptr ? equals + 1 : nullptr), nullptr) << entry;
    }
    return root;
}

// Allocations that op makes when none fails.
uint64_t count_allocations(const std::function<void()>& op) { return tarrow_test::run_failing(0, op).attempted; }

// Repeated lines count once here, so a part with duplicates still passes. A caller that cares
// about the number of lines has to compare sizes as well.
bool is_subset(const lines& part, const lines& whole)
{
    const std::set<std::string> all(whole.begin(), whole.end());
    return std::all_of(part.begin(), part.end(), [&](const std::string& line) { return all.count(line) != 0; });
}

// Takes both lists by value because it sorts them. Order is ignored, but the number of times a
// line occurs still matters.
bool same_lines(lines left, lines right)
{
    std::sort(left.begin(), left.end());
    std::sort(right.begin(), right.end());
    return left == right;
}

struct add_case {
    const char* name;
    std::vector<const char*> tree;
    const char* path;
    // Besides the tree as it was, what a failure may leave: an intermediate
    // node made under an existing first segment stays.
    std::vector<const char*> may_stay;
};

TEST(PtreeFaults, AddNodeFailsWithoutChangingTheTree)
{
    // With a=1 in the tree, adding a.b.c may leave a.b behind, since a was there before. With only
    // x=1 and y=2 the segment a would itself be new, so nothing may stay.
    const add_case cases[] = {
        {"new path into an empty tree", {}, "a.b.c", {}},
        {"new first segment", {"x=1", "y=2"}, "a.b.c", {}},
        {"existing first segment", {"a=1", "x=2"}, "a.b.c", {"a.b"}},
        {"single segment, growing the children", {"x=1", "y=2", "z=3", "k=4"}, "n", {}},
        {"existing intermediate", {"a.b=1", "a.b.x=2"}, "a.b.c", {}},
    };
    for (const auto& test : cases) {
        ptree* tree = build(test.tree);
        // Must be taken before the counting run, which really adds the node. The trees built later
        // from the same entries are compared with this listing.
        const lines before = listing(tree, g_names);
        char value[] = "v";
        // The value is a stack array, so the pointer is cleared again before the tree is
        // destroyed; otherwise the tree would be torn down while holding memory that did not come
        // from the heap.
        const uint64_t total = count_allocations([&] { ptree_add_node(tree, test.path, value)->value = nullptr; });
        ptree_destroy(tree);
        ASSERT_GT(total, 0u) << test.name;

        for (uint64_t n = 1; n <= total; ++n) {
            // A fresh tree for each n, because a failed add may leave an intermediate node, which
            // would change what the next run allocates.
            tree = build(test.tree);
            // Copied before the failure is armed, so that n counts only the allocations inside
            // ptree_add_node.
            char* owned = malloc_string("v");
            memory_fail_nth(n);
            ptree* added = ptree_add_node(tree, test.path, owned);
            // Disarmed at once; the listing and the cleanup below must not run into the failure.
            memory_fail_nth(0);
            EXPECT_EQ(added, nullptr) << test.name << " allocation " << n;
            const lines after = listing(tree, g_names);
            lines with_stayed = before;
            with_stayed.insert(with_stayed.end(), test.may_stay.begin(), test.may_stay.end());
            // A node that stayed appears somewhere inside the listing rather than at its end, so
            // that alternative is compared without regard to order.
            EXPECT_TRUE(after == before || same_lines(after, with_stayed)) << test.name << " allocation " << n;
            EXPECT_TRUE(tarrow_test::parents_consistent(tree)) << test.name;
            // After a failed add the value still belongs to the caller: it must be intact here,
            // and it is the test that frees it.
            EXPECT_STREQ(owned, "v");
            free_string(owned);
            ptree_destroy(tree);
        }
    }
}

// Mixes nodes with both a value and children (a, a.b), nodes without a value (m, m.y) and numbered
// children (s.0, s.1), so a copy has to handle each of these shapes.
const std::vector<const char*> g_source{"a=1", "a.b=2", "a.b.c=3", "m", "m.x=4", "m.y", "s.0=5", "s.1=6", "z=7"};

// Runs op with the n-th allocation failing; stderr may only hold the string
// copy's own report.
template <typename Op> void fail_nth_quietly(uint64_t n, Op op)
{
    const std::string messages = tarrow_test::run_failing(n, op).messages;
    EXPECT_TRUE(messages.empty() || messages == k_string_failed) << "allocation " << n << ": " << messages;
}

TEST(PtreeFaults, DuplicateTreeFailsWithNothingLeft)
{
    ptree* source = build(g_source);
    const lines before = listing(source, g_names);
    const uint64_t total = count_allocations([&] { ptree_destroy(ptree_duplicate_tree(source)); });
    // Guards the loop below: a count no larger than the listing would mean that much of the
    // copying was not being counted.
    ASSERT_GT(total, before.size());
    for (uint64_t n = 1; n <= total; ++n) {
        fail_nth_quietly(n, [&] { EXPECT_EQ(ptree_duplicate_tree(source), nullptr) << "allocation " << n; });
        EXPECT_EQ(listing(source, g_names), before);
    }
    // With memory available again the same source still gives a full copy, so the failed attempts
    // did it no hidden harm.
    ptree* copy = ptree_duplicate_tree(source);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(listing(copy, g_names), before);
    ptree_destroy(copy);
    ptree_destroy(source);
}

TEST(PtreeFaults, DuplicateChildrenIntoFailsWithTheDestinationAsBefore)
{
    ptree* source = build(g_source);
    const lines source_before = listing(source, g_names);
    // Enough children that attaching the copies grows the destination.
    const std::vector<const char*> destination_tree{"p=1", "q=2", "x.y=3", "v"};
    // One destination serves all the failing runs, unlike the add test. Anything a failed run left
    // behind would carry over into the next one.
    ptree* destination = build(destination_tree);
    const lines before = listing(destination, g_names);
    const uint32_t before_children = destination->children.count;
    // The counting run succeeds and so changes its destination. It works on a twin built from the
    // same entries, which makes its count valid for the real one.
    ptree* scratch = build(destination_tree);
    const uint64_t total =
        count_allocations([&] { EXPECT_EQ(ptree_duplicate_children_into_existing_node(scratch, source), 1); });
    ptree_destroy(scratch);
    ASSERT_GT(total, 0u);
    for (uint64_t n = 1; n <= total; ++n) {
        fail_nth_quietly(n, [&] {
            EXPECT_EQ(ptree_duplicate_children_into_existing_node(destination, source), 0) << "allocation " << n;
        });
        // Stops the test at the first leftover child, since later values of n only make sense for
        // a destination in its first state.
        ASSERT_EQ(destination->children.count, before_children) << "allocation " << n;
        EXPECT_EQ(listing(destination, g_names), before) << "allocation " << n;
        EXPECT_TRUE(tarrow_test::parents_consistent(destination));
        EXPECT_EQ(listing(source, g_names), source_before);
    }
    // The destination starts with four top-level nodes (p, q, x, v) and the source brings four
    // others (a, m, s, z), so no keys clash when the copy finally succeeds.
    EXPECT_EQ(ptree_duplicate_children_into_existing_node(destination, source), 1);
    ptree_destroy(destination);
    ptree_destroy(source);
}

// Loads text from memory with the n-th allocation failing (0: none).
ptree* load_failing(const std::string& text, uint64_t n, std::string* messages, uint64_t* allocations = nullptr)
{
    // The stream reads straight from the text, which must outlive it. It is opened and closed
    // outside the failing run, so only the load itself is measured.
    FILE* in = fmemopen(const_cast<char*>(text.data()), text.size(), "rb");
    ptree* document = nullptr;
    const tarrow_test::FaultRun run = tarrow_test::run_failing(n, [&] { document = yaml_load_from_stream(in); });
    if (allocations != nullptr) {
        *allocations = run.attempted;
    }
    *messages = run.messages;
    fclose(in);
    return document;
}

TEST(YamlFaults, EachAllocationOfASmallLoadHasItsOutcome)
{
    yaml_init();
    const std::string list_failed = "malloc() failed in list_push() -- not enough memory\n";
    // Row i holds the outcome when allocation i + 1 fails, so the rows follow the order in which
    // the loader allocates. Row 2, for example, is the third allocation: the load succeeds, the
    // string copy reports, and k is missing.
    struct {
        bool loads;
        std::string messages;
    } expected[] = {
        {false, ""},                                      // the root
        {false, std::string(k_string_failed) + k_syntax}, // the key copy fails the load
        {true, k_string_failed},                          // the value copy drops the entry
        {true, ""},                                       // the root's children storage: entry dropped
        {true, ""},                                       // the node with its key: entry dropped
        {false, list_failed},                             // filing the document
    };
    std::string messages;
    uint64_t total = 0;
    ptree* full = load_failing("k: v\n", 0, &messages, &total);
    ASSERT_NE(full, nullptr);
    EXPECT_STREQ(yaml_get_value(full, "k"), "v");
    yaml_destroy(full);
    // Ties the table to the loader. If a load gains or loses an allocation the test stops here,
    // instead of comparing shifted rows.
    ASSERT_EQ(total, std::size(expected));

    for (size_t i = 0; i < std::size(expected); ++i) {
        ptree* document = load_failing("k: v\n", i + 1, &messages);
        EXPECT_EQ(document != nullptr, expected[i].loads) << "allocation " << i + 1;
        // An empty expected text means that the failure must be silent on stderr.
        EXPECT_EQ(messages, expected[i].messages) << "allocation " << i + 1;
        // A load that failed for want of memory says so.
        if (document == nullptr) {
            EXPECT_STREQ(yaml_last_error(), "out of memory") << "allocation " << i + 1;
        } else {
            // A dropped entry does not count as an error. Row 2 runs right after the refused load
            // of row 1, so the earlier error must also have been cleared.
            EXPECT_EQ(yaml_last_error(), nullptr) << "allocation " << i + 1;
        }
        if (document != nullptr) {
            // k was the only entry, so dropping it leaves an empty root.
            EXPECT_EQ(document->children.count, 0u);
        }
        // After a refused load this passes null, which yaml_destroy has to accept.
        yaml_destroy(document);
    }
    yaml_deinit();
}

// A small document, and one whose mappings outgrow the scan of a node being
// filled (side tables built and grown) with keys of one hash among them.
std::string big_document()
{
    std::string text = "m:\n";
    // Forty keys here and four more below give m 44 children.
    for (int i = 0; i < 40; ++i) {
        text += "  k" + std::to_string(i) + ": v\n";
    }
    text += "  plugins: a\n  kfps4: b\n  11840: c\n  50904: d\n";
    text += "s: [" ;
    // Twenty scalars, each followed by a comma, so the alias appended below becomes item 21 of the
    // sequence.
    for (int i = 0; i < 20; ++i) {
        text += "x, ";
    }
    return text + "*m]\nc: *m\n";
}

TEST(YamlFaults, EveryAllocationOfALoadFailsCleanly)
{
    yaml_init();
    const std::string alias_failed = std::string("[yaml] Failed to duplicate tree (anchor copy failed)\n") +
                                     "[yaml] Make sure you're not using the same key more than once\n";
    // What a refused load may print. Each form ends with the syntax error; a failed string copy
    // reports before the alias copy that it made fail.
    const std::vector<std::string> failed_load{
        k_syntax,
        std::string(k_string_failed) + k_syntax,
        alias_failed + k_syntax,
        std::string(k_string_failed) + alias_failed + k_syntax,
    };
    for (const std::string& text : {std::string("m:\n  k: v\n  p.q: w\ns: [a, {x: 1}, *m]\nc: *m\nz: [b, c]\n"),
                                    big_document()}) {
        SCOPED_TRACE(text.substr(0, 20));
        std::string messages;
        uint64_t total = 0;
        ptree* full_document = load_failing(text, 0, &messages, &total);
        ASSERT_NE(full_document, nullptr) << messages;
        const lines full = listing(full_document, g_names);
        yaml_destroy(full_document);
        ASSERT_GT(total, full.size());

        uint64_t dropped = 0;
        uint64_t refused = 0;
        for (uint64_t n = 1; n <= total; ++n) {
            ptree* document = load_failing(text, n, &messages);
            // The first allocation is the root and the last files the finished document, as in the
            // small load. Both have one fixed outcome, so they are checked apart from the rest.
            if (n == 1) {
                EXPECT_EQ(document, nullptr);
                EXPECT_EQ(messages, "");
            } else if (n == total) {
                EXPECT_EQ(document, nullptr);
                EXPECT_EQ(messages, "malloc() failed in list_push() -- not enough memory\n");
            } else if (document == nullptr) {
                ++refused;
                EXPECT_NE(std::find(failed_load.begin(), failed_load.end(), messages), failed_load.end())
                    << "allocation " << n << ": " << messages;
            } else {
                // A value or an entry is dropped, nothing else changes.
                ++dropped;
                EXPECT_TRUE(messages.empty() || messages == k_string_failed)
                    << "allocation " << n << ": " << messages;
                const lines loaded = listing(document, g_names);
                // The size check is needed besides the subset: a load that lost nothing, although
                // an allocation failed, must not pass.
                EXPECT_TRUE(is_subset(loaded, full) && loaded.size() < full.size()) << "allocation " << n;
                EXPECT_TRUE(tarrow_test::parents_consistent(document));
            }
            yaml_destroy(document);
        }
        // Both outcomes must have occurred, or a loader that refused everything, or dropped
        // something every time, would pass the loop.
        EXPECT_GT(dropped, 0u);
        EXPECT_GT(refused, 0u);
    }
    yaml_deinit();
}

} // namespace
