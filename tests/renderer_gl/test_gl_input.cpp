// render_module's window input: pointer positions, clicks, the scroll wheel
// and keys that xdotool sends to its window arrive as the renderer's events;
// a close request fires after every frame; a second game cannot take the
// window.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture_stderr.h"
#include "gl_harness.h"
#include "tarrow/yaml.h"
#include "x11_helper.h"

namespace {

using tarrow_test::capture_stderr;
using tarrow_test::k_font_path;
using tarrow_test::recorded_event;
using tarrow_test::renderer_session;
using tarrow_test::run;
using tarrow_test::x11_find_window;
using tarrow_test::x11_key_watch;
using tarrow_test::x11_request_close;
using tarrow_test::x11_window;
using testing::HasSubstr;

class GlInput : public testing::Test {
protected:
    renderer_session session;
    x11_window window{};

    // GLFW reports a position only when it differs from the last one it
    // saw, so the window opens with the pointer outside it.
    void SetUp() override
    {
        leave();
        ASSERT_TRUE(session.load());
        session.frame(2);
        window = x11_find_window("Tarrow");
        ASSERT_NE(window.id, 0u);
        session.record_events();
        point_at(700, 500);
    }
    // Puts the pointer outside the window (the screen is larger).
    void leave() { ASSERT_TRUE(run("xdotool mousemove 1000 760")); }
    // Puts the pointer at pixel (x, y) of the client area (y down).
    void move_to(int x, int y)
    {
        ASSERT_TRUE(run("xdotool mousemove " + std::to_string(window.root_x + x) + " " +
                        std::to_string(window.root_y + y)));
    }
    // Moves the pointer and waits for the renderer to report it, then
    // forgets what was recorded.
    void point_at(int x, int y)
    {
        move_to(x, y);
        const double wx = (x + x) / 800.0 - 1.0;
        const double wy = 1.0 - (y + y) / 600.0;
        ASSERT_TRUE(session.frames_until([&] {
            for (const recorded_event& e : session.events_named("renderer_gl.mouse_move")) {
                if (e.values == std::vector<double>{wx, wy}) {
                    return true;
                }
            }
            return false;
        }));
        session.frame(2);
        session.clear_events();
    }
    bool seen(const char* name, size_t count = 1)
    {
        return session.frames_until([&] { return session.events_named(name).size() >= count; });
    }
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (const recorded_event& e : session.all_events()) {
            out.push_back(e.name);
        }
        return out;
    }
};

struct move_case {
    int x, y;
    bool enter; // comes in from outside the window
    double wx, wy;
};

// GLFW takes a motion to exactly (0, 0) inside the window for its own
// pointer warp and drops it; entering the window there is reported.
TEST_F(GlInput, PointerPositionsArriveInWindowSpace)
{
    const move_case cases[] = {
        {400, 300, false, 0.0, 0.0},   {0, 0, true, -1.0, 1.0},
        {200, 450, false, -0.5, -0.5}, {799, 599, false, 0.9975, 1.0 - 1198.0 / 600.0},
        {400, 300, true, 0.0, 0.0},
    };
    for (const move_case& c : cases) {
        if (c.enter) {
            leave();
        }
        session.clear_events();
        move_to(c.x, c.y);
        ASSERT_TRUE(seen("renderer_gl.mouse_move")) << c.x << ", " << c.y;
        const recorded_event e = session.events_named("renderer_gl.mouse_move").back();
        ASSERT_EQ(e.values.size(), 2u);
        EXPECT_DOUBLE_EQ(e.values[0], c.wx) << c.x;
        EXPECT_DOUBLE_EQ(e.values[1], c.wy) << c.y;
    }
}

struct click_case {
    int x_button;
    uint32_t glfw_button;
};

TEST_F(GlInput, ClicksPressThenRelease)
{
    point_at(400, 300);
    const click_case cases[] = {{1, 0}, {3, 1}, {2, 2}};
    for (const click_case& c : cases) {
        session.clear_events();
        ASSERT_TRUE(run("xdotool click " + std::to_string(c.x_button)));
        ASSERT_TRUE(seen("renderer_gl.mouse_button_release"));
        EXPECT_THAT(names(), testing::ElementsAre("renderer_gl.mouse_button_press", "renderer_gl.mouse_button_release"));
        for (const recorded_event& e : session.all_events()) {
            EXPECT_EQ(e.values, std::vector<double>{double(c.glfw_button)}) << e.name;
        }
    }
}

