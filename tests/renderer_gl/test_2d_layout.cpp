// GL-free tests of the 2D shapes: colour words, the geometry of boxes,
// lines and fills, collection bookkeeping (open, close, ids, show, hide,
// destroy), the batch that draws every visible collection in one call per
// run of lines or fills, and where lines are placed on the pixels.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <vector>

#include "2d_layout.h"
#include "tarrow/memory.h" // memory_fail_nth

namespace {

struct colour_case {
    uint32_t word;
    uint8_t r, g, b, a;
};

TEST(ColourWord, SplitsIntoRedGreenBlueAlphaBytes)
{
    const colour_case cases[] = {
        {0xFFFFFFFFu, 0xFF, 0xFF, 0xFF, 0xFF}, {0x00000000u, 0, 0, 0, 0},    {0xFF000080u, 0xFF, 0, 0, 0x80},
        {0x00FF0000u, 0, 0xFF, 0, 0},          {0x0000FF00u, 0, 0, 0xFF, 0}, {0x000000FFu, 0, 0, 0, 0xFF},
        {0x12345678u, 0x12, 0x34, 0x56, 0x78},
    };
    for (const colour_case& c : cases) {
        const line_colour got = colour_from_word(c.word);
        SCOPED_TRACE(testing::Message() << std::hex << c.word);
        EXPECT_EQ(got.r, c.r);
        EXPECT_EQ(got.g, c.g);
        EXPECT_EQ(got.b, c.b);
        EXPECT_EQ(got.a, c.a);
    }
}

class ShapeList : public testing::Test {
protected:
    void SetUp() override { shapes_list_init(); }
    void TearDown() override { shapes_list_release(); }

    static std::vector<uint32_t> drawn_ids()
    {
        std::vector<uint32_t> ids;
        const shape_collection* items = static_cast<const shape_collection*>(g_shapes_collection.data);
        for (uint32_t i = 0; i < g_shapes_collection.count; ++i) {
            ids.push_back(items[i].id);
        }
        return ids;
    }
};

TEST_F(ShapeList, BoxGivesFourEdgesBottomRightTopLeft)
{
    shape_collection* shapes = shapes_open();
    ASSERT_NE(shapes, nullptr);
    ASSERT_EQ(shapes_add_box(shapes, -0.5f, -0.25f, 0.5f, 0.25f, 0xFFFFFFFFu), 1);

    const float expected[8][2] = {{-0.5f, -0.25f}, {0.5f, -0.25f}, {0.5f, -0.25f}, {0.5f, 0.25f},
                                  {0.5f, 0.25f},   {-0.5f, 0.25f}, {-0.5f, 0.25f}, {-0.5f, -0.25f}};
    ASSERT_EQ(shapes->vertices.count, 8u);
    ASSERT_EQ(shapes->indices.count, 8u);
    const line_vertex* v = static_cast<const line_vertex*>(shapes->vertices.data);
    const uint16_t* index = static_cast<const uint16_t*>(shapes->indices.data);
    for (uint32_t i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(v[i].x, expected[i][0]);
        EXPECT_FLOAT_EQ(v[i].y, expected[i][1]);
        EXPECT_EQ(v[i].r, 0xFF);
        EXPECT_EQ(v[i].g, 0xFF);
        EXPECT_EQ(v[i].b, 0xFF);
        EXPECT_EQ(v[i].a, 0xFF);
        EXPECT_EQ(index[i], i);
    }

    // A line after the box continues the numbering; vertices are not shared.
    ASSERT_EQ(shapes_add_line(shapes, 0.0f, 0.0f, 0.1f, 0.2f, 0xFF0000FFu), 1);
    ASSERT_EQ(shapes->indices.count, 10u);
    index = static_cast<const uint16_t*>(shapes->indices.data);
    v = static_cast<const line_vertex*>(shapes->vertices.data);
    EXPECT_EQ(index[8], 8u);
    EXPECT_EQ(index[9], 9u);
    EXPECT_FLOAT_EQ(v[9].x, 0.1f);
    EXPECT_FLOAT_EQ(v[9].y, 0.2f);
    EXPECT_EQ(v[9].r, 0xFF);
    EXPECT_EQ(v[9].g, 0x00);
}

TEST_F(ShapeList, CollectionRefusesShapesPastItsIndexSpace)
{
    shape_collection* shapes = shapes_open();
    for (uint32_t i = 0; i < 32767; ++i) {
        ASSERT_EQ(shapes_add_line(shapes, 0.0f, 0.0f, 1.0f, 1.0f, 0xFFFFFFFFu), 1);
    }
    ASSERT_EQ(shapes->vertices.count, 65534u);
    // Eight more vertices do not fit: the box is refused whole.
    EXPECT_EQ(shapes_add_box(shapes, 0.0f, 0.0f, 1.0f, 1.0f, 0xFFFFFFFFu), 0);
    EXPECT_EQ(shapes->vertices.count, 65534u);
    EXPECT_EQ(shapes->indices.count, 65534u);
    // The last line that fits takes the last two 16-bit indices.
    EXPECT_EQ(shapes_add_line(shapes, 0.0f, 0.0f, 1.0f, 1.0f, 0xFFFFFFFFu), 1);
    const uint16_t* index = static_cast<const uint16_t*>(shapes->indices.data);
    EXPECT_EQ(index[65535], 65535u);
    EXPECT_EQ(shapes_add_line(shapes, 0.0f, 0.0f, 1.0f, 1.0f, 0xFFFFFFFFu), 0);
    EXPECT_EQ(shapes->vertices.count, 65536u);
}

TEST_F(ShapeList, OpenCloseAndIds)
{
    EXPECT_EQ(shapes_close(), nullptr); // nothing open
    EXPECT_EQ(g_shapes_collection.count, 0u);

    shape_collection* first = shapes_open();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->visible, 1);
    EXPECT_EQ(first->id, 0u);
    EXPECT_EQ(shapes_find(0), nullptr); // an open collection is not found by id
    EXPECT_EQ(shapes_open(), first);    // a second begin joins the open one
    shapes_add_line(first, 0, 0, 1, 1, 0xFFFFFFFFu);
    shapes_add_line(shapes_open(), 0, 0, 1, 1, 0xFFFFFFFFu);
    EXPECT_EQ(first->vertices.count, 4u);

