/* Loading menu files: the example menu, faulty files and their messages,
 * button geometry, the visiting order and the binding of actions. */
#include <gmock/gmock.h>
#include <sys/stat.h> /* mkdir */

#include "capture_stderr.h"
#include "menu_fixture.h"
#include "quenby/plugin_module.h" /* plugin_stop, plugin_start */
#include "scratch_dir.h"
#include "tarrow/hash.h"

using tarrow_test::k_example_menu;
using tarrow_test::menu_line;
using tarrow_test::recorded_call;
using tarrow_test::test_call;
using testing::ElementsAre;
using testing::HasSubstr;

namespace {

// Adds nothing to the shared fixture. Its own name puts the plain tests in a suite apart from
// MenuFile, whose tests take a parameter.
class MenuLoad : public tarrow_test::MenuGame {};

// The progress line comes out ahead of every other message and quotes the name just as menu_load
// was given it, even for a name that is then refused or a file that does not exist. The tests
// therefore build the expected output as this line plus the rest.
std::string progress_line(const std::string& path)
{
    return menu_line("progress", "Loading menu from file \"" + path + "\"");
}

// A menu file gives a button's centre and size, the renderer gets two opposite corners. Centre (0,
// 0.2) with size 0.6 by 0.15 gives {-0.3, 0.125, 0.3, 0.275}. The vectors are compared with ==,
// without tolerance, so a change to this arithmetic that rounds differently can fail the tests.
std::vector<float> box(float x, float y, float width, float height)
{
    return {x - width * 0.5f, y - height * 0.5f, x + width * 0.5f, y + height * 0.5f};
}

}

// Loads the sound example and checks both sides of the result: what the plugin's record holds,
// which includes the hidden screen, and what the renderer shows, which does not.
TEST_F(MenuLoad, ExampleMenuShowsOnlyTheTitleScreen)
{
    menu* m = load(k_example_menu);
    ASSERT_NE(m, nullptr);
    // Comparing the whole log, not a part of it, also proves that a sound file causes no warning.
    EXPECT_EQ(log, progress_line(loaded_path));
    EXPECT_EQ(m->id, 1u);
    EXPECT_STREQ(m->name, "main");
    EXPECT_EQ(m->screens.count, 2u);
    // Buttons are filed for the whole menu at load, so the hidden screen's Back counts beside
    // Start and Quit.
    EXPECT_EQ(record->buttons.count, 3u);
    EXPECT_EQ(bound_buttons(), 2u); /* Start and Back; Quit has no action */
    EXPECT_EQ(map_find(&record->menus, 1), m);

    // Back has its objects too, but they are hidden, so it is missing from this list and from the
    // boxes below.
    EXPECT_THAT(renderer.visible_texts(), testing::UnorderedElementsAre("Start", "Quit"));
    EXPECT_THAT(renderer.visible_boxes(),
                testing::UnorderedElementsAre(box(0.0f, 0.2f, 0.6f, 0.15f), box(0.0f, -0.2f, 0.6f, 0.15f)));
    // Has to be an ASSERT, since the next line reads through the pointer.
    ASSERT_NE(find_button("Back"), nullptr);
    EXPECT_EQ(find_button("Back")->base.visible, 0);
    EXPECT_EQ(find_button("Start")->base.visible, 1);
    EXPECT_TRUE(renderer.unknown_ids.empty());
}

// One row of the table below: a menu text, the messages it must cause, and how much of the menu
// must be left in the record afterwards.
struct faulty_file {
    // Also the source of the test's name, made by the lambda at the end of the table. Two labels
    // that differ just in spaces or punctuation can give the same name, and googletest refuses
    // duplicates.
    const char* label;
    // Passed on as a plain C string, so the content ends at the first NUL.
    const char* yaml;
    /* Lines after the progress line: the whole output when exact, else
     * pieces that must appear in it. */
    std::vector<std::string> lines;
    // With no lines and exact set, as in "action without a service", the case demands silence
    // after the progress line. With no lines and exact unset, the output would not be checked.
    bool exact;
    // False when the file as a whole is refused. A fault inside a screen, button or action leaves
    // this true, because just the faulty part is dropped or left unbound.
    bool menu_made;
    // Counts the buttons that exist, bound or not: a button whose action fails is still made and
    // drawn.
    uint32_t buttons;
    // How many of those buttons have an action that a click would call.
    uint32_t bound;
};

