// render_module's 2D shapes on real frames: a box outline over the clear
// colour, hidden, shown and destroyed; lines that need an open collection;
// overlapping collections drawn in list order.
#include <gtest/gtest.h>

#include <vector>

#include "frame_checks.h"
#include "gl_harness.h"
#include "test_scene.h"

namespace {

using tarrow_test::find_extent;
using tarrow_test::is;
using tarrow_test::is_clear;
using tarrow_test::is_white;
using tarrow_test::pixel_at;
using tarrow_test::pixel_box;
using tarrow_test::pixel_is;
using tarrow_test::pixel_rect;
using tarrow_test::pixel_x;
using tarrow_test::pixel_y;
using tarrow_test::renderer_session;
using tarrow_test::rgba;

TEST(GlShapes, BoxOutlineOverTheClearColour)
{
    renderer_session session;
    ASSERT_TRUE(session.load());
    const pixel_rect r = {200, 150, 599, 449};
    const uint32_t id = pixel_box(session, r);
    EXPECT_EQ(id, 1u);
    std::vector<rgba> frame = session.frame();

    const int edges[][2] = {{200, 300}, {599, 300}, {400, 150}, {400, 449}, {250, 150}, {200, 400}, {599, 170}};
    for (const auto& e : edges) {
        EXPECT_TRUE(pixel_is(frame, e[0], e[1], is_white, "white"));
    }
    const int clear[][2] = {{400, 300}, {202, 300}, {597, 300}, {400, 152}, {400, 447}, {198, 300}, {601, 300},
                            {400, 148}, {400, 451}, {0, 0},     {799, 599}, {5, 590}};
    for (const auto& c : clear) {
        EXPECT_TRUE(pixel_is(frame, c[0], c[1], is_clear, "the clear colour"));
    }
    EXPECT_EQ(find_extent(frame, {201, 151, 598, 448}, is_white).count, 0); // nothing inside

    // Hidden: gone; shown again: back, unchanged.
    session.by_id("renderer_gl.shapes_2d_hide", id);
    frame = session.frame();
    EXPECT_TRUE(pixel_is(frame, 200, 300, is_clear, "the clear colour (hidden)"));
    session.by_id("renderer_gl.shapes_2d_show", id);
    frame = session.frame();
    EXPECT_TRUE(pixel_is(frame, 200, 300, is_white, "white (shown again)"));
    EXPECT_TRUE(pixel_is(frame, 400, 449, is_white, "white (shown again)"));

    session.by_id("renderer_gl.shapes_2d_destroy", id);
    session.by_id("renderer_gl.shapes_2d_destroy", id); // gone already: nothing
    session.by_id("renderer_gl.shapes_2d_show", 77);
    frame = session.frame();
    EXPECT_TRUE(pixel_is(frame, 200, 300, is_clear, "the clear colour (destroyed)"));
    EXPECT_EQ(pixel_box(session, r), 2u);
}

TEST(GlShapes, LinesNeedAnOpenCollectionAndKeepTheirColour)
{
    renderer_session session;
    ASSERT_TRUE(session.load());
    float x1 = pixel_x(100);
    float y = pixel_y(100);
    float x2 = pixel_x(700);
    uint32_t red = 0xFF0000FFu;
    session.call("renderer_gl.line_2d", {&x1, &y, &x2, &y, &red}); // nothing open: dropped
    EXPECT_EQ(session.call("renderer_gl.shapes_2d_end"), 0u);
    session.call("renderer_gl.shapes_2d_begin");
    session.call("renderer_gl.shapes_2d_begin"); // joins the open one
    session.call("renderer_gl.line_2d", {&x1, &y, &x2, &y, &red});
    EXPECT_EQ(session.call("renderer_gl.shapes_2d_end"), 1u);
    EXPECT_EQ(session.call("renderer_gl.shapes_2d_end"), 0u);
    const std::vector<rgba> frame = session.frame();
    EXPECT_TRUE(is(pixel_at(frame, 400, 100), 255, 0, 0));
    EXPECT_TRUE(is_clear(pixel_at(frame, 400, 102)));
}

TEST(GlShapes, OverlappingCollectionsDrawInListOrder)
{
    renderer_session session;
    ASSERT_TRUE(session.load());
    // Every collection is one line along row 100; the last drawn shows.
    auto line = [&session](uint32_t colour) {
        float x1 = pixel_x(100);
        float y = pixel_y(100);
        float x2 = pixel_x(700);
        session.call("renderer_gl.shapes_2d_begin");
        session.call("renderer_gl.line_2d", {&x1, &y, &x2, &y, &colour});
        return session.call("renderer_gl.shapes_2d_end");
    };
    auto shown = [&session]() { return pixel_at(session.frame(), 400, 100); };
    const uint32_t red = line(0xFF0000FFu);
    const uint32_t green = line(0x00FF00FFu);
    const uint32_t blue = line(0x0000FFFFu);
    EXPECT_TRUE(is(shown(), 0, 0, 255));

    session.by_id("renderer_gl.shapes_2d_hide", blue);
    EXPECT_TRUE(is(shown(), 0, 255, 0));
    session.by_id("renderer_gl.shapes_2d_show", blue);
    EXPECT_TRUE(is(shown(), 0, 0, 255));

    // Destroying the first moves the last into its place: blue, then green.
    session.by_id("renderer_gl.shapes_2d_destroy", red);
    EXPECT_TRUE(is(shown(), 0, 255, 0));
    session.by_id("renderer_gl.shapes_2d_hide", green);
    EXPECT_TRUE(is(shown(), 0, 0, 255));
    // A collection made after the first frames is drawn after the others.
    line(0xFFFFFFFFu);
    EXPECT_TRUE(is(shown(), 255, 255, 255));
    session.by_id("renderer_gl.shapes_2d_show", green);
    EXPECT_TRUE(is(shown(), 255, 255, 255));
}

}