    const uint32_t a = shapes_close()->id;
    EXPECT_EQ(shapes_close(), nullptr);
    const uint32_t b = (shapes_open(), shapes_close()->id);
    EXPECT_EQ(b, a + 1);
    EXPECT_NE(shapes_find(a), nullptr);

    shapes_erase(shapes_find(a));
    EXPECT_EQ(shapes_find(a), nullptr);
    const uint32_t c = (shapes_open(), shapes_close()->id);
    EXPECT_EQ(c, b + 1); // ids are not reused
}

TEST_F(ShapeList, DestroyingMovesTheLastIntoThePlace)
{
    uint32_t ids[3];
    for (uint32_t& id : ids) {
        shapes_open();
        id = shapes_close()->id;
    }
    shapes_erase(shapes_find(ids[0]));
    EXPECT_THAT(drawn_ids(), testing::ElementsAre(ids[2], ids[1]));
}

TEST_F(ShapeList, OpenCollectionSurvivesBeingMovedByAnErase)
{
    shapes_open();
    const uint32_t closed = shapes_close()->id;
    shape_collection* open = shapes_open();
    shapes_add_box(open, -0.5f, -0.5f, 0.5f, 0.5f, 0x11223344u);

    shapes_erase(shapes_find(closed)); // the open record moves into place 0
    ASSERT_NE(g_current_shapes, nullptr);
    EXPECT_EQ(g_current_shapes, static_cast<shape_collection*>(g_shapes_collection.data));
    EXPECT_EQ(g_current_shapes->vertices.count, 8u);
    EXPECT_EQ(static_cast<const line_vertex*>(g_current_shapes->vertices.data)[0].r, 0x11);
    EXPECT_EQ(shapes_open(), g_current_shapes);
    const shape_collection* done = shapes_close();
    EXPECT_EQ(done->id, closed + 1);
    EXPECT_EQ(done->vertex_count, 8u);
}

TEST_F(ShapeList, ShowAndHideKeepGeometry)
{
    shape_collection* open = shapes_open();
    shapes_add_line(open, 0, 0, 1, 1, 0xFFFFFFFFu);
    const uint32_t id = shapes_close()->id;
    shapes_set_visible(shapes_find(id), 0);
    EXPECT_EQ(shapes_find(id)->vertex_count, 2u);
    EXPECT_EQ(g_shapes_batch.vertices.count, 2u);
    EXPECT_EQ(shapes_find(id + 100), nullptr);
}

// Closing moves the vertices into the batch; the collection keeps no copy.
TEST_F(ShapeList, ClosingMovesTheVerticesIntoTheBatch)
{
    shapes_open();
    shapes_add_line(g_current_shapes, 0, 0, 1, 1, 0xFFFFFFFFu);
    shapes_close();
    shape_collection* open = shapes_open();
    shapes_add_box(open, 0, 0, 1, 1, 0xFFFFFFFFu);
    const shape_collection* closed = shapes_close();
    EXPECT_EQ(closed->base_vertex, 2u);
    EXPECT_EQ(closed->vertex_count, 8u);
    EXPECT_EQ(closed->vertices.data, nullptr);
    EXPECT_EQ(closed->vertices.count, 0u);
    EXPECT_EQ(g_shapes_batch.vertices.count, 10u);
}

// Without memory for its vertices in the batch a collection is not closed
// but erased, and the batch is as it was.
TEST_F(ShapeList, CollectionTheBatchHasNoRoomForIsErased)
{
    const uint32_t before = (shapes_open(), shapes_close()->id);
    shapes_open();
    shapes_add_line(g_current_shapes, 0, 0, 1, 1, 0xFFFFFFFFu);
    memory_fail_nth(1);
    EXPECT_EQ(shapes_close(), nullptr);
    memory_fail_nth(0);
    EXPECT_EQ(g_current_shapes, nullptr);
    EXPECT_EQ(g_shapes_collection.count, 1u);
    EXPECT_EQ(g_shapes_batch.vertices.count, 0u);
    shapes_open();
    EXPECT_EQ(shapes_close()->id, before + 1); // the id was not spent
}

// The look-up widens from the last collection found: every order of
// look-ups, and erases that move records about (a menu's teardown among
// them), still find each one.
TEST_F(ShapeList, FindsEveryCollectionInAnyOrderOfLookUps)
{
    std::vector<uint32_t> ids;
    for (int i = 0; i < 6; ++i) {
        shapes_open();
        ids.push_back(shapes_close()->id);
    }
    const std::vector<std::vector<size_t>> orders = {
        {0, 1, 2, 3, 4, 5}, {5, 4, 3, 2, 1, 0}, {3, 4, 5, 0, 1, 2}, {2, 2, 0, 5, 1, 4, 3},
    };
    for (const std::vector<size_t>& order : orders) {
        for (size_t k : order) {
            const shape_collection* found = shapes_find(ids[k]);
            ASSERT_NE(found, nullptr) << k;
            EXPECT_EQ(found->id, ids[k]);
        }
    }
    shapes_find(ids[5]); // the look-up now starts past the end
    shapes_erase(shapes_find(ids[1]));
    shapes_erase(shapes_find(ids[4]));
    EXPECT_EQ(shapes_find(ids[1]), nullptr);
    for (size_t k : {0, 2, 3, 5}) {
        ASSERT_NE(shapes_find(ids[k]), nullptr) << k;
        EXPECT_EQ(shapes_find(ids[k])->id, ids[k]);
    }
    // A menu's teardown: the last button first, each its three looks and
    // then its outline, four collections a button.
    shapes_list_release();
    shapes_list_init();
    ids.clear();
    for (int i = 0; i < 12; ++i) {
        shapes_open();
        ids.push_back(shapes_close()->id);
    }
    for (size_t button = 3; button-- > 0;) {
        for (size_t k : {1, 2, 3, 0}) {
            const uint32_t id = ids[button * 4 + k];
            ASSERT_NE(shapes_find(id), nullptr) << id;
            shapes_erase(shapes_find(id));
            EXPECT_EQ(shapes_find(id), nullptr) << id;
        }
    }
    EXPECT_EQ(g_shapes_collection.count, 0u);
}