// googletest finds this by argument-dependent lookup, so it must stay in the same namespace as
// faulty_file. Without it a failing case would be shown as the raw bytes of the struct.
void PrintTo(const faulty_file& f, std::ostream* out) { *out << f.label; }

// Joins the game fixture with GetParam(). googletest builds a new fixture for each case, which is
// why the counts in the table are absolute and do not depend on the cases before.
class MenuFile : public tarrow_test::MenuGame, public testing::WithParamInterface<faulty_file> {};

TEST_P(MenuFile, GivesItsMessagesAndKeepsWhatIsSound)
{
    const faulty_file& file = GetParam();
    menu* m = load(file.yaml);
    EXPECT_EQ(m != nullptr, file.menu_made);
    EXPECT_EQ(record->menus.count, file.menu_made ? 1u : 0u);
    EXPECT_EQ(record->buttons.count, file.buttons);
    EXPECT_EQ(bound_buttons(), file.bound);
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test. It must stop the test on failure, since the next line cuts by the length of that
    // prefix.
    ASSERT_EQ(log.rfind(progress_line(loaded_path), 0), 0u) << log;
    const std::string rest = log.substr(progress_line(loaded_path).size());
    std::vector<std::string> lines;
    // Taken by copy because the table's row is const and the path is known only once load has
    // written the file.
    for (std::string line : file.lines) {
        for (size_t file_at = line.find("<file>"); file_at != std::string::npos; file_at = line.find("<file>")) {
            line.replace(file_at, 6, loaded_path);
        }
        lines.push_back(line);
    }
    // Joining the lines checks their order and number and that nothing stands between them. The
    // other branch accepts the pieces in whatever order and ignores further output, such as the
    // YAML layer's own lines around a syntax error.
    if (file.exact) {
        std::string expected;
        for (const std::string& line : lines) {
            expected += line;
        }
        EXPECT_EQ(rest, expected);
    } else {
        for (const std::string& line : lines) {
            EXPECT_THAT(rest, HasSubstr(line));
        }
    }
    EXPECT_TRUE(renderer.unknown_ids.empty());
}

/* The line naming the unbound button (one without text on screen a) and
 * its file, which the test puts in for <file>. */
std::string unbound_line(const char* service, const char* why)
{
    return menu_line("warning", std::string("A button without text of screen \"a\" in \"<file>\" is not bound to "
                                            "service \"") +
                                    service + "\": " + why);
}

// Expected whenever start_screen is left out, whether the list of screens is empty or not. It is a
// warning: the menu is made all the same.
const std::string k_no_start = menu_line(
    "warning", "You didn't specify start_screen: \"name\" in your YAML file. Don't know which screen to begin with.");
// One missing coordinate is enough to cause it: size with x but no y counts as no size. The button
// alone is dropped, and a sound one after it on the same screen is still made, as "button without
// position" shows.
const std::string k_not_enough =
    menu_line("warning", "Not enough data to create button. Need at least position and size.");

/* The line after each message naming the file and the place it is about. */
std::string at(const char* level, int line, int column)
{
    return menu_line(level, "at \"<file>\" line " + std::to_string(line) + ", column " + std::to_string(column));
}

// Expected when the text could not be parsed, with the parser's own position and complaint as the
// reason. A file that parses but lacks a needed node gets a "Failed to find" line instead.
std::string cannot_load(const std::string& why)
{
    return menu_line("error", "Cannot load menu file \"<file>\": " + why);
}

