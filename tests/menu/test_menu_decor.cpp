/* Labels and images: what a screen's "labels" and "images" ask the renderer
 * for, shown and hidden with their screen, the warnings for bad values, and
 * a renderer without the label or sprite services. */
#include <gmock/gmock.h>
#include <unistd.h> /* unlink */

#include <cmath>

#include "capture_stderr.h"
#include "decor.h"
#include "menu_fixture.h"
#include "reload.h"
#include "watch.h" /* file_watch_files */

using tarrow_test::capture_stderr;
using tarrow_test::stand_in_sprite;
using tarrow_test::stand_in_text;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::UnorderedElementsAre;

namespace {

/* A title screen with one button, a label and an image, and an options
 * screen with a label of its own; {LABEL} and {IMAGE} are replaced by the
 * title's label and image entries. */
std::string decor_menu(const std::string& label, const std::string& image)
{
    return "name: main\n"
           "start_screen: title\n"
           "screens:\n"
           "  - name: title\n"
           "    buttons:\n"
           "      - {text: Start, position: {x: 0, y: 0.2}, size: {x: 0.6, y: 0.15},\n"
           "         action: {service: menu.set_active_screen, argv: [main, options]}}\n"
           "    labels:\n"
           "      - " + label + "\n"
           "    images:\n"
           "      - " + image + "\n"
           "  - name: options\n"
           "    buttons:\n"
           "      - {text: Back, position: {x: 0, y: 0}, size: {x: 0.6, y: 0.15}}\n"
           "    labels:\n"
           "      - {text: Options, position: {x: -0.9, y: 0.9}, align: left}\n";
}

// The quotes around the colour are needed: in YAML a # after a space starts a comment, which would
// swallow the value and the closing brace.
const char* const k_title_label = "{text: Tarrow, position: {x: 0, y: 0.7}, size: 24, colour: \"#FFCC00\"}";
const char* const k_logo = "{file: logo.png, position: {x: 0.5, y: -0.5}, size: {x: 0.4, y: 0.3}}";

class MenuDecor : public tarrow_test::MenuGame {
public:
    bool with_decor() const override { return true; }
    void SetUp() override
    {
        tarrow_test::MenuGame::SetUp();
        write_file("logo.png", "not decoded by the stand-in");
        write_file("broken.png", "cannot be decoded");
    }
    void TearDown() override
    {
        // Removes what SetUp added before the base class tears down, so the fixture finds only its
        // own files left.
        for (const char* name : {"logo.png", "broken.png"}) {
            unlink((dir + "/" + name).c_str());
        }
        tarrow_test::MenuGame::TearDown();
    }
    /* The live text with that string, or null. */
    const stand_in_text* text(const std::string& string) const
    {
        for (const auto& [id, t] : renderer.texts) {
            if (t.text == string) {
                return &t;
            }
        }
        return nullptr;
    }
    // Passes no arguments, so it suits only events that take none, such as "input.down". The
    // assertion leaves this helper alone on failure; the calling test carries on.
    void fire(const char* name)
    {
        event* e = event_get(g, name);
        ASSERT_NE(e, nullptr) << name;
        event_fire(e, nullptr);
    }
};

/* Without the label and sprite services: the plain text_create, no images. */
class MenuDecorPlainRenderer : public MenuDecor {
public:
    bool with_decor() const override { return false; }
};

}

TEST_F(MenuDecor, LabelHasItsPlaceSizeAlignmentAndColour)
{
    menu* m = load(decor_menu(k_title_label, k_logo));
    ASSERT_NE(m, nullptr) << log;
    const stand_in_text* title = text("Tarrow");
    ASSERT_NE(title, nullptr);
    // The title gives no align, so this pins centre as the default; the Options label below asks
    // for left.
    EXPECT_TRUE(title->centred);
    EXPECT_FLOAT_EQ(title->x, 0.0f);
    EXPECT_FLOAT_EQ(title->y, 0.7f);
    // The six digits fill the upper three bytes and a full alpha is added as the lowest: #FFCC00
    // becomes 0xFFCC00FF.
    EXPECT_EQ(title->colour, 0xFFCC00FFu);
    EXPECT_FLOAT_EQ(title->points, 24.0f);
    EXPECT_EQ(title->group, record->text_group_id);
    const stand_in_text* options = text("Options");
    ASSERT_NE(options, nullptr);
    EXPECT_FALSE(options->centred);
    EXPECT_EQ(options->colour, 0u);  /* not given: never set */
    EXPECT_EQ(options->points, 0.0f); /* not given: the font's size */
    // One call for each label. The captions of Start and Back don't go through this service, and
    // the label of the options screen is created at load although that screen is not showing.
    EXPECT_EQ(renderer.calls_of("text_create_utf8").size(), 2u);
    EXPECT_TRUE(renderer.unknown_ids.empty());
}