// The batch drawn in one call.
class ShapeBatch : public ShapeList {
protected:
    // A closed collection of lines starting at x = 1, 2, ... (one x per line).
    static uint32_t lines(std::initializer_list<float> xs)
    {
        shape_collection* open = shapes_open();
        for (float x : xs) {
            shapes_add_line(open, x, 0.0f, x, 1.0f, 0xFFFFFFFFu);
        }
        return shapes_close()->id;
    }

    static shape_batch_sync sync()
    {
        shape_batch_sync out = {};
        EXPECT_EQ(shapes_batch_sync(&out), 1);
        return out;
    }

    static std::vector<uint32_t> draw_list()
    {
        const uint32_t* data = static_cast<const uint32_t*>(g_shapes_batch.draw_indices.data);
        return std::vector<uint32_t>(data, data + g_shapes_batch.draw_indices.count);
    }

    // The batch's vertices from first on as the GPU gets them.
    static std::vector<line_vertex> written(uint32_t first = 0)
    {
        std::vector<line_vertex> out(g_shapes_batch.vertices.count - first);
        shapes_batch_write(first, out.data());
        return out;
    }

    // The x of each line start in the order the draw list draws them.
    static std::vector<float> drawn_xs()
    {
        std::vector<float> xs;
        const line_vertex* v = static_cast<const line_vertex*>(g_shapes_batch.vertices.data);
        const std::vector<uint32_t> list = draw_list();
        for (size_t i = 0; i < list.size(); i += 2) {
            xs.push_back(v[list[i]].x);
        }
        return xs;
    }

    // The x of each line start in the batch, in buffer order.
    static std::vector<float> line_xs()
    {
        std::vector<float> xs;
        const line_vertex* v = static_cast<const line_vertex*>(g_shapes_batch.vertices.data);
        for (uint32_t i = 0; i < g_shapes_batch.vertices.count; i += 2) {
            xs.push_back(v[i].x);
        }
        return xs;
    }
};

TEST_F(ShapeBatch, DrawListFollowsShowHideAndDestroyInCollectionOrder)
{
    const uint32_t a = lines({1, 2});
    const uint32_t b = lines({3});
    const uint32_t c = lines({4});

    shape_batch_sync s = sync();
    EXPECT_EQ(s.reallocate, 1);
    EXPECT_EQ(s.first_vertex, 0u);
    EXPECT_GE(s.capacity, 8u);
    EXPECT_EQ(s.draw_list_changed, 1);
    EXPECT_THAT(draw_list(), testing::ElementsAre(0, 1, 2, 3, 4, 5, 6, 7));

    // Nothing changed: nothing to upload.
    s = sync();
    EXPECT_EQ(s.reallocate, 0);
    EXPECT_EQ(s.first_vertex, 8u);
    EXPECT_EQ(s.draw_list_changed, 0);

    shapes_set_visible(shapes_find(b), 0);
    s = sync();
    EXPECT_EQ(s.first_vertex, 8u); // the vertices stay where they are
    EXPECT_EQ(s.draw_list_changed, 1);
    EXPECT_THAT(draw_list(), testing::ElementsAre(0, 1, 2, 3, 6, 7));
    shapes_set_visible(shapes_find(b), 0); // no change: no new draw list
    EXPECT_EQ(sync().draw_list_changed, 0);
    shapes_set_visible(shapes_find(b), 1);
    EXPECT_EQ(sync().draw_list_changed, 1);
    EXPECT_THAT(draw_list(), testing::ElementsAre(0, 1, 2, 3, 4, 5, 6, 7));

    // Destroying a moves c into its place in the list: drawn c, b. In the
    // batch b and c move down over a's vertices, keeping their order.
    shapes_erase(shapes_find(a));
    s = sync();
    EXPECT_EQ(s.reallocate, 0);
    EXPECT_EQ(s.first_vertex, 0u);
    EXPECT_EQ(s.draw_list_changed, 1);
    EXPECT_THAT(line_xs(), testing::ElementsAre(3.0f, 4.0f));
    EXPECT_THAT(drawn_xs(), testing::ElementsAre(4.0f, 3.0f));
    EXPECT_EQ(shapes_find(b)->base_vertex, 0u);
    EXPECT_EQ(shapes_find(c)->base_vertex, 2u);

    // Holes anywhere close up at the next sync; the draw order is the list's.
    const uint32_t d = lines({5, 6});
    const uint32_t e = lines({7});
    sync();
    shapes_erase(shapes_find(d));
    shapes_erase(shapes_find(b));
    EXPECT_EQ(sync().first_vertex, 0u);
    EXPECT_THAT(line_xs(), testing::ElementsAre(4.0f, 7.0f));
    EXPECT_THAT(drawn_xs(), testing::ElementsAre(4.0f, 7.0f));
    EXPECT_EQ(g_shapes_batch.vertices.count, 4u);
    EXPECT_EQ(shapes_find(e)->base_vertex, 2u);
}