// The rows run from files refused whole, through skipped screens and buttons, to buttons made but
// left unbound. When both name and screens are missing, the one message is about screens. The
// expected positions depend on each character of the text: in "too few argv strings" eight spaces,
// "action: ", "{service: test.strings, " and "argv: " fill 46 columns, so the list starts at 47.
// In "argv with a gap" the entries at 0 and 1 count and the one at 3 does not, which makes 2 of 3.
INSTANTIATE_TEST_SUITE_P(
    Faulty, MenuFile,
    testing::Values(
        faulty_file{"no name", "screens:\n  - name: a\n", {menu_line("error", "Failed to find \"name\" node"), at("error", 1, 1)}, true,
                    false, 0, 0},
        faulty_file{"no screens", "name: main\nstart_screen: a\n",
                    {menu_line("error", "Failed to find \"screens\" node"), at("error", 1, 1)}, true, false, 0, 0},
        faulty_file{"neither name nor screens", "start_screen: a\n",
                    {menu_line("error", "Failed to find \"screens\" node"), at("error", 1, 1)}, true, false, 0, 0},
        faulty_file{"empty file", "", {menu_line("error", "Failed to find \"screens\" node"), at("error", 1, 1)}, true,
                    false, 0, 0},
        faulty_file{"not YAML at all", "name: [main\nscreens: {\n", {"Syntax error: Failed to parse YAML.\n",
                     cannot_load("line 2, column 8: did not find expected ',' or ']' while parsing a flow sequence "
                                 "(line 1, column 7)")},
                    false, false, 0, 0},
        faulty_file{"binary bytes",
                    "\x01\x02\x03\xff\xfe\x00garbage",
                    {"Syntax error: Failed to parse YAML.\n", cannot_load("byte 1: control characters are not allowed (#1)")},
                    false, false, 0, 0},
        faulty_file{"top-level sequence", "- name: main\n- screens: []\n",
                    {"[yaml] Received sequence start without a key\n",
                     cannot_load("line 1, column 1: Received sequence start without a key")},
                    false, false, 0, 0},
        faulty_file{"empty screens and no start screen", "name: main\nscreens: []\n", {k_no_start, at("warning", 1, 1)},
                    true, true, 0, 0},
        faulty_file{"screen without a name",
                    "name: main\nstart_screen: b\nscreens:\n"
                    "  - buttons:\n      - {position: {x: 0, y: 0}, size: {x: 1, y: 1}}\n"
                    "  - name: b\n",
                    {menu_line("warning", "Screen missing the \"name\" property. Skipping."), at("warning", 4, 5)}, true,
                    true, 0, 0},
        faulty_file{"duplicate screen names",
                    "name: main\nstart_screen: a\nscreens:\n  - name: a\n  - name: a\n",
                    {menu_line("warning", "Screen with duplicate name found: a"),
                     /* The two are visited by key hash: "1" before "0", so the first line's goes. */
                     menu_line("warning", "Screen will not be created"), at("warning", 4, 11)},
                    true, true, 0, 0},
        faulty_file{"button without size.y",
                    "name: main\nstart_screen: a\nscreens:\n  - name: a\n    buttons:\n"
                    "      - {text: Go, position: {x: 0, y: 0}, size: {x: 1}}\n",
                    {k_not_enough, at("warning", 6, 9)}, true, true, 0, 0},
        faulty_file{"button without position",
                    "name: main\nstart_screen: a\nscreens:\n  - name: a\n    buttons:\n"
                    "      - {text: Go, size: {x: 1, y: 1}}\n      - {position: {x: 0, y: 0}, size: {x: 1, y: 1}}\n",
                    {k_not_enough, at("warning", 6, 9)}, true, true, 1, 0},
        faulty_file{"unknown service",
                    "name: main\nstart_screen: a\nscreens:\n  - name: a\n    buttons:\n"
                    "      - {text: Go, position: {x: 0, y: 0}, size: {x: 1, y: 1}, action: {service: nope.nothing}}\n",
                    {menu_line("warning",
                               "Tried to bind button to service \"nope.nothing\", but the service was not found."),
                     at("warning", 6, 82)},
                    true, true, 1, 0},
        faulty_file{"too few argv strings",
                    "name: main\nstart_screen: a\nscreens:\n  - name: a\n    buttons:\n"
                    "      - position: {x: 0, y: 0}\n        size: {x: 1, y: 1}\n"
                    "        action: {service: test.strings, argv: [one]}\n",
                    {"Cannot create argument list: Wrong number of arguments\n", "    Required: 2\n",
                     "    Provided: 1\n", unbound_line("test.strings", "it takes 2 arguments, the file gives 1"),
                     at("warning", 8, 47)},
                    true, true, 1, 0},
        faulty_file{"argv with a gap",
                    "name: main\nstart_screen: a\nscreens:\n  - name: a\n    buttons:\n"
                    "      - position: {x: 0, y: 0}\n        size: {x: 1, y: 1}\n"
                    "        action: {service: test.three, argv: {0: a, 1: b, 3: d}}\n",
                    {"Cannot create argument list: Wrong number of arguments\n", "    Required: 3\n",
                     "    Provided: 2\n", unbound_line("test.three", "it takes 3 arguments, the file gives 2"),
                     at("warning", 8, 45)},
                    true, true, 1, 0},
        faulty_file{"argv entry without a value",
                    "name: main\nstart_screen: a\nscreens:\n  - name: a\n    buttons:\n"
                    "      - position: {x: 0, y: 0}\n        size: {x: 1, y: 1}\n"
                    "        action: {service: test.strings, argv: [one, {nested: map}]}\n",
                    {menu_line("warning",
                               "Argument 1 for service \"test.strings\" has no value. The button will not be bound."),
                     at("warning", 8, 53), unbound_line("test.strings", "an argument has no value"),
                     at("warning", 8, 53)},
                    true, true, 1, 0},
        faulty_file{"action without a service",
                    "name: main\nstart_screen: a\nscreens:\n  - name: a\n    buttons:\n"
                    "      - {position: {x: 0, y: 0}, size: {x: 1, y: 1}, action: {argv: [x]}}\n",
                    {}, true, true, 1, 0},
        faulty_file{"start screen not in the menu", "name: main\nstart_screen: nowhere\nscreens:\n  - name: a\n",
                    {menu_line("error", "Failed to set the active screen to \"nowhere\": Screen name not found"),
                     at("error", 2, 15)},
                    true, true, 0, 0},
        faulty_file{"no start screen", "name: main\nscreens:\n  - name: a\n", {k_no_start, at("warning", 1, 1)}, true,
                    true, 0, 0},
        /* An entry is placed where its value starts. */
        faulty_file{"unknown keys are warned about, not fatal",
                    "name: main\nstart_screen: a\ntheme: dark\nscreens:\n  - name: a\n    colour: red\n    buttons:\n"
                    "      - {text: Go, position: {x: 0, y: 0, z: 1}, size: {x: 1, y: 1}, icon: go.png,\n"
                    "         action: {service: test.nothing, args: [x]}}\n",
                    {menu_line("warning", "Unknown key \"theme\" in the menu is ignored"), at("warning", 3, 8),
                     menu_line("warning", "Unknown key \"colour\" in a screen is ignored"), at("warning", 6, 13),
                     menu_line("warning", "Unknown key \"icon\" in a button is ignored"), at("warning", 8, 76),
                     menu_line("warning", "Unknown key \"z\" in a button's position is ignored"), at("warning", 8, 46),
                     menu_line("warning", "Unknown key \"args\" in an action is ignored"), at("warning", 9, 48)},
                    false, true, 1, 1},
        faulty_file{"a number that is none is read as 0 and said",
                    "name: main\nstart_screen: a\nscreens:\n  - name: a\n    buttons:\n"
                    "      - {text: Go, position: {x: abc, y: 0}, size: {x: 1, y: 1}}\n",
                    {menu_line("warning", "The button's position.x \"abc\" is not a number; it is read as 0"),
                     at("warning", 6, 34)},
                    true, true, 1, 0}),
    [](const testing::TestParamInfo<faulty_file>& info) {
        /* "button without size.y" runs as ButtonWithoutSizeY. */
        std::string name;
        // Starts true so that the first letter of the label is raised as well.
        bool word_start = true;
        for (const char* c = info.param.label; *c != 0; ++c) {
            const bool alnum = isalnum(static_cast<unsigned char>(*c)) != 0;
            // The cast matters: isalnum and toupper are undefined for negative values, which a
            // plain char can hold. Dropping everything else is needed because googletest does not
            // accept spaces or punctuation in a test name.
            if (alnum) {
                name += word_start ? static_cast<char>(toupper(static_cast<unsigned char>(*c))) : *c;
            }
            // Each dropped character starts a new word, so "size.y" becomes SizeY. Letters inside
            // a word keep their case, so "YAML" stays as it is.
            word_start = !alnum;
        }
        return name;
    });

