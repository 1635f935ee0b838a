// GL-free tests of the window's sizes: where window space lies in a resized
// framebuffer, stretched or with the aspect kept, and what a minimised
// window leaves as it was.
#include <gtest/gtest.h>

#include "window_size.h"

namespace {

struct fit_case {
    uint32_t fb_width, fb_height;
    window_scale_mode scale;
    window_view view;
};

TEST(WindowSize, TheViewStretchesOrKeepsTheAspectCentred)
{
    const fit_case cases[] = {
        {800, 600, WINDOW_SCALE_STRETCH, {0, 0, 800, 600}},
        {1000, 500, WINDOW_SCALE_STRETCH, {0, 0, 1000, 500}},
        {800, 600, WINDOW_SCALE_ASPECT, {0, 0, 800, 600}},
        {1600, 1200, WINDOW_SCALE_ASPECT, {0, 0, 1600, 1200}},
        // Too wide: bars left and right, 500 * 4 / 3 = 666.67 rounds to 667.
        {1000, 500, WINDOW_SCALE_ASPECT, {166, 0, 667, 500}},
        // Too tall: bars below and above.
        {800, 1000, WINDOW_SCALE_ASPECT, {0, 200, 800, 600}},
        // An odd leftover puts the extra pixel right or on top.
        {801, 450, WINDOW_SCALE_ASPECT, {100, 0, 600, 450}},
        {600, 451, WINDOW_SCALE_ASPECT, {0, 0, 600, 450}},
        // Extremes: the view is never empty while the framebuffer is not.
        {1, 16384, WINDOW_SCALE_ASPECT, {0, 8191, 1, 1}},
        {16384, 1, WINDOW_SCALE_ASPECT, {8191, 0, 1, 1}},
        {0, 600, WINDOW_SCALE_ASPECT, {0, 0, 0, 0}},
        {800, 0, WINDOW_SCALE_STRETCH, {0, 0, 0, 0}},
    };
    for (const fit_case& c : cases) {
        const window_view v = window_view_fit(c.fb_width, c.fb_height, 800, 600, c.scale);
        EXPECT_EQ(v.x, c.view.x) << c.fb_width << "x" << c.fb_height;
        EXPECT_EQ(v.y, c.view.y) << c.fb_width << "x" << c.fb_height;
        EXPECT_EQ(v.width, c.view.width) << c.fb_width << "x" << c.fb_height;
        EXPECT_EQ(v.height, c.view.height) << c.fb_width << "x" << c.fb_height;
    }
    // No aspect to keep: nothing to draw into.
    EXPECT_EQ(window_view_fit(800, 600, 0, 600, WINDOW_SCALE_ASPECT).width, 0u);
}

TEST(WindowSize, AResizeSetsTheSizesAndTheViewAMinimisedWindowNothing)
{
    window_state state{};
    state.aspect_width = 800;
    state.aspect_height = 600;
    state.scale = WINDOW_SCALE_ASPECT;
    ASSERT_TRUE(window_state_resize(&state, 2000, 1200, 1000, 600));
    EXPECT_EQ(state.width, 2000u);
    EXPECT_EQ(state.height, 1200u);
    EXPECT_EQ(state.screen_width, 1000u);
    EXPECT_EQ(state.screen_height, 600u);
    EXPECT_EQ(state.view.x, 200);
    EXPECT_EQ(state.view.width, 1600u);
    EXPECT_EQ(state.view.height, 1200u);
    EXPECT_FALSE(window_view_covers(&state));

    const window_state before = state;
    EXPECT_FALSE(window_state_resize(&state, 0, 0, 1000, 600));
    EXPECT_FALSE(window_state_resize(&state, 2000, 1200, 0, 0));
    EXPECT_EQ(state.width, before.width);
    EXPECT_EQ(state.view.width, before.view.width);
    EXPECT_EQ(state.screen_width, before.screen_width);

    state.scale = WINDOW_SCALE_STRETCH;
    ASSERT_TRUE(window_state_resize(&state, 1000, 500, 1000, 500));
    EXPECT_TRUE(window_view_covers(&state));
    EXPECT_EQ(state.view.width, 1000u);
    EXPECT_EQ(state.view.height, 500u);
}

// What text lays out by is the view; the services report the framebuffer.
TEST(WindowSize, TextLaysOutByTheViewTheServicesReportTheFramebuffer)
{
    const window_state saved = g_window;
    g_window.aspect_width = 800;
    g_window.aspect_height = 600;
    g_window.scale = WINDOW_SCALE_ASPECT;
    ASSERT_TRUE(window_state_resize(&g_window, 1000, 500, 1000, 500));
    EXPECT_EQ(window_width(), 667u);
    EXPECT_EQ(window_height(), 500u);
    EXPECT_EQ(window_pixel_width(), 1000u);
    EXPECT_EQ(window_pixel_height(), 500u);
    g_window = saved;
}

}
