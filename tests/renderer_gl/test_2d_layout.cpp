// GL-free tests of the 2D shapes: colour words, the geometry of boxes and
// lines, collection bookkeeping (open, close, ids, show, hide, destroy) and
// the batch that draws every visible collection in one call.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "2d_layout.h"

namespace {

struct colour_case {
    uint32_t word;
    float r, g, b, a;
};

TEST(ColourWord, EachByteBecomesOneChannelOver255)
{
    const colour_case cases[] = {
        {0xFFFFFFFFu, 1.0f, 1.0f, 1.0f, 1.0f},
        {0x00000000u, 0.0f, 0.0f, 0.0f, 0.0f},
        {0xFF000080u, 1.0f, 0.0f, 0.0f, 128.0f / 255.0f},
        {0x00FF0000u, 0.0f, 1.0f, 0.0f, 0.0f},
        {0x0000FF00u, 0.0f, 0.0f, 1.0f, 0.0f},
        {0x000000FFu, 0.0f, 0.0f, 0.0f, 1.0f},
        {0x12345678u, 0x12 / 255.0f, 0x34 / 255.0f, 0x56 / 255.0f, 0x78 / 255.0f},
    };
    for (const colour_case& c : cases) {
        const line_colour got = colour_from_word(c.word);
        SCOPED_TRACE(testing::Message() << std::hex << c.word);
        EXPECT_FLOAT_EQ(got.r, c.r);
        EXPECT_FLOAT_EQ(got.g, c.g);
        EXPECT_FLOAT_EQ(got.b, c.b);
        EXPECT_FLOAT_EQ(got.a, c.a);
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
        EXPECT_FLOAT_EQ(v[i].r, 1.0f);
        EXPECT_FLOAT_EQ(v[i].g, 1.0f);
        EXPECT_FLOAT_EQ(v[i].b, 1.0f);
        EXPECT_FLOAT_EQ(v[i].a, 1.0f);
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
    EXPECT_FLOAT_EQ(v[9].r, 1.0f);
    EXPECT_FLOAT_EQ(v[9].g, 0.0f);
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
    EXPECT_FLOAT_EQ(static_cast<const line_vertex*>(g_current_shapes->vertices.data)[0].r, 0x11 / 255.0f);
    EXPECT_EQ(shapes_open(), g_current_shapes);
    const shape_collection* done = shapes_close();
    EXPECT_EQ(done->id, closed + 1);
    EXPECT_EQ(done->vertices.count, 8u);
}

TEST_F(ShapeList, ShowAndHideKeepGeometry)
{
    shape_collection* open = shapes_open();
    shapes_add_line(open, 0, 0, 1, 1, 0xFFFFFFFFu);
    const uint32_t id = shapes_close()->id;
    shapes_set_visible(shapes_find(id), 0);
    EXPECT_EQ(shapes_find(id)->vertices.count, 2u);
    EXPECT_EQ(shapes_find(id + 100), nullptr);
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

    // Destroying a moves c into its place: drawn c, b, laid out without a hole.
    shapes_erase(shapes_find(a));
    s = sync();
    EXPECT_EQ(s.reallocate, 0);
    EXPECT_EQ(s.first_vertex, 0u);
    EXPECT_EQ(s.draw_list_changed, 1);
    EXPECT_THAT(line_xs(), testing::ElementsAre(4.0f, 3.0f));
    EXPECT_THAT(draw_list(), testing::ElementsAre(0, 1, 2, 3));
    EXPECT_EQ(shapes_find(c)->base_vertex, 0u);
    EXPECT_EQ(shapes_find(b)->base_vertex, 2u);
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

}