TEST_F(MenuDecor, LabelsAndImagesComeAndGoWithTheirScreen)
{
    menu* m = load(decor_menu(k_title_label, k_logo));
    ASSERT_NE(m, nullptr) << log;
    EXPECT_THAT(renderer.visible_texts(), UnorderedElementsAre("Start", "Tarrow"));
    ASSERT_EQ(renderer.sprites.size(), 1u);
    const stand_in_sprite& logo = renderer.sprites.begin()->second;
    EXPECT_EQ(logo.file, "logo.png");
    EXPECT_FLOAT_EQ(logo.x, 0.5f);
    EXPECT_FLOAT_EQ(logo.y, -0.5f);
    EXPECT_FLOAT_EQ(logo.width, 0.4f);
    EXPECT_FLOAT_EQ(logo.height, 0.3f);
    EXPECT_TRUE(logo.visible);
    EXPECT_EQ(renderer.calls_of("sprite_create")[0].words, (std::vector<uint32_t>{1, 1, 1}));

    menu_set_active_screen(m, "options");
    EXPECT_THAT(renderer.visible_texts(), UnorderedElementsAre("Back", "Options"));
    // The sprite is still in the map of live sprites, merely hidden: switching screens shows and
    // hides what was made at load rather than destroying and creating it.
    EXPECT_FALSE(renderer.sprites.begin()->second.visible);
    menu_set_active_screen(m, "title");
    EXPECT_THAT(renderer.visible_texts(), UnorderedElementsAre("Start", "Tarrow"));
    EXPECT_TRUE(renderer.sprites.begin()->second.visible);

    /* The image file is watched with the menu file. */
    ASSERT_EQ(m->assets.count, 1u);
    // The name is kept as the menu file writes it, without the directory.
    EXPECT_STREQ(static_cast<char**>(m->assets.data)[0], "logo.png");

    // Destroying the menu must release the labels and sprites of every screen. The empty
    // unknown_ids afterwards shows that nothing was destroyed twice or under a wrong id. Neither m
    // nor the reference to the logo may be used after this.
    menu_destroy(m);
    EXPECT_TRUE(renderer.sprites.empty());
    EXPECT_EQ(text("Tarrow"), nullptr);
    EXPECT_TRUE(renderer.unknown_ids.empty());
}

TEST_F(MenuDecor, LabelsAndImagesAreNeitherClickedNorFocused)
{
    menu* m = load(decor_menu(k_title_label, k_logo));
    ASSERT_NE(m, nullptr) << log;
    EXPECT_EQ(record->buttons.count, 2u); /* Start and Back only */
    /* Buttons are numbered first, as in the file without labels and images. */
    EXPECT_THAT((std::vector<uint32_t>{find_button("Start")->base.id, find_button("Back")->base.id}),
                UnorderedElementsAre(1u, 2u));
    // Start covers x -0.3 to 0.3 and y 0.125 to 0.275, so neither point touches it, and a reported
    // click could come only from the image or the label.
    click(0.5, -0.5); /* on the image */
    click(0.0, 0.7);  /* on the label */
    EXPECT_TRUE(clicked.empty());
    // The title screen has a single button, so a second press has nowhere else to go. If labels or
    // images took part in the focus order, the focus could end up on one of them instead of on
    // Start.
    fire("input.down");
    fire("input.down");
    EXPECT_EQ(m->focus_id, find_button("Start")->base.id);
}

TEST_F(MenuDecor, AnEditOfAnImageFileLoadsTheMenuAgain)
{
    menu* m = load(decor_menu(k_title_label, k_logo));
    ASSERT_NE(m, nullptr) << log;
    ASSERT_NE(record->watch, nullptr);
    EXPECT_EQ(file_watch_files(record->watch), 2u) << "the menu file and logo.png";
    ASSERT_EQ(renderer.sprites.size(), 1u);
    // The id is copied, not referenced, because the reload destroys this sprite and its map entry.
    const uint32_t first_sprite = renderer.sprites.begin()->first;
    write_file("logo.png", "a new picture");
    // The reload happens while the render event is being fired, so its message can be captured
    // around that one call without waiting. The comparison that follows is exact: any extra
    // warning during the reload fails the test.
    const std::string out = capture_stderr([&] { event_fire(event_get(g, "render"), nullptr); });
    EXPECT_EQ(out, tarrow_test::menu_line("progress", "Reloaded menu \"main\" from \"" + loaded_path + "\""));
    /* The picture is made again from the new file; the old sprite is gone. */
    ASSERT_EQ(renderer.sprites.size(), 1u);
    EXPECT_GT(renderer.sprites.begin()->first, first_sprite);
    EXPECT_TRUE(renderer.sprites.begin()->second.visible);
    // Still two: the reload must neither lose the picture from the watch nor add it a second time.
    EXPECT_EQ(file_watch_files(record->watch), 2u);
    EXPECT_TRUE(renderer.unknown_ids.empty());
}