// Closing up the holes needs a little memory; without it nothing is to be
// drawn, and the next sync does it.
TEST_F(ShapeBatch, HolesCloseUpAtASyncWithMemory)
{
    const uint32_t a = lines({1});
    lines({2});
    sync();
    shapes_erase(shapes_find(a));
    memory_fail_nth(1);
    shape_batch_sync s = {};
    EXPECT_EQ(shapes_batch_sync(&s), 0);
    memory_fail_nth(0);
    EXPECT_EQ(sync().first_vertex, 0u);
    EXPECT_THAT(line_xs(), testing::ElementsAre(2.0f));
    EXPECT_THAT(drawn_xs(), testing::ElementsAre(2.0f));
}

TEST_F(ShapeBatch, ClosingAppendsAndGrowsTheBufferByDoubling)
{
    struct step {
        uint32_t lines;
        uint8_t reallocate;
        uint32_t first_vertex, capacity;
    };
    const step steps[] = {
        {2, 1, 0, 4}, // the first upload
        {1, 1, 0, 8}, // 6 vertices: twice the room, everything again
        {1, 0, 6, 8}, // fits: only the new collection's vertices go up
        {3, 1, 0, 16},
    };
    float x = 0;
    for (const step& st : steps) {
        SCOPED_TRACE(st.first_vertex);
        shape_collection* open = shapes_open();
        for (uint32_t i = 0; i < st.lines; ++i) {
            x += 1.0f;
            shapes_add_line(open, x, 0.0f, x, 1.0f, 0xFFFFFFFFu);
        }
        shapes_close();
        const shape_batch_sync s = sync();
        EXPECT_EQ(s.reallocate, st.reallocate);
        EXPECT_EQ(s.first_vertex, st.first_vertex);
        EXPECT_EQ(s.capacity, st.capacity);
    }
    EXPECT_THAT(line_xs(), testing::ElementsAre(1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f));
}

// An upload that failed leaves the GPU's copies unknown: the next sync
// sends every vertex and the draw list again.
TEST_F(ShapeBatch, ALostUploadSendsEverythingAgain)
{
    lines({1, 2});
    lines({3});
    sync();
    lines({4}); // outgrows the buffer: all of it again
    sync();
    lines({5});
    shape_batch_sync s = sync();
    ASSERT_EQ(s.reallocate, 0);
    ASSERT_EQ(s.first_vertex, 8u);
    shapes_batch_resync();
    s = sync();
    EXPECT_EQ(s.reallocate, 0);
    EXPECT_EQ(s.first_vertex, 0u);
    EXPECT_EQ(s.draw_list_changed, 1);
    EXPECT_THAT(draw_list(), testing::ElementsAre(0, 1, 2, 3, 4, 5, 6, 7, 8, 9));
}

TEST_F(ShapeBatch, OpenCollectionIsDrawnOnlyOnceClosed)
{
    const uint32_t closed = lines({1});
    shape_collection* open = shapes_open();
    shapes_add_line(open, 2, 0, 2, 1, 0xFFFFFFFFu);
    EXPECT_EQ(sync().draw_list_changed, 1);
    EXPECT_THAT(draw_list(), testing::ElementsAre(0, 1));
    EXPECT_THAT(line_xs(), testing::ElementsAre(1.0f));

    // The open record moves to the front; closed, it is drawn first.
    shapes_erase(shapes_find(closed));
    EXPECT_EQ(sync().draw_list_changed, 1);
    EXPECT_TRUE(draw_list().empty());
    lines({3}); // joins the open collection
    sync();
    EXPECT_THAT(line_xs(), testing::ElementsAre(2.0f, 3.0f));
    EXPECT_THAT(draw_list(), testing::ElementsAre(0, 1, 2, 3));
}

TEST_F(ShapeBatch, IndicesGoPastSixteenBitsAcrossCollections)
{
    // Each collection keeps to its own 16-bit index space; the batch does not.
    for (int n = 0; n < 2; ++n) {
        shape_collection* open = shapes_open();
        for (uint32_t i = 0; i < 32768; ++i) {
            ASSERT_EQ(shapes_add_line(open, 0.0f, 0.0f, 1.0f, 1.0f, 0xFFFFFFFFu), 1);
        }
        shapes_close();
    }
    sync();
    ASSERT_EQ(g_shapes_batch.draw_indices.count, 131072u);
    EXPECT_EQ(draw_list().back(), 131071u);
}


struct vertex_xy {
    float x, y;
};

std::vector<vertex_xy> xys(const unordered_vector& vertices, uint32_t first = 0)
{
    std::vector<vertex_xy> out;
    const line_vertex* v = static_cast<const line_vertex*>(vertices.data);
    for (uint32_t i = first; i < vertices.count; ++i) {
        out.push_back({v[i].x, v[i].y});
    }
    return out;
}

std::vector<uint16_t> indices_of(const shape_collection* shapes)
{
    const uint16_t* data = static_cast<const uint16_t*>(shapes->indices.data);
    return std::vector<uint16_t>(data, data + shapes->indices.count);
}

std::vector<shape_run> runs_of(const shape_collection* shapes)
{
    const shape_run* data = static_cast<const shape_run*>(shapes->runs.data);
    return std::vector<shape_run>(data, data + shapes->runs.count);
}

TEST_F(ShapeList, FilledBoxIsTwoTrianglesAroundItsCentre)
{
    shape_collection* shapes = shapes_open();
    ASSERT_EQ(shapes_add_line(shapes, 0.0f, 0.0f, 1.0f, 0.0f, 0xFFFFFFFFu), 1);
    ASSERT_EQ(shapes_add_filled_box(shapes, 0.25f, -0.5f, 0.5f, 1.0f, 0x336699CCu), 1);
    const std::vector<vertex_xy> v = xys(shapes->vertices, 2);
    ASSERT_EQ(v.size(), 4u);
    const float expected[4][2] = {{0.0f, -1.0f}, {0.5f, -1.0f}, {0.5f, 0.0f}, {0.0f, 0.0f}};
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(v[i].x, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(v[i].y, expected[i][1]) << i;
    }
    const line_vertex* last = static_cast<const line_vertex*>(shapes->vertices.data) + 5;
    EXPECT_EQ(last->r, 0x33);
    EXPECT_EQ(last->a, 0xCC);
    EXPECT_THAT(indices_of(shapes), testing::ElementsAre(0, 1, 2, 3, 4, 2, 4, 5));
}

