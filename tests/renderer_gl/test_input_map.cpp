// GL-free tests of the input conversions: cursor pixels to window space
// and scroll offsets to whole steps.
#include <gtest/gtest.h>

#include <math.h>

#include "input_map.h"

namespace {

// xpos and ypos are pixels counted from the top left corner; x and y are the expected window
// space, where y points up.
struct cursor_case {
    double xpos, ypos, x, y;
};

TEST(InputMap, CursorPixelsToWindowSpace)
{
    // With 800 x 600, x is 2 * xpos / 800 - 1 and y is 1 - 2 * ypos / 600, so (200, 450) gives
    // -0.5 and 1 - 1.5 = -0.5. The last case lies outside the window and is not clamped: 660 gives
    // 1 - 2.2 = -1.2.
    const cursor_case cases[] = {
        {0, 0, -1.0, 1.0}, {400, 300, 0.0, 0.0}, {800, 600, 1.0, -1.0}, {200, 450, -0.5, -0.5}, {-8, 660, -1.02, -1.2},
    };
    for (const cursor_case& c : cases) {
        // 99 matches no expected value, so an output left unwritten fails.
        double x = 99;
        double y = 99;
        input_cursor_to_window_space(c.xpos, c.ypos, 800, 600, &x, &y);
        EXPECT_DOUBLE_EQ(x, c.x) << c.xpos;
        EXPECT_DOUBLE_EQ(y, c.y) << c.ypos;
    }
}

struct view_case {
    const char* what;
    uint32_t fb_width, fb_height, screen_width, screen_height;
    window_scale_mode scale;
    double xpos, ypos, x, y;
};

// The cursor comes in screen coordinates; window space is the view's.
TEST(InputMap, CursorMapsOntoTheViewOfAResizedWindow)
{
    // A 4:3 view in 1000 x 500 is 667 wide and starts at 166, so xpos 0 gives 2 * (0 - 166) / 667
    // - 1. In the last case the cursor scales to pixel (1200, 300) and the view is 1600 wide from
    // 400: x = 0, y = 1 - 600 / 1200 = 0.5.
    const view_case cases[] = {
        {"stretched wider: the centre", 1000, 500, 1000, 500, WINDOW_SCALE_STRETCH, 500, 250, 0.0, 0.0},
        {"stretched wider: a corner", 1000, 500, 1000, 500, WINDOW_SCALE_STRETCH, 1000, 0, 1.0, 1.0},
        {"aspect, bars beside: the view's left edge", 1000, 500, 1000, 500, WINDOW_SCALE_ASPECT, 166, 250, -1.0, 0.0},
        {"aspect, bars beside: on the left bar", 1000, 500, 1000, 500, WINDOW_SCALE_ASPECT, 0, 500, -1.0 - 332.0 / 667.0,
         -1.0},
        {"aspect, bars above and below: the view's top", 800, 1000, 800, 1000, WINDOW_SCALE_ASPECT, 400, 200, 0.0, 1.0},
        {"HiDPI: twice the pixels of the screen units", 1600, 1200, 800, 600, WINDOW_SCALE_STRETCH, 200, 450, -0.5,
         -0.5},
        {"HiDPI and aspect", 2400, 1200, 1200, 600, WINDOW_SCALE_ASPECT, 600, 150, 0.0, 0.5},
    };
    for (const view_case& c : cases) {
        window_state state{};
        state.aspect_width = 800;
        state.aspect_height = 600;
        state.scale = c.scale;
        ASSERT_TRUE(window_state_resize(&state, c.fb_width, c.fb_height, c.screen_width, c.screen_height));
        double x = 99;
        double y = 99;
        input_cursor_to_view(c.xpos, c.ypos, &state, &x, &y);
        EXPECT_NEAR(x, c.x, 1e-12) << c.what;
        EXPECT_NEAR(y, c.y, 1e-12) << c.what;
    }
}

// A plain window's view gives the very bits the unscaled formula does.
TEST(InputMap, AWholeWindowViewMatchesThePlainMappingExactly)
{
    window_state state{};
    state.aspect_width = 800;
    state.aspect_height = 600;
    ASSERT_TRUE(window_state_resize(&state, 800, 600, 800, 600));
    // Several positions have no exact binary form, so a different order of operations could round
    // differently; EXPECT_EQ allows no tolerance for that.
    for (double pos : {0.0, 0.3, 1.0 / 3.0, 399.7, 799.99, -12.25}) {
        double x = 0, y = 0;
        input_cursor_to_view(pos, pos, &state, &x, &y);
        EXPECT_EQ(x, (pos + pos) / 800 - 1.0) << pos;
        EXPECT_EQ(y, 1.0 - (pos + pos) / 600) << pos;
    }
}

struct scroll_case {
    double offset;
    uint32_t amount;
};

TEST(InputMap, ScrollTruncatesTowardZero)
{
    // The amount is a signed 32-bit step count held in a uint32_t: -1.7 becomes -1, stored as
    // 0xFFFFFFFF. Values past the signed range stop at its ends, and NaN counts as no scroll.
    const scroll_case cases[] = {
        {0.5, 0},         {1.0, 1},           {-1.0, 0xFFFFFFFFu},   {-1.7, 0xFFFFFFFFu}, {2.9, 2},
        {-0.5, 0},        {1e12, 0x7FFFFFFFu}, {-1e12, 0x80000000u}, {NAN, 0},            {INFINITY, 0x7FFFFFFFu},
    };
    for (const scroll_case& c : cases) {
        EXPECT_EQ(input_scroll_amount(c.offset), c.amount) << c.offset;
    }
}

}