// One row of the table. Either the label or the image entry is faulty and the other is valid, so
// the two flags show that a fault costs at most its own entry.
struct bad_decor {
    const char* label;
    std::string label_entry;
    std::string image_entry;
    std::string warning; /* a piece of the output */
    const char* line;    /* the place it names */
    bool label_made;
    bool image_made;
};

void PrintTo(const bad_decor& c, std::ostream* out) { *out << c.label; }

class MenuDecorValues : public MenuDecor, public testing::WithParamInterface<bad_decor> {};

// The first load is lenient: it warns, falls back or skips the entry, and still returns a menu
// with both buttons and the other screen's label. A reload is strict and returns 0 for the same
// faults, so a bad edit can't replace a working menu.
TEST_P(MenuDecorValues, AreWarnedWithTheirPlaceAndDefaultedOrSkipped)
{
    const bad_decor& c = GetParam();
    menu* m = load(decor_menu(c.label_entry, c.image_entry));
    ASSERT_NE(m, nullptr) << log;
    EXPECT_THAT(log, HasSubstr(c.warning));
    EXPECT_THAT(log, HasSubstr(std::string("at \"") + loaded_path + "\" " + c.line));
    EXPECT_EQ(text("Tarrow") != nullptr, c.label_made);
    EXPECT_EQ(renderer.sprites.size(), c.image_made ? 1u : 0u);
    EXPECT_EQ(record->buttons.count, 2u);
    EXPECT_NE(text("Options"), nullptr);
    if (const stand_in_text* t = text("Tarrow")) {
        // A size is either never set or within 1 to 256. A NaN that slipped through would fail
        // here too, since each of these comparisons is false for it.
        EXPECT_TRUE(t->points == 0.0f || (t->points >= 1.0f && t->points <= 256.0f));
    }
    /* A reload of the same file is refused for the fault, the old menu kept. */
    std::string reload_log = capture_stderr([&] { EXPECT_EQ(menu_reload(m), 0); });
    EXPECT_THAT(reload_log, HasSubstr(c.line));
}

// Rows fall into two groups. A bad colour, size or align of a label is dropped and the label is
// still made, because it can be drawn without them. A label without text or a usable position is
// skipped, as is an image whose file or size can't be used.
INSTANTIATE_TEST_SUITE_P(
    Table, MenuDecorValues,
    testing::Values(
        bad_decor{"BadColour", "{text: Tarrow, position: {x: 0, y: 0.7}, colour: \"#GG0000\"}", k_logo,
                  "colour \"#GG0000\" is not #RRGGBB", "line 9,", true, true},
        bad_decor{"NaNSize", "{text: Tarrow, position: {x: 0, y: 0.7}, size: .nan}", k_logo,
                  "size \".nan\" is not a number from 1 to 256", "line 9,", true, true},
        bad_decor{"HugeSize", "{text: Tarrow, position: {x: 0, y: 0.7}, size: 1e30}", k_logo,
                  "size \"1e30\" is not a number from 1 to 256", "line 9,", true, true},
        bad_decor{"RightAlign", "{text: Tarrow, position: {x: 0, y: 0.7}, align: right}", k_logo,
                  "align \"right\" is not left or centre", "line 9,", true, true},
        bad_decor{"NoText", "{position: {x: 0, y: 0.7}}", k_logo, "A label needs a text", "line 9,", false, true},
        bad_decor{"InfinitePosition", "{text: Tarrow, position: {x: .inf, y: 0.7}}", k_logo,
                  "position.x \".inf\" is not a number", "line 9,", false, true},
        bad_decor{"NoPosition", "{text: Tarrow}", k_logo, "The label has no position.x", "line 9,", false, true},
        bad_decor{"MissingFile", k_title_label, "{file: gone.png, position: {x: 0, y: 0}, size: {x: 1, y: 1}}",
                  "The image \"gone.png\" of screen \"title\" cannot be read", "line 11,", true, false},
        bad_decor{"HostilePath", k_title_label,
                  "{file: ../../etc/passwd, position: {x: 0, y: 0}, size: {x: 1, y: 1}}",
                  "The image \"../../etc/passwd\" of screen \"title\" cannot be read", "line 11,", true, false},
        bad_decor{"Undecodable", k_title_label, "{file: broken.png, position: {x: 0, y: 0}, size: {x: 1, y: 1}}",
                  "was not made by the renderer", "line 11,", true, false},
        bad_decor{"HugeImage", k_title_label, "{file: logo.png, position: {x: 0, y: 0}, size: {x: 1e9, y: 1}}",
                  "size.x \"1e9\" is not a number from", "line 11,", true, false},
        bad_decor{"NegativeImage", k_title_label, "{file: logo.png, position: {x: 0, y: 0}, size: {x: -1, y: 1}}",
                  "size.x \"-1\" is not a number from", "line 11,", true, false},
        bad_decor{"NoFile", k_title_label, "{position: {x: 0, y: 0}, size: {x: 1, y: 1}}", "An image needs a file",
                  "line 11,", true, false}));