TEST_F(ShapeList, RunsFollowTheOrderShapesAreAddedIn)
{
    shape_collection* shapes = shapes_open();
    shapes_add_box(shapes, 0, 0, 1, 1, 0xFFFFFFFFu);
    shapes_add_line(shapes, 0, 0, 1, 1, 0xFFFFFFFFu);   // joins the box's run
    shapes_add_filled_box(shapes, 0, 0, 1, 1, 0xFFFFFFFFu);
    shapes_add_filled_box(shapes, 0, 0, 1, 1, 0xFFFFFFFFu); // joins the fill's run
    shapes_add_line(shapes, 0, 0, 1, 1, 0xFFFFFFFFu);
    const std::vector<shape_run> runs = runs_of(shapes);
    ASSERT_EQ(runs.size(), 3u);
    const shape_run expected[] = {
        {SHAPE_LINES, 0, 10, 0, 10}, {SHAPE_TRIANGLES, 10, 8, 10, 12}, {SHAPE_LINES, 18, 2, 22, 2}};
    for (uint32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(runs[i].kind, expected[i].kind);
        EXPECT_EQ(runs[i].first_vertex, expected[i].first_vertex);
        EXPECT_EQ(runs[i].vertex_count, expected[i].vertex_count);
        EXPECT_EQ(runs[i].first_index, expected[i].first_index);
        EXPECT_EQ(runs[i].index_count, expected[i].index_count);
    }
}

// Sizes not above 0 and values that are not finite fill nothing; that is
// no failure.
TEST_F(ShapeList, FillsWithNothingToFillAddNothing)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float big = std::numeric_limits<float>::max();
    const float cases[][4] = {{0, 0, 0, 1},   {0, 0, 1, 0},    {0, 0, -1, 1},   {0, 0, 1, -0.1f}, {nan, 0, 1, 1},
                              {0, nan, 1, 1}, {0, 0, nan, 1},  {0, 0, 1, nan},  {inf, 0, 1, 1},   {0, -inf, 1, 1},
                              {0, 0, inf, 1}, {0, 0, 1, -inf}, {big, 0, big, 1}, {0, 0, 1e-45f, 1}};
    shape_collection* shapes = shapes_open();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c[0] << " " << c[1] << " " << c[2] << " " << c[3]);
        EXPECT_EQ(shapes_add_filled_box(shapes, c[0], c[1], c[2], c[3], 0xFFFFFFFFu), 1);
        EXPECT_EQ(shapes_add_filled_rounded_box(shapes, c[0], c[1], c[2], c[3], 5.0f, 800, 600, 0xFFFFFFFFu), 1);
        EXPECT_EQ(shapes->vertices.count, 0u);
        EXPECT_EQ(shapes->indices.count, 0u);
        EXPECT_EQ(shapes->runs.count, 0u);
    }
}

struct rounded_case {
    float radius;
    uint32_t pixels_x, pixels_y;
    uint32_t vertices; // 4: square corners; else 1 + 4 * (segments + 1)
};

TEST_F(ShapeList, RoundedCornersTakeSegmentsByRadius)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // A box 0.5 x 0.5 window units: 200 x 150 pixels in an 800 x 600 window.
    const rounded_case cases[] = {
        {0.0f, 800, 600, 4},     {-3.0f, 800, 600, 4},      {nan, 800, 600, 4},     {10.0f, 0, 600, 4},
        {1.0f, 800, 600, 9},     {2.0f, 800, 600, 9},       {3.0f, 800, 600, 13},   {10.0f, 800, 600, 25},
        {32.0f, 800, 600, 69},   {1000.0f, 800, 600, 69},   {inf, 800, 600, 69},    {1e-6f, 800, 600, 9},
    };
    for (const rounded_case& c : cases) {
        SCOPED_TRACE(c.radius);
        shape_collection* shapes = shapes_open();
        ASSERT_EQ(shapes_add_filled_rounded_box(shapes, 0.0f, 0.0f, 0.5f, 0.5f, c.radius, c.pixels_x, c.pixels_y,
                                                0xFFFFFFFFu),
                  1);
        EXPECT_EQ(shapes->vertices.count, c.vertices);
        EXPECT_EQ(shapes->indices.count, c.vertices == 4 ? 6u : 3u * (c.vertices - 1));
        // Every vertex inside the box; a fan around the centre otherwise.
        for (const vertex_xy& v : xys(shapes->vertices)) {
            EXPECT_GE(v.x, -0.25f);
            EXPECT_LE(v.x, 0.25f);
            EXPECT_GE(v.y, -0.25f);
            EXPECT_LE(v.y, 0.25f);
        }
        if (c.vertices > 4) {
            EXPECT_EQ(indices_of(shapes)[0], 0u);
            EXPECT_FLOAT_EQ(xys(shapes->vertices)[0].x, 0.0f);
        }
        shapes_erase(shapes);
    }
}