// The name lies inside the asset folder, so it passes the check on its place and fails at the
// opening. That is why these messages differ from the refusals in the next test.
TEST_F(MenuLoad, MissingFileMakesNoMenu)
{
    const std::string path = dir + "/absent.yml";
    EXPECT_EQ(tarrow_test::capture_stderr([&] { EXPECT_EQ(menu_load(record, path.c_str()), nullptr); }),
              progress_line(path) + "CreateFile() failed for file \"" + path + "\"\n" + "Failed to open file \"" +
                  path + "\"\n");
    EXPECT_EQ(record->menus.count, 0u);
    // A failed load uses up no id, so the next menu to succeed would still get 1.
    EXPECT_EQ(record->last_menu_id, 0u);
}

/* A menu file may name only files of the asset folders (here the test's
 * directory): whether a file outside exists is never told. */
TEST_F(MenuLoad, NamesOutsideTheAssetFoldersAreRefusedAlikeWhetherTheyExist)
{
    // A second directory, not registered as an asset folder, holding a file that would load well.
    // Its place is the one reason left for refusing it.
    tarrow_test::ScratchDir outside;
    outside.write("menu.yml", k_example_menu);
    // Keeps the last part of the path: "/tmp/abc" gives "../abc". This leads from the test's
    // directory to the file as long as both directories have the same parent.
    const std::string up = "../" + outside.path().substr(outside.path().rfind('/') + 1);
    // Each row pairs a file that exists with one that does not, spelled in the same way: a system
    // path, an absolute path, a relative one that climbs out, and an absolute one that starts
    // inside the folder and then climbs out.
    const struct {
        std::string existing;
        std::string absent;
        const char* why;
    } cases[] = {
        {"/etc/passwd", "/etc/no-such-file", "an absolute name must lie inside an asset folder"},
        {outside.path("menu.yml"), outside.path("none.yml"), "an absolute name must lie inside an asset folder"},
        {up + "/menu.yml", up + "/none.yml", "\"..\" leads out of the asset folders"},
        {dir + "/" + up + "/menu.yml", dir + "/" + up + "/none.yml", "\"..\" leads out of the asset folders"},
    };
    // The expected text is made from the name and the row's reason alone, so the existing and the
    // absent file must be answered in the same words. An added "Failed to open" line for one of
    // them would fail here.
    for (const auto& c : cases) {
        for (const std::string& name : {c.existing, c.absent}) {
            SCOPED_TRACE(name);
            EXPECT_EQ(tarrow_test::capture_stderr([&] { EXPECT_EQ(menu_load(record, name.c_str()), nullptr); }),
                      progress_line(name) + menu_line("warning", "Refused to open \"" + name + "\": " + c.why));
        }
    }
    EXPECT_EQ(record->menus.count, 0u);
    /* A relative name is looked for in the folder. */
    write_file("other.yml", k_example_menu);
    // The same text that was refused from outside now loads, so the refusals were due to the place
    // and not the content.
    tarrow_test::capture_stderr([&] { EXPECT_NE(menu_load(record, "other.yml"), nullptr); });
}

