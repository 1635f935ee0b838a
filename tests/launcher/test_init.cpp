// The launcher's game set-up: each path of init_game checked through the
// exact lines it logs, with settings files in a temporary working directory.
#include <gtest/gtest.h>

#include <stdlib.h> /* malloc */
#include <string.h>
#include <sys/stat.h> /* mkfifo */
#include <unistd.h>   /* sbrk, symlink */

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "init.h"
#include "launcher_fixture.h"
#include "quenby/quenby.h"
#include "tarrow/yaml.h"

namespace {

using tarrow_test::k_nothing_to_run;
using tarrow_test::settings_with;
using lines = std::vector<std::string>;

const std::string k_dir = TEST_MODULE_DIR;
// Expected in runs where no loaded plugin offers the menu service; it comes before the line saying
// that there is nothing to run.
const char* const k_no_menu = "[warning] localhost: Service \"menu.load\" does not exist";

// Runs init_game with standard error captured, so a test can compare both the result and the exact
// lines. Tests that set up more than once call forget() in between, since a "localhost" game left
// over would make the next init_game fail.
class LauncherInit : public tarrow_test::LauncherFixture {
protected:
    // init_game's result, and what it logged.
    bool set_up(uint8_t server, lines* logged)
    {
        bool ready = false;
        *logged = tarrow_test::capture_stderr_lines([&] { ready = init_game(server); });
        return ready;
    }
};

// Without a plugin nothing could end the loop: the set-up says so and stops.
TEST_F(LauncherInit, WithoutASettingsFileStopsAfterSayingSo)
{
    lines logged;
    EXPECT_FALSE(set_up(0, &logged));
    EXPECT_EQ(logged, (lines{
                          "Failed to open file \"cfg/settings.yml\"",
                          "[warning] localhost: Config file \"cfg/settings.yml\" was not found. No core plugins will be loaded",
                          k_no_menu,
                          k_nothing_to_run,
                      }));
    // A set-up that stops for want of plugins still leaves the host game in place; only the client
    // game is not made.
    EXPECT_NE(game_get("localhost"), nullptr);
    EXPECT_EQ(game_get("localclient"), nullptr);
    EXPECT_EQ(g_settings_doc, nullptr);
}

TEST_F(LauncherInit, SettingsWithoutPluginsSaySoWithAllThreePiecesAndStop)
{
    // The three pieces are a file without the plugins key, one with the key but no value, and one
    // with an empty list. Only the first earns the warning about missing plugins.
    for (const char* text : {"frame_rate: 30\n", "frame_rate: 30\nplugins:\n", "frame_rate: 30\nplugins: []\n"}) {
        SCOPED_TRACE(text);
        dir->write("cfg/settings.yml", text);
        lines logged;
        EXPECT_FALSE(set_up(0, &logged));
        lines expected{k_no_menu, k_nothing_to_run};
        if (strstr(text, "plugins") == nullptr) {
            // Goes in front because the settings are read before the menu is tried, so that run
            // logs three lines and the other two runs log two.
            expected.insert(expected.begin(),
                            "[warning] localhost: Config file \"cfg/settings.yml\" doesn't contain any plugins to load");
        }
        EXPECT_EQ(logged, expected);
        // The file did load, so its document is kept and its frame rate applied although the
        // set-up returns false.
        EXPECT_NE(g_settings_doc, nullptr);
        EXPECT_EQ(games_get_frame_rate(), 30u);
        EXPECT_EQ(game_get("localclient"), nullptr);
        forget();
    }
}

// Settings files that are there but do not load, as a downloaded mod may
// bring them: named with the reason, never as missing. A path that is not a
// regular file is refused before it is opened (a FIFO would block the read).
struct unloadable_settings {
    const char* what;
    std::function<void(const tarrow_test::ScratchDir&)> make; // puts it at cfg/settings.yml
    // When set, it must match the end of the error line exactly, and that line must be the first
    // one logged.
    const char* reason; // null: the YAML layer's, when it gives one
};

void write_settings(const tarrow_test::ScratchDir& d, const std::string& bytes) { d.write("cfg/settings.yml", bytes); }

// Each entry makes a different kind of thing at the same path. An ASSERT inside one of these
// lambdas returns from the lambda only, so the test goes on to run init_game after such a failure.
const unloadable_settings k_unloadable[] = {
    {"bytes that are not text",
     [](const tarrow_test::ScratchDir& d) { write_settings(d, std::string("\x00\xff\xfe\x01plugins\x00\x9f", 10)); },
     nullptr},
    {"not YAML", [](const tarrow_test::ScratchDir& d) { write_settings(d, "plugins: [render_module\n  - input_module: {\n"); },
     nullptr},
    {"300 levels deep", [](const tarrow_test::ScratchDir& d) { write_settings(d, tarrow_test::nested_keys(300)); }, nullptr},
    {"a folder", [](const tarrow_test::ScratchDir& d) { d.mkdir("cfg/settings.yml"); },
     "it is a folder, not a regular file"},
    {"a FIFO", [](const tarrow_test::ScratchDir& d) { ASSERT_EQ(mkfifo(d.path("cfg/settings.yml").c_str(), 0600), 0); },
     "it is a FIFO, not a regular file"},
    {"a link to a device",
     [](const tarrow_test::ScratchDir& d) { ASSERT_EQ(symlink("/dev/zero", d.path("cfg/settings.yml").c_str()), 0); },
     "it is a device, not a regular file"},
};

TEST_F(LauncherInit, ASettingsFileThatDoesNotLoadIsNamedWithTheReasonAndStops)
{
    for (const unloadable_settings& c : k_unloadable) {
        SCOPED_TRACE(c.what);
        // mkfifo and symlink do not create parent folders, so cfg has to exist before make runs.
        dir->mkdir("cfg");
        c.make(*dir);
        lines logged;
        EXPECT_FALSE(set_up(0, &logged));
        // Guards the indexing from the end below, which needs at least three lines.
        ASSERT_GE(logged.size(), 3u);
        EXPECT_EQ(lines(logged.end() - 2, logged.end()), (lines{k_no_menu, k_nothing_to_run}));
        // Counted from the end, because the YAML layer may log lines of its own before the error.
        const std::string& said = logged[logged.size() - 3];
        const std::string head = "[error] localhost: Config file \"cfg/settings.yml\" could not be loaded: ";
        // rfind with position 0 can only match at the start, so the result 0 means that the line
        // begins with head.
        EXPECT_EQ(said.rfind(head, 0), 0u) << said;
        if (c.reason != nullptr) {
            EXPECT_EQ(said.substr(head.size()), c.reason);
            EXPECT_EQ(logged.size(), 3u) << "nothing was opened, so the YAML layer said nothing";
        } else if (const char* reason = yaml_last_error()) {
            // If the YAML layer has no reason to give, the text after head is left unchecked.
            EXPECT_EQ(said.substr(head.size()), reason);
        }
        for (const std::string& line : logged) {
            EXPECT_EQ(line.find("was not found"), std::string::npos) << line;
        }
        EXPECT_EQ(g_settings_doc, nullptr);
        forget();
        // The next case puts something else at this path, and mkfifo or symlink would fail on a
        // name that is already taken.
        std::filesystem::remove_all(dir->path("cfg"));
    }
}

TEST_F(LauncherInit, FailingPluginsStopTheSetUp)
{
    // rec_a can be loaded and missing cannot, which shows what happens to a plugin loaded before
    // the failure.
    dir->write("cfg/settings.yml", settings_with({"rec_a", "missing"}));
    lines logged;
    EXPECT_FALSE(set_up(0, &logged));
    ASSERT_EQ(logged.size(), 5u);
    EXPECT_EQ(logged[0].rfind("Error loading plugin: ", 0), 0u) << logged[0];
    EXPECT_EQ(logged[1], "[error] localhost/quenby: Failed to load plugin \"missing\": cannot open " + k_dir + "/missing.so");
    // Stops just after the quote that opens a second folder, so the folders searched after the
    // module folder are not pinned down.
    const std::string tried = "[error] localhost/quenby: \"missing.so\" is in none of the plugin folders: \"" + k_dir + "\", \"";
    EXPECT_EQ(logged[2].rfind(tried, 0), 0u) << logged[2];
    // rec_a is unloaded without any init or start line before it: one plugin that fails to load
    // keeps the others from starting.
    EXPECT_EQ(logged[3], "[progress] rec_a: unload");
    EXPECT_EQ(logged[4], "[fatal] localhost: Couldn't start all core plugins");
    // Unlike a set-up without plugins, this failure takes the host game and the settings document
    // away again.
    EXPECT_EQ(game_get("localhost"), nullptr);
    EXPECT_EQ(game_get("localclient"), nullptr);
    EXPECT_EQ(g_settings_doc, nullptr);
}

// Both modes load the start menu; only server mode goes without a client game.
TEST_F(LauncherInit, LoadsTheStartMenuThroughMenuLoadAndAClientUnlessServing)
{
    for (const uint8_t server : {0, 1}) {
        SCOPED_TRACE(server != 0 ? "server mode" : "client game");
        dir->write("cfg/settings.yml", settings_with({"menu_stub"}));
        lines logged;
        EXPECT_TRUE(set_up(server, &logged));
        EXPECT_EQ(logged, lines{"[progress] localhost/menu_stub: menu.load cfg/menu.yml"});
        EXPECT_NE(game_get("localhost"), nullptr);
        // The two sides agree in both rounds: with server 0 the client game must exist, with
        // server 1 it must not.
        EXPECT_EQ(game_get("localclient") != nullptr, server == 0);
        forget();
    }
}

TEST_F(LauncherInit, AMenuLoadOfAnotherSignatureIsNotCalled)
{
    dir->write("cfg/settings.yml", settings_with({"bad_menu"}));
    lines logged;
    // The mismatch is only a warning. The plugin itself has loaded, so there is something to run
    // and the set-up succeeds.
    EXPECT_TRUE(set_up(0, &logged));
    EXPECT_EQ(logged, lines{"[warning] localhost: Service \"menu.load\" does not take one string; not called"});
}

TEST_F(LauncherInit, TheConfigFileNamesTheSettingsAndItsFolderAnchorsThePluginDirectory)
{
    dir->link("mods", TEST_MODULE_DIR);
    // The directory is taken from the settings file's folder: conf/ and ../mods give conf/../mods,
    // which is the link made above. Taken from the working directory, ../mods would point outside
    // the scratch folder.
    dir->write("conf/game.yml", "plugin_directory: ../mods\nplugins:\n  - menu_stub\n");
    // Has to come before set_up, which reads whichever path was named last.
    init_set_config_file("conf/game.yml");
    lines logged;
    EXPECT_TRUE(set_up(0, &logged));
    EXPECT_EQ(logged, lines{"[progress] localhost/menu_stub: menu.load cfg/menu.yml"});
    EXPECT_STREQ(plugins_get_directory(), "conf/../mods");

    forget();
    dir->write("conf/empty.yml", "frame_rate: 0\n");
    init_set_config_file("conf/empty.yml");
    // set_up assigns logged afresh, so lines from the earlier run do not carry over.
    EXPECT_FALSE(set_up(0, &logged));
    EXPECT_EQ(logged, (lines{
                          "[warning] localhost: Config file \"conf/empty.yml\" doesn't contain any plugins to load",
                          k_no_menu,
                          k_nothing_to_run,
                      }));

    forget();
    init_set_config_file("nowhere.yml");
    EXPECT_FALSE(set_up(0, &logged));
    EXPECT_EQ(logged, (lines{
                          "Failed to open file \"nowhere.yml\"",
                          "[warning] localhost: Config file \"nowhere.yml\" was not found. No core plugins will be loaded",
                          k_no_menu,
                          k_nothing_to_run,
                      }));
}

struct frame_rate_case {
    const char* text;
    uint32_t rate;
    bool warned;
};

// A refused value gives 60 and a warning, while 0 is accepted as it stands. The inner quotes are
// YAML's: they keep the leading space in ' 30' and make '' an empty value rather than none.
const frame_rate_case k_frame_rates[] = {
    {"0", 0, false},      {"120", 120, false},  {"fast", 60, true},   {"-1", 60, true},
    {"60fps", 60, true},  {"99999", 60, true},  {"' 30'", 60, true},  {"''", 60, true},
};

TEST_F(LauncherInit, ReadsAWholeFrameRateFromTheSettings)
{
    for (const frame_rate_case& c : k_frame_rates) {
        dir->write("cfg/settings.yml", std::string("frame_rate: ") + c.text + "\n");
        lines logged;
        // False for every row, even those with a valid rate, because the file names no plugins.
        EXPECT_FALSE(set_up(1, &logged)) << c.text;
        EXPECT_EQ(games_get_frame_rate(), c.rate) << c.text;
        // The warning shows the value without its YAML quotes. For ' 30' the length is 5, so 3
        // characters from index 1 are kept; for '' none are.
        const std::string shown = c.text[0] == '\'' ? std::string(c.text + 1, strlen(c.text) - 2) : c.text;
        lines expected;
        if (c.warned) {
            expected.push_back("[warning] localhost: Ignored setting \"frame_rate\": \"" + shown +
                               "\" is not a whole number of frames per second");
        }
        expected.push_back("[warning] localhost: Config file \"cfg/settings.yml\" doesn't contain any plugins to load");
        expected.push_back(k_no_menu);
        expected.push_back(k_nothing_to_run);
        EXPECT_EQ(logged, expected) << c.text;
        forget();
    }
}

TEST_F(LauncherInit, AGameThatCannotBeCreatedStopsTheSetUp)
{
    // Takes the name first, so that init_game's own attempt to create the host game fails.
    ASSERT_NE(game_create("localhost", GAME_MODE_HOST), nullptr);
    lines logged;
    EXPECT_FALSE(set_up(0, &logged));
    EXPECT_EQ(logged, (lines{"[error] quenby: A game named \"localhost\" already exists", "[fatal] Failed to create game"}));

    forget();
    // Now the client's name is taken. That game is created last, so the plugin has started and the
    // menu has loaded by the time the set-up fails.
    ASSERT_NE(game_create("localclient", GAME_MODE_CLIENT), nullptr);
    dir->write("cfg/settings.yml", settings_with({"menu_stub"}));
    EXPECT_FALSE(set_up(0, &logged));
    EXPECT_EQ(logged, (lines{
                          "[progress] localhost/menu_stub: menu.load cfg/menu.yml",
                          "[error] quenby: A game named \"localclient\" already exists",
                      }));
    /* The host game stays. */
    EXPECT_NE(game_get("localhost"), nullptr);
}

}

