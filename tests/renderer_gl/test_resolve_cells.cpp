// The cells of the window a frame draws on: what a box marks, the
// rectangles the marks make, and the frames that are resolved whole.
#include <gtest/gtest.h>

#include <math.h>
#include <stdint.h>

#include <memory>
#include <vector>

#include "resolve_cells.h"

namespace {

// Window space for pixel p of an axis of pixels pixels (its left or bottom edge).
float at(double p, uint32_t pixels) { return static_cast<float>(p * 2.0 / pixels - 1.0); }

struct pixel_box {
    double x0, y0, x1, y1;
};

std::unique_ptr<resolve_cells> marked(uint32_t width, uint32_t height, const std::vector<pixel_box>& boxes)
{
    auto cells = std::make_unique<resolve_cells>();
    resolve_cells_begin(cells.get(), width, height);
    for (const pixel_box& b : boxes) {
        resolve_cells_mark(cells.get(), at(b.x0, width), at(b.y0, height), at(b.x1, width), at(b.y1, height));
    }
    return cells;
}

std::vector<resolve_rect> rects_of(const resolve_cells* cells, uint32_t room = 64)
{
    std::vector<resolve_rect> out(room);
    const uint32_t count = resolve_cells_rects(cells, out.data(), room);
    if (count == UINT32_MAX) {
        return {};
    }
    out.resize(count);
    return out;
}

} // namespace

