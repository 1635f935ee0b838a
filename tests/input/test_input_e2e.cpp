/* The input plugin end to end: the real launcher runs a copy of the demo game
 * with the test module action_logger, which logs every action the input
 * plugin fires; xdotool presses real keys (and a mouse button) in its window
 * under Xvfb, and the log shows what they became, with bindings and a bad
 * value from the settings' input section. */
#include <gmock/gmock.h>
#include <signal.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "launched_game.h"

namespace fs = std::filesystem;
using tarrow_test::monotonic_seconds;
using tarrow_test::sleep_ms;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

namespace {

/* What action_logger logged, in order: "input.up", "input.mouse_press_at 1 0.00 0.00". */
std::vector<std::string> fired(const std::string& log)
{
    const std::string mark = "[progress] localhost/action_logger: fired ";
    std::vector<std::string> out;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(mark, 0) == 0) {
            out.push_back(line.substr(mark.size()));
        }
    }
    return out;
}

/* Cancel is rebound to Q alone (so Escape and Backspace give nothing), up
 * names a key that does not exist (so it keeps Up and W), and held
 * directions repeat after 0.2 s every 0.1 s. */
const char* const k_settings = "plugins:\n"
                               "  - render_module\n"
                               "  - input_module\n"
                               "  - menu_module\n"
                               "  - action_logger\n"
                               "plugin_directory: " TARROW_LOGGER_DIR "\n"
                               "input:\n"
                               "  cancel: [Q]\n"
                               "  up: [Up, Nope]\n"
                               "  repeat_delay: 0.2\n"
                               "  repeat_interval: 0.1\n";

class InputEndToEnd : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(getenv("DISPLAY"), nullptr) << "no X display: run under scripts/with-xvfb";
        dir = tarrow_test::copy_game(TARROW_GAME_DIR);
        ASSERT_FALSE(dir.empty());
        ASSERT_TRUE(fs::exists(dir / "ttf" / "DejaVuSans.ttf")) << "build the demo_assets target";
        std::ofstream(dir / "cfg" / "settings.yml") << k_settings;
    }

    void TearDown() override { tarrow_test::end_launched_game(&pid, dir); }

    /* Starts the launcher in the copy (output to launcher.log), waits for its
     * window and gives it the keyboard focus. */
    void launch()
    {
        /* Leaks of the whole run are the demo's end-to-end test to find (it keeps Mesa loaded for that). */
        pid = tarrow_test::start_launcher(TARROW_LAUNCHER, dir, [] { setenv("ASAN_OPTIONS", "detect_leaks=0", 1); });
        ASSERT_GE(pid, 0);
        window = tarrow_test::find_tarrow_window();
        ASSERT_NE(window, 0u) << "no Tarrow window; launcher log:\n" << log();
        /* The menu is loaded after the plugins start: once it says so, every listener is in place. */
        ASSERT_TRUE(wait_for_log("Loading menu from file", 30.0)) << log();
        xdotool("windowfocus --sync " + std::to_string(window));
    }

    void xdotool(const std::string& arguments)
    {
        const std::string command = "xdotool " + arguments;
        ASSERT_EQ(system(command.c_str()), 0) << command;
    }

    bool wait_for_log(const std::string& text, double seconds)
    {
        const double deadline = monotonic_seconds() + seconds;
        while (log().find(text) == std::string::npos) {
            if (monotonic_seconds() > deadline) {
                return false;
            }
            sleep_ms(20);
        }
        return true;
    }

    /* The actions logged once there are at least count, or all of them when the time runs out. */
    std::vector<std::string> wait_for_fired(size_t count, double seconds)
    {
        const double deadline = monotonic_seconds() + seconds;
        std::vector<std::string> seen = fired(log());
        while (seen.size() < count && monotonic_seconds() < deadline) {
            sleep_ms(20);
            seen = fired(log());
        }
        return seen;
    }

    std::string log() { return tarrow_test::read_file(dir / "launcher.log"); }

    unsigned long window = 0;
    pid_t pid = -1;
    fs::path dir;
};

TEST_F(InputEndToEnd, RealKeysFireTheirActionsWithTheSettingsBindings)
{
    launch();
    EXPECT_THAT(log(), HasSubstr("[warning] localhost/input: Ignored setting \"input.up\": \"Nope\" is not a key name\n"));

    /* Each key alone, with a pause so that none is held long enough to repeat. */
    for (const char* key : {"Up", "w", "Down", "s", "Left", "a", "Right", "d", "Return", "KP_Enter", "space", "q",
                            "Escape", "BackSpace", "Tab"}) {
        xdotool(std::string("key --delay 0 ") + key);
        sleep_ms(30);
    }
    xdotool("mousemove --window " + std::to_string(window) + " 600 150 click 3");
    const std::vector<std::string> taps = wait_for_fired(13, 20.0);
    EXPECT_THAT(taps, ElementsAre("input.up", "input.up", "input.down", "input.down", "input.left", "input.left",
                                  "input.right", "input.right", "input.action", "input.action", "input.action",
                                  "input.cancel", "input.mouse_press_at 1 0.50 0.50"))
        << log();

    /* Held for a second: the press, then repeats from 0.2 s on every 0.1 s
     * (X's own auto-repeat reaches no event: the renderer drops it). */
    xdotool("keydown Down");
    sleep_ms(1000);
    xdotool("keyup Down");
    sleep_ms(200);
    const std::vector<std::string> all = fired(log());
    ASSERT_GE(all.size(), taps.size());
    const std::vector<std::string> held(all.begin() + static_cast<long>(taps.size()), all.end());
    EXPECT_GE(held.size(), 3u) << "a press and at least two repeats\n" << log();
    EXPECT_LE(held.size(), 12u) << "no more than the press and one repeat per 0.1 s\n" << log();
    for (const std::string& action : held) {
        EXPECT_EQ(action, "input.down");
    }

    /* Nothing more once the key is up. */
    sleep_ms(400);
    EXPECT_EQ(fired(log()).size(), all.size()) << log();

    kill(pid, SIGTERM);
    EXPECT_EQ(tarrow_test::child_exit_status(&pid, 60.0), 0) << log();
    EXPECT_THAT(log(), Not(HasSubstr("[error]")));
    EXPECT_THAT(log(), Not(HasSubstr("runtime error")));
}

}