TEST_F(MenuLoad, DuplicateScreenKeepsTheOneVisitedFirst)
{
    /* Sequence items are keyed "0" and "1" and visited by key hash. */
    menu* m = load("name: main\nstart_screen: a\nscreens:\n"
                   "  - name: a\n    buttons:\n      - {text: zero, position: {x: 0, y: 0}, size: {x: 1, y: 1}}\n"
                   "  - name: a\n    buttons:\n      - {text: one, position: {x: 0, y: 0}, size: {x: 1, y: 1}}\n");
    ASSERT_NE(m, nullptr);
    // The winner is worked out with the plugin's hash instead of being fixed in the test. The
    // length 1 leaves out the closing NUL, as the keys are hashed by their characters.
    const bool zero_first = hash_jenkins_oaat("0", 1) < hash_jenkins_oaat("1", 1);
    EXPECT_THAT(renderer.visible_texts(), ElementsAre(zero_first ? "zero" : "one"));
    // The dropped screen's button must not be made either. One left over would be filed with no
    // screen to show or hide it.
    EXPECT_EQ(record->buttons.count, 1u);
}

// Follows one button into the renderer: the exact calls it causes, then the ids and lists the
// button keeps.
TEST_F(MenuLoad, ButtonGeometryAndCaption)
{
    menu* m = load("name: main\nstart_screen: a\nscreens:\n  - name: a\n    buttons:\n"
                   "      - {text: Play, position: {x: 0, y: 0}, size: {x: 0.5, y: 0.1}}\n");
    ASSERT_NE(m, nullptr);
    const std::vector<recorded_call> boxes = renderer.calls_of("box_2d");
    ASSERT_EQ(boxes.size(), 1u);
    // The button's centre (0, 0) and size 0.5 by 0.1 arrive as corners, half the size to each
    // side.
    EXPECT_THAT(boxes[0].numbers, ElementsAre(-0.25f, -0.05f, 0.25f, 0.05f));
    EXPECT_THAT(boxes[0].words, ElementsAre(0xFFFFFFFFu));
    EXPECT_FALSE(boxes[0].result_slot);

    const std::vector<recorded_call> texts = renderer.calls_of("text_create");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_THAT(texts[0].words, ElementsAre(record->text_group_id, 1u));
    // The caption's y is not the button's own: for a centre at 0 and a height of 0.1 it is 0.02.
    EXPECT_THAT(texts[0].numbers, ElementsAre(0.0f, 0.02f));
    EXPECT_THAT(texts[0].texts, ElementsAre("Play"));
    EXPECT_TRUE(texts[0].result_slot);

    button* b = find_button("Play");
    ASSERT_NE(b, nullptr);
    // Both ids are 1 because texts and shape collections are numbered apart.
    EXPECT_EQ(b->text_id, 1u);
    EXPECT_EQ(b->shape_collection_id, 1u);
    EXPECT_EQ(b->base.texts.count, 1u);
    EXPECT_EQ(b->base.shapes.count, 1u);
}