TEST_F(MenuDecor, UnknownLabelAndImageKeysAreWarnedNotFatal)
{
    // Stray keys are placed at two depths, in the entry itself and inside position, and the
    // warning has to say which of the two it means.
    menu* m = load(decor_menu("{text: Tarrow, position: {x: 0, y: 0.7, z: 1}, font: big}",
                              "{file: logo.png, position: {x: 0, y: 0}, size: {x: 1, y: 1}, spin: 3}"));
    ASSERT_NE(m, nullptr) << log;
    EXPECT_THAT(log, HasSubstr("Unknown key \"font\" in a label is ignored"));
    EXPECT_THAT(log, HasSubstr("Unknown key \"z\" in a label's position is ignored"));
    EXPECT_THAT(log, HasSubstr("Unknown key \"spin\" in an image is ignored"));
    EXPECT_NE(text("Tarrow"), nullptr);
    EXPECT_EQ(renderer.sprites.size(), 1u);
    /* No fault: a reload of the same file goes through. */
    capture_stderr([&] { EXPECT_EQ(menu_reload(m), 1); });
    EXPECT_NE(text("Tarrow"), nullptr);
    EXPECT_EQ(renderer.sprites.size(), 1u);
    EXPECT_TRUE(renderer.unknown_ids.empty());
}

TEST_F(MenuDecorPlainRenderer, LabelsFallBackToPlainTextAndImagesAreSkippedOnce)
{
    // The appended lines continue the last screen, options, so both screens now ask for an image
    // and each should get its own warning.
    const std::string yaml = decor_menu(k_title_label, k_logo) +
                             "    images:\n"
                             "      - {file: logo.png, position: {x: 0, y: 0}, size: {x: 1, y: 1}}\n";
    menu* m = load(yaml);
    ASSERT_NE(m, nullptr) << log;
    const stand_in_text* title = text("Tarrow");
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(title->centred);
    EXPECT_FLOAT_EQ(title->y, 0.7f);
    // Without the label services, labels are created by the same plain call as button captions, so
    // two captions and two labels make four.
    EXPECT_EQ(renderer.calls_of("text_create").size(), 4u); /* Start, Back, Tarrow, Options */
    EXPECT_TRUE(renderer.calls_of("sprite_create").empty());
    const std::string warning = "The renderer cannot draw images: the images of screen \"title\" (\"logo.png\" first)";
    EXPECT_THAT(log, HasSubstr(warning));
    // The first and the last place where the warning occurs are the same, so it was logged exactly
    // once.
    EXPECT_EQ(log.find(warning), log.rfind(warning)); /* once for the title screen */
    EXPECT_THAT(log, HasSubstr("images of screen \"options\""));
    // A picture that is never drawn isn't recorded as an asset, even though logo.png exists on
    // disk.
    EXPECT_EQ(m->assets.count, 0u);
    EXPECT_THAT(renderer.visible_texts(), UnorderedElementsAre("Start", "Tarrow"));
}

TEST(DecorAlign, ReadsTheAlignmentWords)
{
    struct row {
        const char* text;
        bool ok;
        label_align align;
    };
    // The words are case-sensitive, both spellings of centre are accepted, and an empty string or
    // a null pointer is refused rather than read as a default.
    const row rows[] = {{"left", true, ALIGN_LEFT},     {"centre", true, ALIGN_CENTRE}, {"center", true, ALIGN_CENTRE},
                        {"right", false, ALIGN_LEFT},   {"Left", false, ALIGN_LEFT},    {"", false, ALIGN_LEFT},
                        {nullptr, false, ALIGN_LEFT}};
    for (const row& r : rows) {
        // Starts at the value the refused rows expect to find after the call, and is set afresh
        // for each row so that no result carries over.
        label_align out = ALIGN_LEFT;
        EXPECT_EQ(decor_parse_align(r.text, &out), r.ok) << (r.text != nullptr ? r.text : "(null)");
        EXPECT_EQ(out, r.align) << (r.text != nullptr ? r.text : "(null)");
    }
}