static bool operator==(const resolve_rect& a, const resolve_rect& b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

static void PrintTo(const resolve_rect& r, std::ostream* out)
{
    *out << "{" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << "}";
}

TEST(ResolveCells, ABoxMarksTheCellsItsPixelsAndTwoMoreReach)
{
    struct Case {
        const char* what;
        std::vector<pixel_box> boxes;
        std::vector<resolve_rect> rects;
    };
    const Case cases[] = {
        {"a pixel well inside one cell", {{100, 100, 101, 101}}, {{96, 96, 8, 8}}},
        {"two pixels' reach over a cell's edge", {{102, 100, 102.5, 101}}, {{96, 96, 16, 8}}},
        {"a reach back over the edge below", {{97, 97, 98, 98}}, {{88, 88, 16, 16}}},
        // A 1-pixel outline's left edge from the bottom to the top of a
        // button: one rectangle, its rows joined.
        {"a tall line", {{100, 100, 101, 300}}, {{96, 96, 8, 208}}},
        {"two lines in the same rows", {{100, 100, 101, 300}, {300, 100, 301, 300}},
         {{96, 96, 8, 208}, {296, 96, 8, 208}}},
        // Rows of different runs are not joined.
        {"an L", {{100, 100, 101, 200}, {100, 100, 200, 101}}, {{96, 96, 112, 8}, {96, 104, 8, 104}}},
        // Cut at the window's edges; the last cells of an 803 x 605 window
        // are 3 and 5 pixels.
        {"past the bottom left corner", {{-50, -50, 1, 1}}, {{0, 0, 8, 8}}},
        {"past the top right corner", {{800, 600, 900, 700}}, {{792, 592, 11, 13}}},
        {"wholly outside", {{-50, -50, -10, -10}, {900, 100, 950, 120}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto cells = marked(803, 605, c.boxes);
        ASSERT_FALSE(resolve_cells_whole(cells.get()));
        EXPECT_EQ(rects_of(cells.get()), c.rects);
    }
}

TEST(ResolveCells, FramesThatCannotBeBoundedOrCoverMuchAreResolvedWhole)
{
    const float nan = NAN;
    const float inf = INFINITY;
    struct Case {
        const char* what;
        uint32_t width, height;
        float x0, y0, x1, y1;
        bool whole;
    };
    const Case cases[] = {
        {"a box", 800, 600, -0.5f, -0.5f, -0.4f, -0.4f, false},
        {"not a number", 800, 600, nan, -0.5f, -0.4f, -0.4f, true},
        {"infinite", 800, 600, -0.5f, -0.5f, inf, -0.4f, true},
        // Half of the window's cells is still resolved in part; more is not.
        {"half of the window", 800, 608, -1.0f, -1.0f, 1.0f, -0.0264f, false},
        {"more than half", 800, 600, -1.0f, -1.0f, 1.0f, 0.05f, true},
        {"the cells' reach", 4096, 4096, -0.5f, -0.5f, -0.4f, -0.4f, false},
        {"a framebuffer past it", 4097, 600, -0.5f, -0.5f, -0.4f, -0.4f, true},
        {"no framebuffer", 0, 0, -0.5f, -0.5f, -0.4f, -0.4f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto cells = std::make_unique<resolve_cells>();
        resolve_cells_begin(cells.get(), c.width, c.height);
        resolve_cells_mark(cells.get(), c.x0, c.y0, c.x1, c.y1);
        EXPECT_EQ(resolve_cells_whole(cells.get()), c.whole);
        std::vector<resolve_rect> out(4);
        EXPECT_EQ(resolve_cells_rects(cells.get(), out.data(), 4) == UINT32_MAX, c.whole);
    }

    // Marked whole by a pass, and begun afresh by the next frame.
    auto cells = marked(800, 600, {{100, 100, 101, 101}});
    resolve_cells_mark_all(cells.get());
    EXPECT_TRUE(resolve_cells_whole(cells.get()));
    resolve_cells_begin(cells.get(), 800, 600);
    EXPECT_FALSE(resolve_cells_whole(cells.get()));
    EXPECT_EQ(rects_of(cells.get()), std::vector<resolve_rect>{});
}

TEST(ResolveCells, RectanglesPastTheRoomGivenAreRefused)
{
    std::vector<pixel_box> dots;
    for (int i = 0; i < 5; ++i) {
        dots.push_back({50.0 + 100 * i, 300, 51.0 + 100 * i, 301});
    }
    const auto cells = marked(800, 600, dots);
    EXPECT_EQ(rects_of(cells.get(), 5).size(), 5u);
    std::vector<resolve_rect> out(4);
    EXPECT_EQ(resolve_cells_rects(cells.get(), out.data(), 4), UINT32_MAX);
}

TEST(ResolveCells, AMergeMarksWhatEitherMarked)
{
    auto frame = marked(800, 600, {{100, 100, 101, 101}});
    const auto shapes = marked(800, 600, {{300, 100, 301, 101}, {100, 100, 101, 101}});
    resolve_cells_merge(frame.get(), shapes.get());
    EXPECT_EQ(rects_of(frame.get()), (std::vector<resolve_rect>{{96, 96, 8, 8}, {296, 96, 8, 8}}));
    EXPECT_EQ(frame->marked, 2u);

    struct Case {
        const char* what;
        std::unique_ptr<resolve_cells> from;
    };
    // The frame marks 3 rows of 100 cells, and 36 more are 3,900 of 7,500.
    Case cases[] = {
        {"another size", marked(800, 608, {{300, 100, 301, 101}})},
        {"more than half between them", marked(800, 600, {{0, 0, 800, 279}})},
        {"one resolved whole", marked(800, 600, {})},
    };
    EXPECT_FALSE(resolve_cells_whole(cases[1].from.get()));
    resolve_cells_mark_all(cases[2].from.get());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto into = marked(800, 600, {{0, 300, 800, 310}});
        ASSERT_FALSE(resolve_cells_whole(into.get()));
        resolve_cells_merge(into.get(), c.from.get());
        EXPECT_TRUE(resolve_cells_whole(into.get()));
    }
}

TEST(ResolveCells, ABoxOfCornersMarksWhatTheyReachOrTheWholeFrame)
{
    struct Case {
        const char* what;
        std::vector<std::pair<float, float>> corners;
        bool whole;
        std::vector<resolve_rect> rects;
    };
    const float nan = NAN;
    const Case cases[] = {
        // A turned quad's corners around pixel (100, 100) of 800 x 600.
        {"corners in any order", {{at(104, 800), at(100, 600)}, {at(100, 800), at(96, 600)}, {at(96, 800), at(100, 600)}},
         false, {{88, 88, 24, 16}}},
        {"no corners", {}, false, {}},
        {"a corner not a number", {{at(100, 800), at(100, 600)}, {nan, 0.0f}}, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto cells = marked(800, 600, {});
        resolve_box box;
        for (const auto& [x, y] : c.corners) {
            resolve_box_add(&box, x, y);
        }
        resolve_cells_mark_box(cells.get(), &box);
        EXPECT_EQ(resolve_cells_whole(cells.get()), c.whole);
        EXPECT_EQ(rects_of(cells.get()), c.rects);
    }
}

// Many boxes across windows whose rows of cells end inside a 64-cell word,
// on one, and past it: the rectangles cover every marked cell once and no
// other, and the count of marked cells is the count of cells set.
TEST(ResolveCells, TheRectanglesCoverTheMarkedCellsExactly)
{
    const uint32_t widths[] = {803, 1024, 1030, 4096};
    uint32_t seed = 12345;
    const auto next = [&seed](uint32_t below) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % below;
    };
    for (uint32_t width : widths) {
        SCOPED_TRACE(width);
        const uint32_t height = 96;
        std::vector<pixel_box> boxes;
        for (int i = 0; i < 40; ++i) {
            const double x = next(width), y = next(height);
            boxes.push_back({x, y, x + next(width / 8), y + next(4)});
        }
        const auto cells = marked(width, height, boxes);
        ASSERT_FALSE(resolve_cells_whole(cells.get()));
        const uint32_t columns = cells->columns;
        std::vector<int> covered(static_cast<size_t>(columns) * cells->rows, 0);
        for (const resolve_rect& r : rects_of(cells.get(), 4096)) {
            for (uint32_t row = r.y / 8; row < (r.y + r.height + 7) / 8; ++row) {
                for (uint32_t column = r.x / 8; column < (r.x + r.width + 7) / 8; ++column) {
                    ++covered[row * columns + column];
                }
            }
        }
        uint32_t set = 0;
        int wrong = 0;
        for (uint32_t row = 0; row < cells->rows; ++row) {
            for (uint32_t column = 0; column < columns; ++column) {
                const bool on = ((cells->bits[row * (k_resolve_cells_max / 64) + column / 64] >> (column % 64)) & 1) != 0;
                set += on;
                wrong += covered[row * columns + column] != (on ? 1 : 0);
            }
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(cells->marked, set);
        EXPECT_GT(set, columns); // the boxes mark a good part of the window
    }
}