struct scroll_case {
    int x_button;
    uint32_t x, y;
};

TEST_F(GlInput, ScrollWheelGivesWholeSteps)
{
    point_at(400, 300);
    const scroll_case cases[] = {{4, 0, 1}, {5, 0, 0xFFFFFFFFu}, {6, 1, 0}, {7, 0xFFFFFFFFu, 0}};
    for (const scroll_case& c : cases) {
        session.clear_events();
        ASSERT_TRUE(run("xdotool click " + std::to_string(c.x_button)));
        ASSERT_TRUE(seen("renderer_gl.mouse_scroll")) << c.x_button;
        session.frame(3);
        EXPECT_THAT(names(), testing::ElementsAre("renderer_gl.mouse_scroll")) << c.x_button;
        EXPECT_EQ(session.all_events()[0].values, (std::vector<double>{double(c.x), double(c.y)}));
    }
}

TEST_F(GlInput, KeysPressAndReleaseWithoutRepeats)
{
    point_at(400, 300); // no window manager: the key focus follows the pointer
    ASSERT_TRUE(run("xdotool key a"));
    ASSERT_TRUE(seen("renderer_gl.key_release"));
    EXPECT_THAT(names(), testing::ElementsAre("renderer_gl.key_press", "renderer_gl.key_release"));
    EXPECT_EQ(session.all_events()[0].values, std::vector<double>{65}); // GLFW_KEY_A
    EXPECT_EQ(session.all_events()[1].values, std::vector<double>{65});

    // Held down, the server repeats the key; the renderer reports it once.
    session.clear_events();
    x11_key_watch watch(window.id);
    ASSERT_TRUE(run("xdotool keydown b"));
    const bool repeated = session.frames_until([&] { return watch.presses() >= 4; }, 2000);
    ASSERT_TRUE(run("xdotool keyup b"));
    ASSERT_TRUE(repeated) << "the X server sent " << watch.presses() << " presses";
    ASSERT_TRUE(seen("renderer_gl.key_release"));
    session.frame(3);
    EXPECT_THAT(names(), testing::ElementsAre("renderer_gl.key_press", "renderer_gl.key_release"));
    EXPECT_EQ(session.all_events()[0].values, std::vector<double>{66}); // GLFW_KEY_B
}

TEST_F(GlInput, CloseRequestFiresAfterEveryFrame)
{
    session.frame(3);
    EXPECT_TRUE(session.events_named("renderer_gl.close_window").empty());
    ASSERT_TRUE(x11_request_close(window.id));
    ASSERT_TRUE(seen("renderer_gl.close_window"));
    const size_t before = session.events_named("renderer_gl.close_window").size();
    session.frame(5);
    EXPECT_EQ(session.events_named("renderer_gl.close_window").size(), before + 5);
    EXPECT_NE(x11_find_window("Tarrow").id, 0u); // the window stays open
    EXPECT_TRUE(session.events_named("renderer_gl.close_window")[0].values.empty());
}

TEST_F(GlInput, SecondGameCannotTakeTheWindow)
{
    game* other = game_create("second", 2);
    ASSERT_NE(other, nullptr);
    ptree* settings = yaml_load("settings.yml");
    const std::string log =
        capture_stderr([&] { EXPECT_FALSE(load_plugins_from_yaml(other, yaml_get_node(settings, "plugins"))); });
    yaml_destroy(settings);
    EXPECT_THAT(log, HasSubstr("The renderer is already running for another game"));
    game_destroy(other);
    // Its record went with it; the first game's record stays filed.
    EXPECT_EQ(session.text_group(k_font_path, 9), 1u);

    // The first game's window still reports to the first game.
    session.clear_events();
    move_to(400, 300);
    ASSERT_TRUE(seen("renderer_gl.mouse_move"));
    EXPECT_EQ(session.events_named("renderer_gl.mouse_move").back().values, (std::vector<double>{0.0, 0.0}));
}

}