TEST_F(ShapeList, RadiusIsCutToHalfTheShorterSide)
{
    // 200 x 150 pixels: a radius of 1000 becomes 75, so the box's middle
    // rows reach the left and right edges and its top and bottom are points.
    shape_collection* shapes = shapes_open();
    ASSERT_EQ(shapes_add_filled_rounded_box(shapes, 0.0f, 0.0f, 0.5f, 0.5f, 1000.0f, 800, 600, 0xFFFFFFFFu), 1);
    float top = -1.0f, left = 1.0f;
    for (const vertex_xy& v : xys(shapes->vertices)) {
        top = std::max(top, v.y);
        left = std::min(left, v.x);
    }
    EXPECT_FLOAT_EQ(top, 0.25f);
    EXPECT_FLOAT_EQ(left, -0.25f);
    // The top is reached only between the arcs: 200 - 2 * 75 pixels wide.
    float top_left = 1.0f, top_right = -1.0f;
    for (const vertex_xy& v : xys(shapes->vertices)) {
        if (std::fabs(v.y - 0.25f) < 1e-6f) {
            top_left = std::min(top_left, v.x);
            top_right = std::max(top_right, v.x);
        }
    }
    EXPECT_NEAR((top_right - top_left) * 400.0f, 50.0f, 0.01f);
}

TEST_F(ShapeList, RoundedFillCutToTheReachFansFromInside)
{
    // Centred far right and reaching back past the left: cut to -16..16,
    // the fan's centre in the middle of what is left.
    shape_collection* shapes = shapes_open();
    ASSERT_EQ(shapes_add_filled_rounded_box(shapes, 100.0f, 0.0f, 250.0f, 1.0f, 10.0f, 800, 600, 0xFFFFFFFFu), 1);
    const std::vector<vertex_xy> v = xys(shapes->vertices);
    ASSERT_GT(v.size(), 4u);
    EXPECT_FLOAT_EQ(v[0].x, 0.0f);
    EXPECT_FLOAT_EQ(v[0].y, 0.0f);
    for (const vertex_xy& p : v) {
        EXPECT_GE(p.x, -SHAPES_REACH);
        EXPECT_LE(p.x, SHAPES_REACH);
    }
}

TEST_F(ShapeList, FillsAreRefusedWholePastTheIndexSpace)
{
    shape_collection* shapes = shapes_open();
    for (uint32_t i = 0; i < 32766; ++i) {
        ASSERT_EQ(shapes_add_line(shapes, 0.0f, 0.0f, 1.0f, 1.0f, 0xFFFFFFFFu), 1);
    }
    ASSERT_EQ(shapes->vertices.count, 65532u);
    EXPECT_EQ(shapes_add_filled_rounded_box(shapes, 0, 0, 1, 1, 10.0f, 800, 600, 0xFFFFFFFFu), 0);
    EXPECT_EQ(shapes->vertices.count, 65532u);
    EXPECT_EQ(shapes_add_filled_box(shapes, 0, 0, 1, 1, 0xFFFFFFFFu), 1); // four fit exactly
    EXPECT_EQ(shapes->vertices.count, 65536u);
    EXPECT_EQ(indices_of(shapes).back(), 65535u);
    EXPECT_EQ(shapes_add_filled_box(shapes, 0, 0, 1, 1, 0xFFFFFFFFu), 0);
    EXPECT_EQ(shapes->indices.count, 65532u + 6u);
}

struct place_case {
    float x1, y1, x2, y2;          // window space
    float px1, py1, px2, py2;      // placed, in pixels of an 800 x 600 viewport
};

// Pixel p of 800 columns (or 600 rows) in window space.
constexpr float at_x(float p) { return p / 400.0f - 1.0f; }
constexpr float at_y(float p) { return p / 300.0f - 1.0f; }

TEST(PlaceLine, EndsGoToPixelCentresAndHalfAPixelOut)
{
    const place_case cases[] = {
        // On borders: the pixel right of or above; the ends half a pixel out.
        {at_x(100), at_y(200), at_x(300), at_y(200), 100.0f, 200.5f, 301.0f, 200.5f},
        {at_x(600), at_y(100), at_x(600), at_y(400), 600.5f, 100.0f, 600.5f, 401.0f},
        // At centres and elsewhere inside a pixel: that pixel.
        {at_x(100.5f), at_y(50.5f), at_x(200.5f), at_y(50.5f), 100.0f, 50.5f, 201.0f, 50.5f},
        {at_x(100.9f), at_y(50.2f), at_x(200.1f), at_y(50.95f), 100.0f, 50.5f, 201.0f, 50.5f},
        // Just short of a border, as window-space arithmetic leaves it: the border's pixel.
        {at_x(279.999f), at_y(10), at_x(279.999f), at_y(20), 280.5f, 10.0f, 280.5f, 21.0f},
        {at_x(279.99f), at_y(10), at_x(279.99f), at_y(20), 280.5f, 10.0f, 280.5f, 21.0f},
        // Further short of it: the pixel below or left.
        {at_x(279.98f), at_y(10), at_x(279.98f), at_y(20), 279.5f, 10.0f, 279.5f, 21.0f},
        // Drawn backwards: out at both ends all the same.
        {at_x(300), at_y(200), at_x(100), at_y(200), 301.0f, 200.5f, 100.0f, 200.5f},
        // Diagonal: half a pixel out along it.
        {at_x(10), at_y(10), at_x(20), at_y(20), 10.5f - 0.35355339f, 10.5f - 0.35355339f, 20.5f + 0.35355339f,
         20.5f + 0.35355339f},
        // Both ends in one pixel: out along the line as given.
        {at_x(5.1f), at_y(5.5f), at_x(5.9f), at_y(5.5f), 5.0f, 5.5f, 6.0f, 5.5f},
    };
    for (const place_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.px1 << ", " << c.py1 << " - " << c.px2 << ", " << c.py2);
        line_vertex a = {c.x1, c.y1, 0xFF, 0xFF, 0xFF, 0xFF};
        line_vertex b = {c.x2, c.y2, 0xFF, 0xFF, 0xFF, 0xFF};
        shapes_place_line(&a, &b, 800, 600);
        EXPECT_NEAR((a.x + 1.0f) * 400.0f, c.px1, 1e-3f);
        EXPECT_NEAR((a.y + 1.0f) * 300.0f, c.py1, 1e-3f);
        EXPECT_NEAR((b.x + 1.0f) * 400.0f, c.px2, 1e-3f);
        EXPECT_NEAR((b.y + 1.0f) * 300.0f, c.py2, 1e-3f);
        EXPECT_EQ(a.r, 0xFF); // the colour stays
    }
}

