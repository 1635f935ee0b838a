/* The counter example as a plugin author ships it: built against the
 * installed engine alone (the SdkExample build tests), its game folder run
 * by the installed launcher with no LD_LIBRARY_PATH, under a private Xvfb.
 * A click on "Add one" calls the plugin's service through the menu: the log
 * shows the new count and the listening plugin hearing "counter.changed",
 * and the caption drawn through the renderer's services changes on screen. */
#include <fcntl.h>
#include <gmock/gmock.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "scratch_dir.h"
#include "x11_helper.h"

/* Last: Xlib's macros (None, Bool, Status) would break the headers above. */
#include <X11/Xlib.h>

namespace fs = std::filesystem;
using tarrow_test::monotonic_seconds;
using tarrow_test::sleep_ms;
using testing::HasSubstr;
using testing::Not;

namespace {

const int k_width = 800;
const int k_height = 600;

/* Pixel rectangles of the example's menu (cfg/menu.yml) and caption
 * (counter.c draws it centred at y = 0.75, above the renderer's start
 * picture, which reaches up to about y = 0.5). */
struct area {
    int left, top, right, bottom;
};
const area k_caption = {200, 30, 600, 130};
const int k_add_one_x = 400, k_add_one_y = 300; /* the button at (0, 0) */
const int k_quit_x = 400, k_quit_y = 420;       /* the button at (0, -0.4) */

using pixels = std::vector<tarrow_test::rgba>;

const tarrow_test::rgba& pixel_at(const pixels& p, int x, int y)
{
    return p[static_cast<size_t>(k_height - 1 - y) * k_width + x]; /* rows come bottom up */
}

/* Pixels of the area bright enough to be text on the dark clear colour. */
int bright_in(const pixels& p, const area& a)
{
    int bright = 0;
    for (int y = a.top; y < a.bottom; ++y) {
        for (int x = a.left; x < a.right; ++x) {
            const tarrow_test::rgba& c = pixel_at(p, x, y);
            bright += c.r + c.g + c.b >= 450 ? 1 : 0;
        }
    }
    return bright;
}

int differing_in(const pixels& a, const pixels& b, const area& r)
{
    int differing = 0;
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x) {
            differing += pixel_at(a, x, y) == pixel_at(b, x, y) ? 0 : 1;
        }
    }
    return differing;
}

int ignore_x_error(Display*, XErrorEvent*) { return 0; } /* e.g. reading a window not mapped yet */

class CounterExample : public testing::Test {
protected:
    void SetUp() override
    {
        XSetErrorHandler(ignore_x_error);
        ASSERT_TRUE(fs::exists(fs::path(TARROW_SDK_PREFIX) / "lib/tarrow/counter.so"))
            << "the SdkExample.BuildWithCMake test installs the example first";
        fs::copy(TARROW_COUNTER_GAME, game_.path(), fs::copy_options::recursive);
        ASSERT_FALSE(fs::exists(fs::path(game_.path()) / "fx")) << "the shaders must come from the installed engine";
    }

