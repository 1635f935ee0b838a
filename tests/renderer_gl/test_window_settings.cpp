// GL-free tests of the window and screenshot settings: the defaults are
// the 800 by 600 "Tarrow" window, valid values are taken, and every hostile
// value is refused with one warning naming the key and the settings file,
// leaving its default.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "capture_stderr.h"
#include "key_names.h"
#include "quenby/quenby.h"
#include "window_settings.h"

namespace {

using tarrow_test::capture_stderr_lines;
using testing::ElementsAre;
using testing::IsEmpty;

class WindowSettings : public testing::Test {
protected:
    game* g = nullptr;
    void SetUp() override
    {
        game_init();
        // The game's name begins its warnings: those read through this fixture start with
        // "localhost/renderer_gl".
        g = game_create("localhost", GAME_MODE_HOST);
        ASSERT_NE(g, nullptr);
    }
    void TearDown() override { game_deinit(); }

    // Reads the settings; the warnings logged meanwhile.
    std::vector<std::string> read(window_settings* out)
    {
        // The read runs inside the capture, so *out is filled by the time the lines are returned,
        // and an empty list means that no value was refused.
        return capture_stderr_lines([&] { window_settings_read(out, g); });
    }
};

TEST_F(WindowSettings, WithoutSettingsTheWindowIsTheSpecifiedOne)
{
    window_settings s;
    EXPECT_THAT(read(&s), IsEmpty());
    EXPECT_EQ(s.width, 800u);
    EXPECT_EQ(s.height, 600u);
    EXPECT_STREQ(s.title, "Tarrow");
    EXPECT_EQ(s.swap_interval, k_swap_interval_default);
    EXPECT_FALSE(s.resizable);
    EXPECT_FALSE(s.fullscreen);
    EXPECT_EQ(s.fullscreen_key, k_key_none);
    EXPECT_EQ(s.scale, WINDOW_SCALE_STRETCH);
    EXPECT_EQ(s.screenshot_key, 301); // GLFW_KEY_F12
    EXPECT_STREQ(s.screenshot_folder, "screenshots");
    EXPECT_EQ(s.samples, 4u);
    EXPECT_TRUE(s.skip_unchanged);
    EXPECT_TRUE(s.resolve_drawn);

    // With no game there are no settings to look up, and the defaults must still be filled in.
    window_settings none;
    window_settings_read(&none, nullptr);
    EXPECT_EQ(none.width, 800u);
    EXPECT_STREQ(none.title, "Tarrow");
}

TEST_F(WindowSettings, ValidValuesAreTaken)
{
    // Besides plain values these hold the largest height allowed, a title beyond ASCII, switches
    // and key names in mixed case, and a folder with a "." part, which unlike ".." is accepted.
    const std::pair<const char*, const char*> given[] = {
        {"window.width", "1280"},       {"window.height", "16384"},    {"window.title", "Größe – Настройки"},
        {"window.vsync", "2"},          {"window.resizable", "yes"},   {"window.fullscreen", "On"},
        {"window.fullscreen_key", "f11"}, {"window.scale", "aspect"}, {"screenshot.key", "print_screen"},
        {"screenshot.folder", "shots/./2026"}, {"renderer.samples", "8"}, {"renderer.skip_unchanged", "no"},
        {"renderer.resolve_drawn", "false"},
    };
    // Setting a value only stores it. Whether it is valid is decided when the settings are read.
    for (const auto& [key, value] : given) {
        ASSERT_EQ(game_set_setting(g, key, value), 1) << key;
    }
    window_settings s;
    EXPECT_THAT(read(&s), IsEmpty());
    EXPECT_EQ(s.width, 1280u);
    EXPECT_EQ(s.height, 16384u);
    EXPECT_STREQ(s.title, "Größe – Настройки");
    EXPECT_EQ(s.swap_interval, 2);
    EXPECT_TRUE(s.resizable);
    EXPECT_TRUE(s.fullscreen);
    EXPECT_EQ(s.fullscreen_key, 300); // GLFW_KEY_F11
    EXPECT_EQ(s.scale, WINDOW_SCALE_ASPECT);
    EXPECT_EQ(s.screenshot_key, 283); // GLFW_KEY_PRINT_SCREEN
    // The folder comes back exactly as given; its "." part is not tidied away.
    EXPECT_STREQ(s.screenshot_folder, "shots/./2026");
    EXPECT_EQ(s.samples, 8u);
    EXPECT_FALSE(s.skip_unchanged);
    EXPECT_FALSE(s.resolve_drawn);
    // With the 8 above, these are all the sample counts the warning text allows. Each pass
    // replaces the value of the same key and reads the settings again.
    for (const char* samples : {"1", "2", "4"}) {
        game_set_setting(g, "renderer.samples", samples);
        EXPECT_THAT(read(&s), IsEmpty());
        // The digit's character gives the number, which works because each of these values is a
        // single digit.
        EXPECT_EQ(s.samples, static_cast<uint32_t>(samples[0] - '0'));
    }

    // Switched off, and vsync as a yes or no.
    game_set_setting(g, "screenshot.key", "none");
    // "off" reads as a swap interval of 0, while a number such as the "2" above is taken as the
    // interval itself.
    game_set_setting(g, "window.vsync", "off");
    EXPECT_THAT(read(&s), IsEmpty());
    EXPECT_EQ(s.screenshot_key, k_key_none);
    EXPECT_EQ(s.swap_interval, 0);
}

// Compares field by field, the strings by their text. A field added to window_settings must be
// added here too, or the hostile cases would not notice a refused value that changed it.
bool same(const window_settings& a, const window_settings& b)
{
    return a.width == b.width && a.height == b.height && strcmp(a.title, b.title) == 0 &&
           a.swap_interval == b.swap_interval && a.resizable == b.resizable && a.fullscreen == b.fullscreen &&
           a.fullscreen_key == b.fullscreen_key && a.scale == b.scale && a.screenshot_key == b.screenshot_key &&
           strcmp(a.screenshot_folder, b.screenshot_folder) == 0 && a.samples == b.samples &&
           a.skip_unchanged == b.skip_unchanged && a.resolve_drawn == b.resolve_drawn;
}

struct hostile_case {
    const char* key;
    // A std::string so that the table can hold a value built at run time, such as the 257-byte
    // title.
    std::string value;
    const char* warning; // after "[warning] fresh/renderer_gl: Ignored setting \"KEY\" in \"cfg/settings.yml\": "
};

TEST_F(WindowSettings, HostileValuesAreRefusedNamingKeyAndFileAndKeepTheDefault)
{
    // Many cases sit just past a limit: 0 and 16385 around 1 to 16384, 257 bytes against 256, 9
    // frames against 8. The 20-digit height does not fit in 64 bits, so it must not wrap round
    // into the valid range. The titles hold a lead byte without its continuation, an overlong "/",
    // the surrogate U+D800, a sequence cut before its third byte and a control character. Title
    // warnings leave the value out, so its bad bytes are not repeated in the log.
    const hostile_case cases[] = {
        {"window.width", "-5", "\"-5\" is not a whole number of pixels from 1 to 16384"},
        {"window.width", "0", "\"0\" is not a whole number of pixels from 1 to 16384"},
        {"window.width", "16385", "\"16385\" is not a whole number of pixels from 1 to 16384"},
        {"window.height", "99999999999999999999", "\"99999999999999999999\" is not a whole number of pixels from 1 to 16384"},
        {"window.height", "600px", "\"600px\" is not a whole number of pixels from 1 to 16384"},
        {"window.height", "", "\"\" is not a whole number of pixels from 1 to 16384"},
        {"window.width", "+800", "\"+800\" is not a whole number of pixels from 1 to 16384"},
        {"window.title", std::string(257, 'x'), "the value is longer than 256 bytes"},
        {"window.title", "bad \xC3\x28 UTF-8", "the value is not UTF-8 text without control characters"},
        {"window.title", "overlong \xC0\xAF", "the value is not UTF-8 text without control characters"},
        {"window.title", "surrogate \xED\xA0\x80", "the value is not UTF-8 text without control characters"},
        {"window.title", "cut \xE2\x80", "the value is not UTF-8 text without control characters"},
        {"window.title", "line\nbreak", "the value is not UTF-8 text without control characters"},
        {"window.vsync", "9", "\"9\" is not true, false or a swap interval from 0 to 8 frames"},
        {"window.vsync", "fast", "\"fast\" is not true, false or a swap interval from 0 to 8 frames"},
        {"window.resizable", "maybe", "\"maybe\" is not true or false"},
        {"window.fullscreen", "2", "\"2\" is not true or false"},
        {"window.fullscreen_key", "F26", "\"F26\" is not a key name (such as F11, F12, P or none)"},
        {"screenshot.key", "ctrl+s", "\"ctrl+s\" is not a key name (such as F11, F12, P or none)"},
        {"window.scale", "zoom", "\"zoom\" is not stretch or aspect"},
        {"screenshot.folder", "/etc", "\"/etc\" is an absolute path, not a folder inside the game folder"},
        {"screenshot.folder", "shots/../../etc", "\"shots/../../etc\" has a \"..\" part, which could leave the game folder"},
        {"screenshot.folder", "..", "\"..\" has a \"..\" part, which could leave the game folder"},
        {"screenshot.folder", "", "\"\" is empty"},
        {"renderer.samples", "3", "\"3\" is not 1, 2, 4 or 8 samples"},
        {"renderer.samples", "16", "\"16\" is not 1, 2, 4 or 8 samples"},
        {"renderer.samples", "0", "\"0\" is not 1, 2, 4 or 8 samples"},
        {"renderer.samples", "", "\"\" is not 1, 2, 4 or 8 samples"},
        {"renderer.skip_unchanged", "sometimes", "\"sometimes\" is not true or false"},
    };
    window_settings defaults;
    // The defaults come straight from their own function, so the comparison does not rest on a
    // read.
    window_settings_default(&defaults);
    for (const hostile_case& c : cases) {
        // A new game for each case keeps an earlier case's bad value from adding a second warning
        // to this one.
        game* fresh = game_create("fresh", GAME_MODE_HOST);
        ASSERT_NE(fresh, nullptr);
        // This setting supplies the file name in the warning; without it the warning names only
        // the key, as the next test shows.
        game_set_setting(fresh, "settings_file", "cfg/settings.yml");
        // Even a hostile value, the empty one included, is stored with success, so the refusal
        // tested here is the reader's.
        ASSERT_EQ(game_set_setting(fresh, c.key, c.value.c_str()), 1) << c.key;
        window_settings s;
        // Only the read is captured, so anything logged while the game is made or set up does not
        // count.
        const std::vector<std::string> lines = capture_stderr_lines([&] { window_settings_read(&s, fresh); });
        // ElementsAre wants exactly this one line: a second warning fails the case just as a
        // missing one does.
        EXPECT_THAT(lines, ElementsAre(std::string("[warning] fresh/renderer_gl: Ignored setting \"") + c.key +
                                       "\" in \"cfg/settings.yml\": " + c.warning))
            << c.key << " " << c.value;
        // Comparing every field shows that a refused value changes neither its own setting nor
        // another one.
        EXPECT_TRUE(same(s, defaults)) << c.key << " " << c.value;
        game_destroy(fresh);
    }
}

TEST_F(WindowSettings, WithoutASettingsFileTheWarningNamesOnlyTheKey)
{
    // The fixture's game was given no "settings_file", so the warning has no file to name.
    game_set_setting(g, "window.width", "huge");
    window_settings s;
    EXPECT_THAT(read(&s), ElementsAre("[warning] localhost/renderer_gl: Ignored setting \"window.width\": \"huge\" is "
                                      "not a whole number of pixels from 1 to 16384"));
    EXPECT_EQ(s.width, 800u);
}

struct key_case {
    const char* name;
    int32_t code;
};

TEST(KeyNames, NamesGiveGlfwKeyCodes)
{
    // Function keys count up from F1 = 290, so F12 is 290 + 11 = 301 and F25 is 314, the last one
    // known. Letters give the code of their capital ("z" is 90) and digits their ASCII code. Case
    // does not matter, but a leading zero ("F012") or trailing text ("F1x") makes a name unknown.
    // Empty text is unknown too, not the same as "none", which switches a key off.
    const key_case cases[] = {
        {"F1", 290},  {"f12", 301},     {"F25", 314},      {"F0", k_key_unknown},  {"F26", k_key_unknown},
        {"F012", k_key_unknown}, {"A", 65}, {"z", 90},     {"7", 55},              {"space", 32},
        {"ESCAPE", 256}, {"Print_Screen", 283}, {"PAUSE", 284}, {"None", k_key_none}, {"off", k_key_none},
        {"", k_key_unknown}, {"?", k_key_unknown}, {"F1x", k_key_unknown}, {"ctrl", k_key_unknown},
    };
    for (const key_case& c : cases) {
        EXPECT_EQ(key_code_from_name(c.name), c.code) << c.name;
    }
    // A null name is allowed and counts as unknown.
    EXPECT_EQ(key_code_from_name(nullptr), k_key_unknown);
}

}