/* Captions are UTF-8: each code point reaches the renderer as one wide
 * character, and each malformed sequence as one U+FFFD. */
TEST_F(MenuLoad, CaptionsAreDecodedFromUtf8)
{
    // Ties the bytes in the file to what is drawn and to the length of the button's stored text.
    struct caption_case {
        const char* yaml; /* the caption as the menu file spells it */
        const char* drawn; /* what text_create receives, as UTF-8 */
        // Differs from the byte count: the first caption is 5 + 1 + 1 + 1 + 9 = 17 code points but
        // takes more bytes, and the last is one code point in four bytes.
        size_t code_points;
    };
    const caption_case cases[] = {
        {"\"Gr\u00f6\u00dfe \u2013 \u041d\u0430\u0441\u0442\u0440\u043e\u0439\u043a\u0438\"",
         "Gr\xC3\xB6\xC3\x9F" "e \xE2\x80\x93 \xD0\x9D\xD0\xB0\xD1\x81\xD1\x82\xD1\x80\xD0\xBE\xD0\xB9\xD0\xBA\xD0\xB8", 17},
        {"Gr\xC3\xB6\xC3\x9F" "e", "Gr\xC3\xB6\xC3\x9F" "e", 5},
        {"\"\U0001F600\"", "\xF0\x9F\x98\x80", 1},
    };
    for (const caption_case& c : cases) {
        // Forgets the calls of the case before, so that exactly one text_create is found below.
        renderer.clear();
        const std::string file = std::string("name: main\nstart_screen: a\nscreens:\n  - name: a\n    buttons:\n"
                                             "      - {text: ") + c.yaml +
                                 ", position: {x: 0, y: 0}, size: {x: 0.5, y: 0.1}}\n";
        ASSERT_NE(load(file.c_str()), nullptr) << c.drawn;
        const std::vector<recorded_call> texts = renderer.calls_of("text_create");
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].texts[0], c.drawn);
        // Guards the index below: with an empty map, count - 1 would wrap round to a huge unsigned
        // number.
        ASSERT_GT(record->buttons.count, 0u);
        // Menus from earlier cases stay loaded and keep their buttons filed, so the newest button
        // is taken from the end of the map and not from the front.
        const button* b = static_cast<const button*>(record->buttons.data[record->buttons.count - 1].value);
        ASSERT_NE(b->text, nullptr);
        // One wide character for each code point holds for U+1F600 only where wchar_t is wider
        // than 16 bits.
        EXPECT_EQ(wcslen(b->text), c.code_points) << c.drawn;
    }
}