TEST(PlaceLine, LeavesWhatItCannotPlace)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float cases[][4] = {{0.1f, 0.1f, 0.1f, 0.1f}, {nan, 0, 0.5f, 0.5f}, {0, 0, inf, 0}, {-inf, 0, 0, nan}};
    for (const auto& c : cases) {
        for (uint32_t viewport : {0u, 600u}) {
            line_vertex a = {c[0], c[1], 1, 1, 1, 1};
            line_vertex b = {c[2], c[3], 1, 1, 1, 1};
            shapes_place_line(&a, &b, viewport, viewport);
            const float* got[] = {&a.x, &a.y, &b.x, &b.y};
            for (int i = 0; i < 4; ++i) {
                EXPECT_TRUE(*got[i] == c[i] || (std::isnan(*got[i]) && std::isnan(c[i]))) << i;
            }
        }
    }
    // A zero viewport leaves even a placeable line alone.
    line_vertex a = {at_x(100), 0, 1, 1, 1, 1};
    line_vertex b = {at_x(200), 0, 1, 1, 1, 1};
    shapes_place_line(&a, &b, 0, 0);
    EXPECT_FLOAT_EQ(a.x, at_x(100));
    EXPECT_FLOAT_EQ(b.x, at_x(200));
    // Far outside but finite: placed without overflow.
    line_vertex c = {-1e30f, 0, 1, 1, 1, 1};
    line_vertex d = {1e30f, 0, 1, 1, 1, 1};
    shapes_place_line(&c, &d, 800, 600);
    EXPECT_TRUE(std::isfinite(c.x) && std::isfinite(d.x));
    EXPECT_LT(c.x, -1e29f);
}

struct clip_case {
    float x1, y1, x2, y2;
    int kept;
    float cx1, cy1, cx2, cy2; // when kept
};

TEST(ClipLine, CutsToTheReachOfShapesExactlyEvenFromHugeEnds)
{
    const float big = std::numeric_limits<float>::max();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float r = SHAPES_REACH;
    const clip_case cases[] = {
        {-0.5f, 0.25f, 0.5f, -0.25f, 1, -0.5f, 0.25f, 0.5f, -0.25f}, // inside: as it is
        {-big, 0.5f, 0.5f, 0.5f, 1, -r, 0.5f, 0.5f, 0.5f},
        {0.25f, -1e30f, 0.25f, big, 1, 0.25f, -r, 0.25f, r},
        {-big, -big, 0.5f, 0.5f, 1, -r, -r, 0.5f, 0.5f}, // along the diagonal: a corner
        {0.5f, 0.5f, big, 0.5f, 1, 0.5f, 0.5f, r, 0.5f},
        {-big, 1.0f, big, 1.0f, 1, -r, 1.0f, r, 1.0f},
        {-r - 4.0f, 0.0f, 0.0f, r + 4.0f, 1, -r, 4.0f, -4.0f, r}, // in through one side, out through another
        {r + 1.0f, 0.0f, r + 2.0f, 0.0f, 0, 0, 0, 0, 0},          // outside
        {-big, -big, big, -big, 0, 0, 0, 0, 0},                   // outside along the bottom
        {-r - 4.0f, r - 2.0f, -r + 2.0f, r + 4.0f, 0, 0, 0, 0, 0}, // past the corner, outside
        {nan, 0.0f, 0.5f, 0.5f, 0, 0, 0, 0, 0},
        {0.0f, 0.0f, inf, 0.0f, 0, 0, 0, 0, 0},
    };
    for (const clip_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x1 << ", " << c.y1 << " - " << c.x2 << ", " << c.y2);
        line_vertex a = {c.x1, c.y1, 0xFF, 0xFF, 0xFF, 0xFF};
        line_vertex b = {c.x2, c.y2, 0xFF, 0xFF, 0xFF, 0xFF};
        ASSERT_EQ(shapes_clip_line(&a, &b), c.kept);
        if (c.kept == 0) {
            // Both ends at one point outside the window: nothing drawn.
            EXPECT_EQ(a.x, b.x);
            EXPECT_EQ(a.y, b.y);
            EXPECT_GT(a.x, 1.0f);
            continue;
        }
        EXPECT_FLOAT_EQ(a.x, c.cx1);
        EXPECT_FLOAT_EQ(a.y, c.cy1);
        EXPECT_FLOAT_EQ(b.x, c.cx2);
        EXPECT_FLOAT_EQ(b.y, c.cy2);
    }
}

TEST_F(ShapeList, FillsAreCutToTheReachOfShapes)
{
    const float big = std::numeric_limits<float>::max();
    shape_collection* shapes = shapes_open();
    ASSERT_EQ(shapes_add_filled_box(shapes, 0.0f, 0.0f, big, big, 0xFFFFFFFFu), 1);
    ASSERT_EQ(shapes_add_filled_box(shapes, big, 0.5f, big, 1.0f, 0xFFFFFFFFu), 1); // wholly outside: nothing
    ASSERT_EQ(shapes_add_filled_box(shapes, -SHAPES_REACH + 1.0f, 0.5f, 4.0f, 1.0f, 0xFFFFFFFFu), 1);
    const std::vector<vertex_xy> v = xys(shapes->vertices);
    ASSERT_EQ(v.size(), 8u);
    const float r = SHAPES_REACH;
    EXPECT_FLOAT_EQ(v[0].x, -r);
    EXPECT_FLOAT_EQ(v[0].y, -r);
    EXPECT_FLOAT_EQ(v[2].x, r);
    EXPECT_FLOAT_EQ(v[2].y, r);
    EXPECT_FLOAT_EQ(v[4].x, -r); // one beyond the reach: cut
    EXPECT_FLOAT_EQ(v[6].x, -r + 3.0f);
    EXPECT_FLOAT_EQ(v[6].y, 1.0f);
}

