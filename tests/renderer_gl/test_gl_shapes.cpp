// render_module's 2D shapes on real frames: a box outline over the clear
// colour, hidden, shown and destroyed; lines that need an open collection;
// overlapping collections drawn in list order; filled and rounded boxes,
// their blending and order, lines that cover whole pixels, and hostile values.
#include <GL/gl.h> /* glViewport, to draw into part of the window */
#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <utility>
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

namespace {

using tarrow_test::edge_x;
using tarrow_test::edge_y;
using tarrow_test::extent;

// Values a menu file may hand over.
const float nan = std::numeric_limits<float>::quiet_NaN();
const float inf = std::numeric_limits<float>::infinity();
const float big = std::numeric_limits<float>::max();

// A collection of one filled box of columns x0..x1 and rows y0..y1; its id.
uint32_t fill(renderer_session& session, const pixel_rect& r, uint32_t colour)
{
    float x = (edge_x(r.x0) + edge_x(r.x1 + 1)) * 0.5f;
    float y = (edge_y(r.y0) + edge_y(r.y1 + 1)) * 0.5f;
    float w = static_cast<float>(r.x1 + 1 - r.x0) / 400.0f;
    float h = static_cast<float>(r.y1 + 1 - r.y0) / 300.0f;
    session.call("renderer_gl.shapes_2d_begin");
    session.call("renderer_gl.fill_box_2d", {&x, &y, &w, &h, &colour});
    return session.call("renderer_gl.shapes_2d_end");
}

// Within one of each channel: blending rounds either way.
bool near(rgba p, int r, int g, int b)
{
    return std::abs(p.r - r) <= 1 && std::abs(p.g - g) <= 1 && std::abs(p.b - b) <= 1;
}

TEST(GlShapes, FilledBoxShowsItsColourInsideAndNothingOutside)
{
    renderer_session session;
    ASSERT_TRUE(session.load());
    const pixel_rect r = {200, 100, 399, 199};
    ASSERT_EQ(fill(session, r, 0xFF8000FFu), 1u);
    std::vector<rgba> frame = session.frame();

    auto orange = [](rgba p) { return is(p, 255, 128, 0); };
    const extent e = find_extent(frame, {0, 0, 799, 599}, orange);
    EXPECT_EQ(e.x0, r.x0);
    EXPECT_EQ(e.x1, r.x1);
    EXPECT_EQ(e.y0, r.y0);
    EXPECT_EQ(e.y1, r.y1);
    EXPECT_EQ(e.count, 200 * 100); // every pixel inside, whole: the edges lie on pixel borders
    for (const auto& c : {std::pair{199, 150}, std::pair{400, 150}, std::pair{300, 99}, std::pair{300, 200}}) {
        EXPECT_TRUE(pixel_is(frame, c.first, c.second, is_clear, "the clear colour"));
    }

    // Hidden and shown as any collection.
    session.by_id("renderer_gl.shapes_2d_hide", 1);
    EXPECT_TRUE(pixel_is(session.frame(), 300, 150, is_clear, "the clear colour (hidden)"));
    session.by_id("renderer_gl.shapes_2d_show", 1);
    EXPECT_TRUE(is(pixel_at(session.frame(), 300, 150), 255, 128, 0));
}

TEST(GlShapes, HalfTransparentFillBlendsOverWhatLiesBeneath)
{
    renderer_session session;
    ASSERT_TRUE(session.load());
    fill(session, {100, 100, 299, 299}, 0xFFFFFFFFu);  // opaque white
    fill(session, {200, 200, 399, 399}, 0xFF000080u);  // half red, over the white and the clear colour
    const std::vector<rgba> frame = session.frame();
    const float a = 128.0f / 255.0f;
    const int over_clear_b = static_cast<int>(102.0f * (1.0f - a) + 0.5f);
    const int over_white_gb = static_cast<int>(255.0f * (1.0f - a) + 0.5f);
    EXPECT_TRUE(near(pixel_at(frame, 350, 350), 128, 0, over_clear_b));
    EXPECT_TRUE(near(pixel_at(frame, 250, 250), 255, over_white_gb, over_white_gb));
    EXPECT_TRUE(is_white(pixel_at(frame, 150, 150)));
    EXPECT_TRUE(is_clear(pixel_at(frame, 450, 450)));

    // Lines keep their colour as it is (alpha written, not blended), as before.
    session.line(pixel_x(500), pixel_y(500), pixel_x(700), pixel_y(500), 0x00FF0080u);
    EXPECT_TRUE(is(pixel_at(session.frame(), 600, 500), 0, 255, 0));
}

TEST(GlShapes, FillsAndOutlinesDrawInTheOrderAdded)
{
    renderer_session session;
    ASSERT_TRUE(session.load());
    // One collection: a fill, an outline over it, a fill over the outline's
    // right half; then a second collection's fill over everything.
    float x = edge_x(400), y = edge_y(300), w = 0.5f, h = 0.5f; // columns 300..499, rows 225..374
    float x2 = edge_x(450), w2 = 0.25f;                          // columns 400..499
    uint32_t blue = 0x0000FFFFu, green = 0x00FF00FFu;
    float bx1 = pixel_x(300), by1 = pixel_y(225), bx2 = pixel_x(499), by2 = pixel_y(374);
    uint32_t white = 0xFFFFFFFFu;
    session.call("renderer_gl.shapes_2d_begin");
    session.call("renderer_gl.fill_box_2d", {&x, &y, &w, &h, &blue});
    session.call("renderer_gl.box_2d", {&bx1, &by1, &bx2, &by2, &white});
    session.call("renderer_gl.fill_box_2d", {&x2, &y, &w2, &h, &green});
    ASSERT_EQ(session.call("renderer_gl.shapes_2d_end"), 1u);
    std::vector<rgba> frame = session.frame();
    EXPECT_TRUE(is(pixel_at(frame, 350, 300), 0, 0, 255));
    EXPECT_TRUE(is(pixel_at(frame, 300, 300), 255, 255, 255)); // the outline over the blue
    EXPECT_TRUE(is(pixel_at(frame, 350, 374), 255, 255, 255));
    EXPECT_TRUE(is(pixel_at(frame, 499, 300), 0, 255, 0)); // the green over the outline
    EXPECT_TRUE(is(pixel_at(frame, 450, 374), 0, 255, 0));

    fill(session, {0, 0, 799, 599}, 0xFF0000FFu);
    frame = session.frame();
    EXPECT_EQ(find_extent(frame, {-1, -1, 800, 600}, [](rgba p) { return is(p, 255, 0, 0); }).count, 800 * 600);
}

// A 1-pixel line covers one pixel row or column at full intensity wherever
// it lies in the pixel: on the border below or left of it (its own, or 1/64
// pixel short of it, as window-space arithmetic leaves it), at its centre or
// anywhere else inside. Its ends cover their pixels whole.
TEST(GlShapes, LinesCoverOnePixelRowOrColumnAtFullIntensity)
{
    renderer_session session;
    ASSERT_TRUE(session.load());
    struct place {
        float offset; // within the pixel, from its left or lower border
        int pixel;    // the row or column it covers, relative to the one named
    };
    const place places[] = {{0.0f, 0}, {-0.005f, 0}, {0.5f, 0}, {0.25f, 0}, {0.9f, 0}, {-0.1f, -1}};
    for (const place& p : places) {
        SCOPED_TRACE(testing::Message() << "offset " << p.offset);
        renderer_session* s = &session;
        // A horizontal line at row 200 + offset from column 100 to 300, a
        // vertical one at column 600 + offset from row 100 to 400.
        const float y = (200.0f + p.offset) / 300.0f - 1.0f;
        const float x = (600.0f + p.offset) / 400.0f - 1.0f;
        uint32_t h = s->line(edge_x(100), y, edge_x(300), y);
        uint32_t v = s->line(x, edge_y(100), x, edge_y(400));
        const std::vector<rgba> frame = s->frame();
        const int row = 200 + p.pixel;
        const int column = 600 + p.pixel;
        for (int cx : {100, 101, 200, 299, 300}) {
            EXPECT_TRUE(pixel_is(frame, cx, row, is_white, "white"));
            EXPECT_TRUE(pixel_is(frame, cx, row - 1, is_clear, "the clear colour"));
            EXPECT_TRUE(pixel_is(frame, cx, row + 1, is_clear, "the clear colour"));
        }
        for (int cy : {100, 250, 400}) {
            EXPECT_TRUE(pixel_is(frame, column, cy, is_white, "white"));
            EXPECT_TRUE(pixel_is(frame, column - 1, cy, is_clear, "the clear colour"));
            EXPECT_TRUE(pixel_is(frame, column + 1, cy, is_clear, "the clear colour"));
        }
        // The ends go no further than their pixels.
        EXPECT_TRUE(pixel_is(frame, 99, row, is_clear, "the clear colour"));
        EXPECT_TRUE(pixel_is(frame, 301, row, is_clear, "the clear colour"));
        EXPECT_TRUE(pixel_is(frame, column, 99, is_clear, "the clear colour"));
        EXPECT_TRUE(pixel_is(frame, column, 401, is_clear, "the clear colour"));
        s->by_id("renderer_gl.shapes_2d_destroy", h);
        s->by_id("renderer_gl.shapes_2d_destroy", v);
    }
}

// Lines are placed on the pixels of the viewport they are drawn into, as a
// resized window's would be: in a 400 x 300 viewport (the window's left
// half, rows 150 to 449) a line a quarter pixel into its column 100 or row
// 50 covers that column or row whole, where placing it for the 800 x 600
// window would leave it a quarter pixel off. (The viewport lies evenly
// about the window's middle row, where the frame target's flip keeps it.)
TEST(GlShapes, LinesFollowTheViewportTheyAreDrawnInto)
{
    renderer_session session;
    ASSERT_TRUE(session.load());
    const float x = 100.25f / 200.0f - 1.0f;
    const float y = 50.25f / 150.0f - 1.0f;
    ASSERT_EQ(session.line(x, -1.0f, x, 1.0f), 1u);
    ASSERT_EQ(session.line(-1.0f, y, 1.0f, y), 2u);
    /* The window sets the viewport to its view only when the view changes;
     * after a first frame, one set between frames stays for the next. */
    session.render();
    glViewport(0, 150, 400, 300);
    const std::vector<rgba> frame = session.frame();
    for (int row : {160, 300, 440}) {
        EXPECT_TRUE(pixel_is(frame, 100, row, is_white, "white"));
        EXPECT_TRUE(pixel_is(frame, 99, row, is_clear, "the clear colour"));
        EXPECT_TRUE(pixel_is(frame, 101, row, is_clear, "the clear colour"));
    }
    for (int column : {10, 200, 390}) {
        EXPECT_TRUE(pixel_is(frame, column, 200, is_white, "white"));
        EXPECT_TRUE(pixel_is(frame, column, 199, is_clear, "the clear colour"));
        EXPECT_TRUE(pixel_is(frame, column, 201, is_clear, "the clear colour"));
    }
}

// A box outline on pixel borders: each edge one pixel wide, corners whole.
TEST(GlShapes, OutlineOnPixelBordersIsOnePixelWideWithWholeCorners)
{
    renderer_session session;
    ASSERT_TRUE(session.load());
    ASSERT_EQ(session.box(edge_x(200), edge_y(150), edge_x(600), edge_y(450)), 1u);
    const std::vector<rgba> frame = session.frame();
    // Each border's line takes the pixel right of or above it.
    for (const auto& corner : {std::pair{200, 150}, std::pair{600, 150}, std::pair{600, 450}, std::pair{200, 450}}) {
        EXPECT_TRUE(pixel_is(frame, corner.first, corner.second, is_white, "white (a corner)"));
    }
    for (int y : {151, 300, 449}) {
        for (int x : {200, 600}) {
            EXPECT_TRUE(pixel_is(frame, x, y, is_white, "white"));
            EXPECT_TRUE(pixel_is(frame, x - 1, y, is_clear, "the clear colour"));
            EXPECT_TRUE(pixel_is(frame, x + 1, y, is_clear, "the clear colour"));
        }
    }
    for (int x : {201, 400, 599}) {
        for (int y : {150, 450}) {
            EXPECT_TRUE(pixel_is(frame, x, y, is_white, "white"));
            EXPECT_TRUE(pixel_is(frame, x, y - 1, is_clear, "the clear colour"));
            EXPECT_TRUE(pixel_is(frame, x, y + 1, is_clear, "the clear colour"));
        }
    }
    // Nothing else: four edges of 401 and 301 pixels, corners shared.
    const extent lit = find_extent(frame, {-1, -1, 800, 600}, [](rgba p) { return !is_clear(p); });
    EXPECT_EQ(lit.count, 2 * 401 + 2 * 299);
    const extent white = find_extent(frame, {-1, -1, 800, 600}, is_white);
    EXPECT_EQ(white.count, lit.count);
}

TEST(GlShapes, RoundedFillCutsItsCorners)
{
    renderer_session session;
    ASSERT_TRUE(session.load());
    float x = edge_x(400), y = edge_y(300), w = 0.5f, h = 200.0f / 300.0f; // columns 300..499, rows 200..399
    float radius = 20.0f;
    uint32_t colour = 0x00FF00FFu;
    session.call("renderer_gl.shapes_2d_begin");
    session.call("renderer_gl.fill_rounded_box_2d", {&x, &y, &w, &h, &radius, &colour});
    ASSERT_EQ(session.call("renderer_gl.shapes_2d_end"), 1u);
    const std::vector<rgba> frame = session.frame();
    auto green = [](rgba p) { return is(p, 0, 255, 0); };
    for (const auto& c : {std::pair{400, 300}, std::pair{300, 300}, std::pair{499, 300}, std::pair{400, 200},
                          std::pair{400, 399}, std::pair{310, 230}}) {
        EXPECT_TRUE(pixel_is(frame, c.first, c.second, green, "green"));
    }
    // The corner pixels lie outside the arc (20 pixels from its centre at
    // 28 pixels along the diagonal); inside, 14 pixels along it, is green.
    for (const auto& c : {std::pair{300, 200}, std::pair{499, 200}, std::pair{499, 399}, std::pair{300, 399},
                          std::pair{303, 203}, std::pair{496, 396}}) {
        EXPECT_TRUE(pixel_is(frame, c.first, c.second, is_clear, "the clear colour"));
    }
    for (const auto& c : {std::pair{310, 210}, std::pair{489, 389}}) {
        EXPECT_TRUE(pixel_is(frame, c.first, c.second, green, "green"));
    }
    // Each corner cuts about (1 - pi/4) * 20 * 20 = 86 pixels.
    const int count = find_extent(frame, {299, 199, 500, 400}, green).count;
    EXPECT_GT(count, 200 * 200 - 4 * 100);
    EXPECT_LT(count, 200 * 200 - 4 * 70);
}

// Values a menu file may hand over: nothing drawn for a size not above 0 or
// a value that is not finite, and no crash; the collection still closes and
// what else it holds is drawn.
TEST(GlShapes, HostileFillsDrawNothing)
{
    renderer_session session;
    ASSERT_TRUE(session.load());
    struct box {
        float x, y, w, h;
    };
    const box boxes[] = {
        {0, 0, 0, 0.5f},   {0, 0, 0.5f, 0},   {0, 0, -0.5f, 0.5f}, {0, 0, 0.5f, -1},  {0, 0, -0.0f, 0.5f},
        {nan, 0, 1, 1},    {0, nan, 1, 1},    {0, 0, nan, 1},      {0, 0, 1, nan},    {inf, 0, 1, 1},
        {0, -inf, 1, 1},   {0, 0, inf, 1},    {0, 0, 1, inf},      {0, 0, -inf, 1},   {big, 0, big, 1},
        {0, -big, 1, big}, {5, 0, 1, 1},      {0, -big, 1, 1e30f},
    };
    const float radii[] = {0.0f, 10.0f, -5.0f, nan, inf, -inf, big, 1e-30f};
    session.call("renderer_gl.shapes_2d_begin");
    uint32_t colour = 0xFFFFFFFFu;
    for (const box& b : boxes) {
        box v = b;
        session.call("renderer_gl.fill_box_2d", {&v.x, &v.y, &v.w, &v.h, &colour});
        for (float r : radii) {
            session.call("renderer_gl.fill_rounded_box_2d", {&v.x, &v.y, &v.w, &v.h, &r, &colour});
        }
    }
    float lx1 = pixel_x(10), ly = pixel_y(10), lx2 = pixel_x(20);
    uint32_t red = 0xFF0000FFu;
    session.call("renderer_gl.line_2d", {&lx1, &ly, &lx2, &ly, &red});
    ASSERT_EQ(session.call("renderer_gl.shapes_2d_end"), 1u);
    std::vector<rgba> frame = session.frame();
    const extent lit = find_extent(frame, {-1, -1, 800, 600}, [](rgba p) { return !is_clear(p); });
    EXPECT_EQ(lit.count, 11);
    EXPECT_EQ(lit.y0, 10);
    EXPECT_EQ(lit.y1, 10);

    session.by_id("renderer_gl.shapes_2d_destroy", 1);

    // Any radius on a real box keeps it inside its rectangle.
    for (float r : radii) {
        float x = edge_x(400), y = edge_y(300), w = 0.25f, h = 0.25f;
        session.call("renderer_gl.shapes_2d_begin");
        session.call("renderer_gl.fill_rounded_box_2d", {&x, &y, &w, &h, &r, &colour});
        const uint32_t id = session.call("renderer_gl.shapes_2d_end");
        frame = session.frame();
        const extent e = find_extent(frame, {-1, -1, 800, 600}, is_white);
        SCOPED_TRACE(r);
        EXPECT_EQ(e.x0, 350);
        EXPECT_EQ(e.x1, 449);
        EXPECT_EQ(e.y0, 263);
        EXPECT_EQ(e.y1, 336);
        EXPECT_TRUE(is_white(pixel_at(frame, 400, 300)));
        session.by_id("renderer_gl.shapes_2d_destroy", id);
    }

    // A box of the largest sizes covers the window, all of it.
    float zero = 0.0f, huge = big;
    session.call("renderer_gl.shapes_2d_begin");
    session.call("renderer_gl.fill_box_2d", {&zero, &zero, &huge, &huge, &colour});
    session.call("renderer_gl.shapes_2d_end");
    frame = session.frame();
    EXPECT_EQ(find_extent(frame, {-1, -1, 800, 600}, is_white).count, 800 * 600);
}

// Lines with values that are not finite draw nothing; lines reaching far
// outside the window draw the part inside, as any line; no crash.
TEST(GlShapes, HostileLinesDrawOnlyWhatLiesInTheWindow)
{
    renderer_session session;
    ASSERT_TRUE(session.load());
    session.call("renderer_gl.shapes_2d_begin");
    uint32_t colour = 0xFF0000FFu;
    for (float v : {nan, inf, -inf}) {
        float zero = 0.0f, half = 0.5f;
        session.call("renderer_gl.line_2d", {&v, &zero, &half, &half, &colour});
        session.call("renderer_gl.line_2d", {&zero, &v, &v, &half, &colour});
        session.call("renderer_gl.box_2d", {&v, &v, &half, &half, &colour});
    }
    ASSERT_EQ(session.call("renderer_gl.shapes_2d_end"), 1u);
    std::vector<rgba> frame = session.frame();
    auto lit = [](rgba p) { return !is_clear(p); };
    EXPECT_EQ(find_extent(frame, {-1, -1, 800, 600}, lit).count, 0);

    // Row 100 from far left to column 600, column 700 from row 50 to far
    // above, and the outline of the largest box, all of it far outside.
    ASSERT_EQ(session.line(-big, pixel_y(100), pixel_x(600), pixel_y(100)), 2u);
    ASSERT_EQ(session.line(pixel_x(700), pixel_y(50), pixel_x(700), 1e30f), 3u);
    ASSERT_EQ(session.box(-big, -big, big, big), 4u);
    frame = session.frame();
    const extent row = find_extent(frame, {-1, 99, 650, 101}, lit);
    EXPECT_EQ(row.x0, 0);
    EXPECT_EQ(row.x1, 600);
    EXPECT_EQ(row.count, 601);
    const extent column = find_extent(frame, {699, -1, 701, 600}, lit);
    EXPECT_EQ(column.y0, 50);
    EXPECT_EQ(column.y1, 599);
    EXPECT_EQ(find_extent(frame, {-1, -1, 800, 600}, lit).count, 601 + 550);
}

// The colour word blended over a pixel, as the fills are.
rgba over(rgba below, uint32_t colour)
{
    const float a = static_cast<float>(colour & 0xFFu) / 255.0f;
    auto mix = [a](int top, int bottom) {
        return static_cast<uint8_t>(static_cast<float>(top) * a + static_cast<float>(bottom) * (1.0f - a) + 0.5f);
    };
    return {mix(static_cast<int>(colour >> 24), below.r), mix(static_cast<int>((colour >> 16) & 0xFFu), below.g),
            mix(static_cast<int>((colour >> 8) & 0xFFu), below.b), 255};
}

testing::AssertionResult pixel_near(const std::vector<rgba>& frame, int x, int y, rgba want)
{
    const rgba p = pixel_at(frame, x, y);
    if (near(p, want.r, want.g, want.b)) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is (" << int(p.r) << ", " << int(p.g)
                                       << ", " << int(p.b) << "), not (" << int(want.r) << ", " << int(want.g)
                                       << ", " << int(want.b) << ")";
}

// The scene of docs/images/shapes.png shows each of its parts.
TEST(GlShapes, ShapesSceneShowsItsParts)
{
    renderer_session session;
    ASSERT_TRUE(session.load());
    tarrow_test::build_shapes_scene(session);
    const std::vector<rgba> frame = session.frame();
    const rgba panel = over(tarrow_test::k_clear, 0xFFFFFF20u);
    EXPECT_TRUE(pixel_is(frame, 10, 10, is_clear, "the clear colour"));
    EXPECT_TRUE(pixel_near(frame, 400, 330, panel));
    for (size_t i = 0; i < 4; ++i) {
        const pixel_rect& r = tarrow_test::k_swatch_rects[i];
        const uint32_t c = tarrow_test::k_swatch_colours[i];
        EXPECT_TRUE(pixel_near(frame, (r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2, over(panel, c)));
        EXPECT_TRUE(pixel_is(frame, r.x0 - 4, (r.y0 + r.y1) / 2, is_white, "white (an outline)"));
        EXPECT_TRUE(pixel_near(frame, r.x0 - 5, (r.y0 + r.y1) / 2, panel));
        EXPECT_TRUE(pixel_is(frame, (r.x0 + r.x1) / 2, r.y1 + 5, is_white, "white (an outline)"));
    }
    // The discs: red alone, and all three over each other.
    const rgba red = over(panel, 0xFF000080u);
    EXPECT_TRUE(pixel_near(frame, 180, 230, red));
    EXPECT_TRUE(pixel_near(frame, 255, 210, over(over(red, 0x00FF0080u), 0x0000FF80u)));
    // The grid: opaque 1-pixel lines, the panel between them.
    const pixel_rect& g = tarrow_test::k_grid_rect;
    EXPECT_TRUE(is(pixel_at(frame, g.x0 + 20, g.y0 + 10), 0xC0, 0xC0, 0xC0));
    EXPECT_TRUE(is(pixel_at(frame, g.x0 + 30, g.y0 + 40), 0xC0, 0xC0, 0xC0));
    EXPECT_TRUE(pixel_near(frame, g.x0 + 21, g.y0 + 10, panel));
    EXPECT_TRUE(pixel_near(frame, g.x0 + 19, g.y0 + 10, panel));
}

}