// What a frame frees stays for the next frame: a frame's worth of bins of
// the GL driver's size, freed, leaves the heap where it was, and a block of
// megabytes comes from the heap too instead of a mapping of its own.
TEST(LauncherHeap, MemoryAFrameFreesStaysInTheHeap)
{
#ifdef TARROW_SANITIZED
    GTEST_SKIP() << "the sanitizers' allocator keeps a heap of its own";
#else
    // Must come before the allocations, so that they are made and freed under the settings being
    // tested.
    init_keep_frame_memory();
    // With 256 of these the heap grows by at least 16 MiB, more than the 8 MiB block asked for
    // later.
    constexpr size_t k_bin = 64 * 1024;
    std::vector<void*> bins;
    for (int i = 0; i < 256; ++i) {
        bins.push_back(malloc(k_bin));
        ASSERT_NE(bins.back(), nullptr);
        memset(bins.back(), 1, k_bin);
    }
    // sbrk(0) gives the current end of the heap without moving it.
    const void* const heap_end = sbrk(0);
    // Freed from the last to the first, so the free space gathers at the top of the heap, the part
    // an allocator can hand back to the system by lowering the heap's end.
    for (auto bin = bins.rbegin(); bin != bins.rend(); ++bin) {
        free(*bin);
    }
    EXPECT_EQ(sbrk(0), heap_end);

    char* const block = static_cast<char*>(malloc(8 * 1024 * 1024));
    ASSERT_NE(block, nullptr);
    // A block with a mapping of its own would normally lie above the heap's end on Linux. The end
    // is read again here, so a heap that had to grow for the block would still pass.
    EXPECT_LT(block, static_cast<const char*>(sbrk(0)));
    free(block);
#endif
}