TEST_F(ShapeBatch, LinesArePlacedForTheViewportAndFillsLeftAsTheyAre)
{
    shape_collection* open = shapes_open();
    shapes_add_line(open, at_x(100), at_y(200), at_x(300), at_y(200), 0xFFFFFFFFu);
    shapes_add_filled_box(open, at_x(400), at_y(300), 0.5f, 0.5f, 0xFFFFFFFFu);
    const uint32_t id = shapes_close()->id;

    // Without a viewport the vertices are drawn as given.
    sync();
    EXPECT_FLOAT_EQ(written()[0].x, at_x(100));

    shapes_batch_set_viewport(800, 600);
    shape_batch_sync s = sync();
    EXPECT_EQ(s.first_vertex, 0u); // everything goes up again
    std::vector<line_vertex> v = written();
    ASSERT_EQ(v.size(), 6u);
    EXPECT_NEAR((v[0].x + 1.0f) * 400.0f, 100.0f, 1e-3f);
    EXPECT_NEAR((v[0].y + 1.0f) * 300.0f, 200.5f, 1e-3f);
    EXPECT_NEAR((v[1].x + 1.0f) * 400.0f, 301.0f, 1e-3f);
    EXPECT_FLOAT_EQ(v[2].x, 0.0f - 0.25f + 0.0f);
    EXPECT_FLOAT_EQ(v[4].y, 0.25f);
    // The batch keeps the vertices it was given.
    EXPECT_FLOAT_EQ(xys(g_shapes_batch.vertices)[0].x, at_x(100));
    EXPECT_EQ(shapes_find(id)->vertex_count, 6u);

    // The same viewport again: nothing to upload; another: all again.
    shapes_batch_set_viewport(800, 600);
    EXPECT_EQ(sync().first_vertex, 6u);
    shapes_batch_set_viewport(1600, 1200);
    EXPECT_EQ(sync().first_vertex, 0u);
    v = written();
    EXPECT_NEAR((v[0].y + 1.0f) * 600.0f, 400.5f, 1e-3f);

    // A collection closed later goes up alone (once the buffer has room),
    // its lines placed as well.
    open = shapes_open();
    shapes_add_line(open, at_x(0), at_y(0), at_x(1), at_y(0), 0xFFFFFFFFu);
    shapes_close();
    EXPECT_EQ(sync().reallocate, 1);
    open = shapes_open();
    shapes_add_line(open, at_x(10), at_y(20), at_x(30), at_y(20), 0xFFFFFFFFu);
    shapes_close();
    s = sync();
    ASSERT_EQ(s.reallocate, 0);
    ASSERT_EQ(s.first_vertex, 8u);
    v = written(s.first_vertex);
    ASSERT_EQ(v.size(), 2u);
    EXPECT_NEAR((v[0].x + 1.0f) * 800.0f, 20.0f, 1e-3f);
    EXPECT_NEAR((v[0].y + 1.0f) * 600.0f, 40.5f, 1e-3f);
    EXPECT_NEAR((v[1].x + 1.0f) * 800.0f, 61.0f, 1e-3f);
}

TEST_F(ShapeBatch, DrawRunsJoinAcrossCollectionsAndFollowVisibility)
{
    auto draw_runs = [] {
        std::vector<std::pair<uint8_t, uint32_t>> out;
        const shape_draw_run* r = static_cast<const shape_draw_run*>(g_shapes_batch.draw_runs.data);
        for (uint32_t i = 0; i < g_shapes_batch.draw_runs.count; ++i) {
            EXPECT_EQ(r[i].first, i == 0 ? 0u : r[i - 1].first + r[i - 1].count);
            out.push_back({r[i].kind, r[i].count});
        }
        return out;
    };
    using run = std::pair<uint8_t, uint32_t>;
    const uint32_t a = lines({1, 2});
    const uint32_t b = lines({3});
    sync();
    EXPECT_THAT(draw_runs(), testing::ElementsAre(run{SHAPE_LINES, 6})); // lines only: one draw

    shape_collection* open = shapes_open();
    shapes_add_filled_box(open, 0, 0, 1, 1, 0xFFFFFFFFu);
    shapes_add_line(open, 0, 0, 1, 1, 0xFFFFFFFFu);
    const uint32_t c = shapes_close()->id;
    const uint32_t d = lines({4});
    sync();
    EXPECT_THAT(draw_runs(),
                testing::ElementsAre(run{SHAPE_LINES, 6}, run{SHAPE_TRIANGLES, 6}, run{SHAPE_LINES, 4}));
    EXPECT_THAT(draw_list(), testing::ElementsAre(0, 1, 2, 3, 4, 5, 6, 7, 8, 6, 8, 9, 10, 11, 12, 13));

    shapes_set_visible(shapes_find(c), 0);
    sync();
    EXPECT_THAT(draw_runs(), testing::ElementsAre(run{SHAPE_LINES, 8}));
    shapes_set_visible(shapes_find(c), 1);
    shapes_erase(shapes_find(a)); // d moves first: lines, fill, lines
    shapes_set_visible(shapes_find(b), 0);
    sync();
    EXPECT_THAT(draw_runs(), testing::ElementsAre(run{SHAPE_LINES, 2}, run{SHAPE_TRIANGLES, 6}, run{SHAPE_LINES, 2}));
    (void)d;
}

}