    void TearDown() override
    {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

    /* Starts <prefix>/bin/launcher in the game folder, output to a log. */
    void start()
    {
        const std::string launcher = std::string(TARROW_SDK_PREFIX) + "/bin/launcher";
        pid_ = fork();
        ASSERT_GE(pid_, 0);
        if (pid_ == 0) {
            const int log = open(log_path().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (log < 0 || chdir(game_.path().c_str()) != 0) {
                _exit(127);
            }
            dup2(log, STDOUT_FILENO);
            dup2(log, STDERR_FILENO);
            unsetenv("LD_LIBRARY_PATH"); /* the launcher finds its libraries and modules by itself */
            execl(launcher.c_str(), launcher.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        const double deadline = monotonic_seconds() + 60.0;
        while (window_ == 0 && monotonic_seconds() < deadline && running()) {
            window_ = tarrow_test::x11_find_window("Tarrow").id;
            sleep_ms(50);
        }
        ASSERT_NE(window_, 0u) << "no Tarrow window; log:\n" << log();
    }

    bool running() { return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0; }

    pixels grab() { return tarrow_test::x11_window_pixels(window_, k_width, k_height); }

    /* Frames until check(frame) holds, up to the time given; the last frame read. */
    template <typename Check>
    pixels wait_for(Check check, double seconds)
    {
        const double deadline = monotonic_seconds() + seconds;
        pixels frame;
        do {
            frame = grab();
            if (frame.size() == static_cast<size_t>(k_width) * k_height && check(frame)) {
                break;
            }
            sleep_ms(20);
        } while (monotonic_seconds() < deadline);
        return frame;
    }

    /* The log once it holds the text, up to the time given. */
    std::string wait_for_log(const std::string& text, double seconds)
    {
        const double deadline = monotonic_seconds() + seconds;
        std::string now = log();
        while (now.find(text) == std::string::npos && monotonic_seconds() < deadline) {
            sleep_ms(20);
            now = log();
        }
        return now;
    }

    void click(int x, int y)
    {
        const std::string command = "xdotool mousemove --window " + std::to_string(window_) + " " +
                                    std::to_string(x) + " " + std::to_string(y) + " click 1";
        ASSERT_EQ(system(command.c_str()), 0) << command;
    }

    fs::path log_path() const { return fs::path(game_.path()) / "launcher.log"; }

    std::string log() const
    {
        std::ifstream in(log_path());
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    tarrow_test::ScratchDir game_;
    pid_t pid_ = -1;
    unsigned long window_ = 0;
};

TEST_F(CounterExample, EachClickCountsFiresTheEventAndRedrawsTheCaption)
{
    start();
    const auto caption_drawn = [](const pixels& f) { return bright_in(f, k_caption) >= 40; };
    pixels before = wait_for(caption_drawn, 30.0);
    ASSERT_TRUE(caption_drawn(before)) << "no caption; log:\n" << log();
    EXPECT_THAT(log(), HasSubstr("[progress] localhost/counter: Started against Tarrow " TARROW_VERSION_TEXT "\n"));

    for (int count = 1; count <= 2; ++count) {
        click(k_add_one_x, k_add_one_y);
        const std::string number = std::to_string(count);
        const std::string text = wait_for_log("counter_log: Heard counter.changed: " + number + "\n", 10.0);
        EXPECT_THAT(text, HasSubstr("[progress] localhost/counter: Count is now " + number + "\n"));
        EXPECT_THAT(text, HasSubstr("[progress] localhost/counter_log: Heard counter.changed: " + number + "\n"));
        const auto redrawn = [&](const pixels& f) {
            return caption_drawn(f) && differing_in(f, before, k_caption) >= 20;
        };
        const pixels after = wait_for(redrawn, 10.0);
        EXPECT_TRUE(redrawn(after)) << "count " << count << ": " << differing_in(after, before, k_caption)
                                    << " pixels of the caption changed, " << bright_in(after, k_caption)
                                    << " bright";
        before = after;
    }
    EXPECT_THAT(log(), Not(HasSubstr("Count is now 3")));

    click(k_quit_x, k_quit_y);
    EXPECT_EQ(tarrow_test::child_exit_status(&pid_, 60.0), 0) << log();
    const std::string text = log();
    EXPECT_THAT(text, Not(HasSubstr("[error]")));
    EXPECT_THAT(text, Not(HasSubstr("[fatal]")));
    const size_t counter_stopped = text.find("localhost/quenby: Stopped plugin \"counter\"\n");
    const size_t renderer_stopped = text.find("localhost/quenby: Stopped plugin \"render_module\"\n");
    EXPECT_NE(counter_stopped, std::string::npos) << text;
    EXPECT_LT(counter_stopped, renderer_stopped) << "the counter gives its caption back before the renderer stops";
}

}
