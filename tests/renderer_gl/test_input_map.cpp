// GL-free tests of the input conversions: cursor pixels to window space
// and scroll offsets to whole steps.
#include <gtest/gtest.h>

#include <math.h>

#include "input_map.h"

namespace {

struct cursor_case {
    double xpos, ypos, x, y;
};

TEST(InputMap, CursorPixelsToWindowSpace)
{
    const cursor_case cases[] = {
        {0, 0, -1.0, 1.0}, {400, 300, 0.0, 0.0}, {800, 600, 1.0, -1.0}, {200, 450, -0.5, -0.5}, {-8, 660, -1.02, -1.2},
    };
    for (const cursor_case& c : cases) {
        double x = 99;
        double y = 99;
        input_cursor_to_window_space(c.xpos, c.ypos, 800, 600, &x, &y);
        EXPECT_DOUBLE_EQ(x, c.x) << c.xpos;
        EXPECT_DOUBLE_EQ(y, c.y) << c.ypos;
    }
}

struct scroll_case {
    double offset;
    uint32_t amount;
};

TEST(InputMap, ScrollTruncatesTowardZero)
{
    const scroll_case cases[] = {
        {0.5, 0},         {1.0, 1},           {-1.0, 0xFFFFFFFFu},   {-1.7, 0xFFFFFFFFu}, {2.9, 2},
        {-0.5, 0},        {1e12, 0x7FFFFFFFu}, {-1e12, 0x80000000u}, {NAN, 0},            {INFINITY, 0x7FFFFFFFu},
    };
    for (const scroll_case& c : cases) {
        EXPECT_EQ(input_scroll_amount(c.offset), c.amount) << c.offset;
    }
}

}