/* The menu's text group gets the CJK fallback font when the game's asset
 * folders hold it, and no fallback call when they do not. */
TEST_F(MenuLoad, TheFallbackFontIsNamedWhenTheGameHasIt)
{
    // The fixture has already started the plugin in a folder without the font, which covers the
    // case of no fallback.
    EXPECT_TRUE(renderer.calls_of("text_group_set_fallback").empty());
    // The font is looked for at start, so the plugin must be stopped before the file is added and
    // started again after it.
    plugin_stop(g);
    ASSERT_EQ(mkdir((dir + "/ttf").c_str(), 0755), 0);
    // The content is no real font; the file just has to be there to be found.
    write_file("ttf/DroidSansFallbackFull.ttf", "a font");
    renderer.clear();
    ASSERT_EQ(plugin_start(g), 1);
    const std::vector<recorded_call> calls = renderer.calls_of("text_group_set_fallback");
    ASSERT_EQ(calls.size(), 1u);
    // The id is read from the record after the restart, since the group named in the call is the
    // one made by this start.
    EXPECT_EQ(calls[0].words, std::vector<uint32_t>{record->text_group_id});
    // The renderer is given the name relative to the asset folder, not the full path under the
    // test's directory.
    EXPECT_EQ(calls[0].texts, std::vector<std::string>{"ttf/DroidSansFallbackFull.ttf"});
}

// Covers text without a number, a number with a tail, leading spaces and an exponent. The quotes
// around '  0.25' keep YAML from stripping the spaces, so that the number reader meets them.
TEST_F(MenuLoad, NumbersAreReadAsAtofReadsThem)
{
    menu* m = load("name: main\nstart_screen: a\nscreens:\n  - name: a\n    buttons:\n"
                   "      - {position: {x: abc, y: 0.5cm}, size: {x: '  0.25', y: 1e-1}}\n");
    ASSERT_NE(m, nullptr);
    /* Only the text without any number is said: "0.5cm" reads as 0.5. */
    EXPECT_EQ(log, progress_line(loaded_path) +
                       menu_line("warning", "The button's position.x \"abc\" is not a number; it is read as 0") +
                       menu_line("warning", "at \"" + loaded_path + "\" line 6, column 24"));
    // A position read as 0 still counts as given, so the button is made; a missing one would have
    // dropped it.
    ASSERT_EQ(record->buttons.count, 1u);
    const button* b = static_cast<const button*>(record->buttons.data[0].value);
    EXPECT_EQ(b->base.x, 0.0f);
    EXPECT_EQ(b->base.y, 0.5f);
    EXPECT_EQ(b->base.width, 0.25f);
    EXPECT_EQ(b->base.height, 0.1f);
    /* No text: only the box is drawn. */
    EXPECT_TRUE(renderer.calls_of("text_create").empty());
    // A button without text is complete: it has no caption string and an empty text list, and
    // nothing is reported.
    EXPECT_EQ(b->text, nullptr);
    EXPECT_EQ(b->base.texts.count, 0u);
}

// The file gives each argument as text, and the types the service declares decide what it becomes.
// The buttons are 0.2 wide and stand 0.5 apart, so each click falls on one of them.
TEST_F(MenuLoad, ActionArgumentsAreConvertedByTheServiceTypes)
{
    menu* m = load("name: main\nstart_screen: a\nscreens:\n  - name: a\n    buttons:\n"
                   "      - position: {x: -0.5, y: 0}\n        size: {x: 0.2, y: 0.2}\n"
                   "        action: {service: test.numbers, argv: ['7', '-3', '1.5x']}\n"
                   "      - position: {x: 0, y: 0}\n        size: {x: 0.2, y: 0.2}\n"
                   "        action: {service: test.strings, argv: [abc, wide]}\n"
                   "      - position: {x: 0.5, y: 0}\n        size: {x: 0.2, y: 0.2}\n"
                   "        action: {service: test.nothing}\n");
    ASSERT_NE(m, nullptr);
    // The third button counts as bound without an argv, since test.nothing takes no arguments.
    EXPECT_EQ(bound_buttons(), 3u);
    click(-0.5, 0.0);
    click(0.0, 0.0);
    click(0.5, 0.0);
    // Must stop the test if a call is missing, as the lines below index the list. The calls stand
    // in the order of the clicks.
    ASSERT_EQ(test_calls.size(), 3u);
    EXPECT_EQ(test_calls[0].service, "test.numbers");
    // The tail of '1.5x' is dropped, as it is for positions and sizes, and the number 1.5 is
    // recorded with six decimals.
    EXPECT_THAT(test_calls[0].arguments, ElementsAre("7", "-3", "1.500000"));
    EXPECT_EQ(test_calls[1].service, "test.strings");
    EXPECT_THAT(test_calls[1].arguments, ElementsAre("abc", "Lwide"));
    EXPECT_EQ(test_calls[2].service, "test.nothing");
    EXPECT_TRUE(test_calls[2].arguments.empty());
    for (const test_call& c : test_calls) {
        EXPECT_FALSE(c.result_slot) << c.service;
    }
}

// Both menus come from the same text and so share the name "main". The service names a menu by
// that name, and just the first one loaded may change.
TEST_F(MenuLoad, LoadingTwiceMakesTwoMenusAndSwitchingActsOnTheFirst)
{
    menu* first = load(k_example_menu);
    menu* second = load(k_example_menu);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->id, 1u);
    EXPECT_EQ(second->id, 2u);
    // Each menu shows its own start screen, so a second load does not hide the first menu.
    EXPECT_THAT(renderer.visible_texts(), testing::UnorderedElementsAre("Start", "Quit", "Start", "Quit"));

    const char* menu_name = "main";
    const char* screen_name = "options";
    // String arguments go into argv as the character pointers themselves, not as pointers to them.
    // The const_cast is needed because argv holds plain void pointers.
    void* argv[] = {const_cast<char*>(menu_name), const_cast<char*>(screen_name)};
    call("menu.set_active_screen", nullptr, argv);
    // Back comes from the first menu, now on its options screen; Start and Quit are the second
    // menu's, still on its title screen.
    EXPECT_THAT(renderer.visible_texts(), testing::UnorderedElementsAre("Back", "Start", "Quit"));
    // Screens are keyed by the hash of their name without the closing NUL, hence the lengths 7 for
    // "options" and 5 for "title".
    EXPECT_EQ(first->active_screen, map_find(&first->screens, hash_jenkins_oaat("options", 7)));
    EXPECT_EQ(second->active_screen, map_find(&second->screens, hash_jenkins_oaat("title", 5)));
}

TEST_F(MenuLoad, OnlyTheStartScreenReacts)
{
    ASSERT_NE(load(k_example_menu), nullptr);
    // Start covers y from 0.125 to 0.275 and Quit from -0.275 to -0.125, so this click falls
    // between the two visible buttons and could hit nothing but the hidden Back.
    click(0.0, 0.0); /* where Back is, on the hidden options screen */
    EXPECT_TRUE(clicked.empty());
    click(0.0, 0.2); /* Start */
    // One click gives one event, even though Start's action switches the screen while that click
    // is being handled.
    ASSERT_EQ(clicked.size(), 1u);
    EXPECT_EQ(clicked[0], find_button("Start")->base.id);
    EXPECT_THAT(renderer.visible_texts(), ElementsAre("Back"));
    // The same point that was ignored above now works, because the options screen is the one
    // shown.
    click(0.0, 0.0); /* Back */
    EXPECT_THAT(renderer.visible_texts(), testing::UnorderedElementsAre("Start", "Quit"));
}
