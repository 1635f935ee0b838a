// GL-free tests of the renderer's layout logic: colour words, shape
// geometry, collection bookkeeping and the one-draw batch, the glyph atlas,
// text layout and gathering, sprite sizes and the input conversions.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "2d_layout.h"
#include "atlas_layout.h"
#include "input_map.h"
#include "sprite_record.h"
#include "text.h"
#include "text_group.h"
#include "text_layout.h"
#include "window.h"
#include "logic_fixtures.h"

namespace {

using testing::HasSubstr;

// --- colour words -----------------------------------------------------------

struct colour_case {
    // Red is the highest byte and alpha the lowest, whatever the byte order of the machine.
    uint32_t word;
    float r, g, b, a;
};

TEST(ColourWord, EachByteBecomesOneChannelOver255)
{
    // The cases with one byte set catch swapped channels; the last has four different bytes, so
    // each channel must come from its own place, such as 0x34 / 255 for green.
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

// --- shape geometry ---------------------------------------------------------

class ShapeList : public testing::Test {
protected:
    // The collection list is global, so it is set up and released around each test; otherwise ids
    // and open collections would leak from one test into the next.
    void SetUp() override { shapes_list_init(); }
    void TearDown() override { shapes_list_release(); }

    // Gives the ids in array order, which is also the order the batch lays collections out in. An
    // erase can change that order.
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

    // Each edge is a separate line with two vertices of its own, so every corner appears twice:
    // once as the end of one edge and once as the start of the next. The last vertex returns to
    // the first corner.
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
        // The indices simply count up, because no vertex is shared between edges.
        EXPECT_EQ(index[i], i);
    }

    // A line after the box continues the numbering; vertices are not shared.
    ASSERT_EQ(shapes_add_line(shapes, 0.0f, 0.0f, 0.1f, 0.2f, 0xFF0000FFu), 1);
    ASSERT_EQ(shapes->indices.count, 10u);
    // Both data pointers are read again after the add, since growing the vectors may have moved
    // their storage.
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
    // 32767 lines of two vertices each make 65534, which leaves just two of the 65536 values a
    // 16-bit index can hold.
    for (uint32_t i = 0; i < 32767; ++i) {
        ASSERT_EQ(shapes_add_line(shapes, 0.0f, 0.0f, 1.0f, 1.0f, 0xFFFFFFFFu), 1);
    }
    ASSERT_EQ(shapes->vertices.count, 65534u);
    // Eight more vertices do not fit: the box is refused whole.
    EXPECT_EQ(shapes_add_box(shapes, 0.0f, 0.0f, 1.0f, 1.0f, 0xFFFFFFFFu), 0);
    // A refused shape leaves both vectors as they were, so no partial box with dangling indices
    // stays behind.
    EXPECT_EQ(shapes->vertices.count, 65534u);
    EXPECT_EQ(shapes->indices.count, 65534u);
    // The last line that fits takes the last two 16-bit indices.
    EXPECT_EQ(shapes_add_line(shapes, 0.0f, 0.0f, 1.0f, 1.0f, 0xFFFFFFFFu), 1);
    const uint16_t* index = static_cast<const uint16_t*>(shapes->indices.data);
    EXPECT_EQ(index[65535], 65535u);
    // All 65536 indices are used now, so even a single line is refused, and the count stays put
    // instead of wrapping to 0.
    EXPECT_EQ(shapes_add_line(shapes, 0.0f, 0.0f, 1.0f, 1.0f, 0xFFFFFFFFu), 0);
    EXPECT_EQ(shapes->vertices.count, 65536u);
}

// Follows one collection through its states: open and reachable only through shapes_open, then
// closed and found by its id, then erased with its id retired for good.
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
    // This goes through a second shapes_open call, so the four vertices checked below prove that
    // both lines went into one collection.
    shapes_add_line(shapes_open(), 0, 0, 1, 1, 0xFFFFFFFFu);
    EXPECT_EQ(first->vertices.count, 4u);

    const uint32_t a = shapes_close()->id;
    EXPECT_EQ(shapes_close(), nullptr);
    // The comma operator opens a collection and then closes it at once. Closing an empty
    // collection still returns a record with an id of its own.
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
    // The array goes from ids 0, 1, 2 to 2, 1: the last record fills the gap instead of the rest
    // shifting down, so an erase does not keep the draw order.
    shapes_erase(shapes_find(ids[0]));
    EXPECT_THAT(drawn_ids(), testing::ElementsAre(ids[2], ids[1]));
}

TEST_F(ShapeList, OpenCollectionSurvivesBeingMovedByAnErase)
{
    shapes_open();
    const uint32_t closed = shapes_close()->id;
    // This pointer holds only until the erase below. Records live by value in one array, so
    // removing any of them can move the open one.
    shape_collection* open = shapes_open();
    shapes_add_box(open, -0.5f, -0.5f, 0.5f, 0.5f, 0x11223344u);

    shapes_erase(shapes_find(closed)); // the open record moves into place 0
    // From here on the test uses g_current_shapes, because the local pointer still names the place
    // the record left. The erase has to redirect the global along with the record.
    ASSERT_NE(g_current_shapes, nullptr);
    EXPECT_EQ(g_current_shapes, static_cast<shape_collection*>(g_shapes_collection.data));
    // The geometry has to travel with the record: eight vertices of the box, with red still 0x11 /
    // 255.
    EXPECT_EQ(g_current_shapes->vertices.count, 8u);
    EXPECT_FLOAT_EQ(static_cast<const line_vertex*>(g_current_shapes->vertices.data)[0].r, 0x11 / 255.0f);
    EXPECT_EQ(shapes_open(), g_current_shapes);
    const shape_collection* done = shapes_close();
    // The id moves with the record as well; it does not depend on the place in the array.
    EXPECT_EQ(done->id, closed + 1);
    EXPECT_EQ(done->vertices.count, 8u);
}

TEST_F(ShapeList, ShowAndHideKeepGeometry)
{
    shape_collection* open = shapes_open();
    shapes_add_line(open, 0, 0, 1, 1, 0xFFFFFFFFu);
    const uint32_t id = shapes_close()->id;
    // Hiding only changes the flag. The two vertices must survive, since showing the collection
    // again adds no geometry.
    shapes_set_visible(shapes_find(id), 0);
    EXPECT_EQ(shapes_find(id)->vertices.count, 2u);
    EXPECT_EQ(shapes_find(id + 100), nullptr);
}

// --- the batch drawn in one call --------------------------------------------

class ShapeBatch : public ShapeList {
protected:
    // A closed collection of lines starting at x = 1, 2, ... (one x per line).
    static uint32_t lines(std::initializer_list<float> xs)
    {
        // If a collection is already open, shapes_open returns that one, so the lines join it and
        // the close below finishes it. One of the tests relies on this.
        shape_collection* open = shapes_open();
        for (float x : xs) {
            shapes_add_line(open, x, 0.0f, x, 1.0f, 0xFFFFFFFFu);
        }
        return shapes_close()->id;
    }

    // Brings g_shapes_batch up to date with the closed collections and returns what a renderer
    // would have to upload: from which vertex on, whether the buffer needs new storage, and
    // whether the draw list is new.
    static shape_batch_sync sync()
    {
        shape_batch_sync out = {};
        EXPECT_EQ(shapes_batch_sync(&out), 1);
        return out;
    }

    // Copies the list, so a result stays valid when a later sync changes the batch.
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
        // Steps by two because each line contributes a start and an end vertex.
        for (uint32_t i = 0; i < g_shapes_batch.vertices.count; i += 2) {
            xs.push_back(v[i].x);
        }
        return xs;
    }
};

TEST_F(ShapeBatch, DrawListFollowsShowHideAndDestroyInCollectionOrder)
{
    // Two lines take vertices 0 to 3, so b starts at 4 and c at 6. The draw lists below follow
    // from these ranges.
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
    // first_vertex is where the upload starts. Equal to the vertex count, here 8, it means that no
    // vertex has to go up.
    EXPECT_EQ(s.first_vertex, 8u);
    EXPECT_EQ(s.draw_list_changed, 0);

    shapes_set_visible(shapes_find(b), 0);
    s = sync();
    EXPECT_EQ(s.first_vertex, 8u); // the vertices stay where they are
    EXPECT_EQ(s.draw_list_changed, 1);
    // Only the indices 4 and 5 of b are gone. Its vertices keep their room in the buffer, so
    // showing it again needs a new draw list but no vertex upload.
    EXPECT_THAT(draw_list(), testing::ElementsAre(0, 1, 2, 3, 6, 7));
    shapes_set_visible(shapes_find(b), 0); // no change: no new draw list
    EXPECT_EQ(sync().draw_list_changed, 0);
    shapes_set_visible(shapes_find(b), 1);
    EXPECT_EQ(sync().draw_list_changed, 1);
    EXPECT_THAT(draw_list(), testing::ElementsAre(0, 1, 2, 3, 4, 5, 6, 7));

    // Destroying a moves c into its place: drawn c, b, laid out without a hole.
    shapes_erase(shapes_find(a));
    s = sync();
    // Four vertices remain and the buffer had room for at least eight, so the storage is kept. All
    // of them are uploaded from 0 because both collections changed place.
    EXPECT_EQ(s.reallocate, 0);
    EXPECT_EQ(s.first_vertex, 0u);
    EXPECT_EQ(s.draw_list_changed, 1);
    EXPECT_THAT(line_xs(), testing::ElementsAre(4.0f, 3.0f));
    EXPECT_THAT(draw_list(), testing::ElementsAre(0, 1, 2, 3));
    // base_vertex is the start of a collection in the batch, and each sync that moves vertices
    // updates it: c takes 0 and 1, b follows at 2.
    EXPECT_EQ(shapes_find(c)->base_vertex, 0u);
    EXPECT_EQ(shapes_find(b)->base_vertex, 2u);
}

// Each step closes one more collection and syncs, so the expected values build on the steps
// before. A sync that fits uploads only the tail; one that reallocates starts over from vertex 0.
TEST_F(ShapeBatch, ClosingAppendsAndGrowsTheBufferByDoubling)
{
    struct step {
        uint32_t lines;
        uint8_t reallocate;
        uint32_t first_vertex, capacity;
    };
    // The vertex totals are 4, 6, 8 and 14. 6 is past 4, so the capacity doubles to 8; 8 still
    // fits exactly and goes up from vertex 6; 14 is past 8, so it doubles to 16.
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
    // x rises by one per line over all steps, so this order shows that neither growing nor
    // appending lost or moved a line.
    EXPECT_THAT(line_xs(), testing::ElementsAre(1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f));
}

TEST_F(ShapeBatch, OpenCollectionIsDrawnOnlyOnceClosed)
{
    const uint32_t closed = lines({1});
    shape_collection* open = shapes_open();
    shapes_add_line(open, 2, 0, 2, 1, 0xFFFFFFFFu);
    // The list changes because of the closed collection alone; the two vertices of the open one
    // appear in neither the vertices nor the indices.
    EXPECT_EQ(sync().draw_list_changed, 1);
    EXPECT_THAT(draw_list(), testing::ElementsAre(0, 1));
    EXPECT_THAT(line_xs(), testing::ElementsAre(1.0f));

    // The open record moves to the front; closed, it is drawn first.
    shapes_erase(shapes_find(closed));
    EXPECT_EQ(sync().draw_list_changed, 1);
    // The only drawn collection is gone and the open one does not count yet, so the changed list
    // is empty.
    EXPECT_TRUE(draw_list().empty());
    lines({3}); // joins the open collection
    sync();
    // The line at x = 2 was added before the erase and the one at 3 after it. Both belong to one
    // collection, which the batch takes in once it is closed.
    EXPECT_THAT(line_xs(), testing::ElementsAre(2.0f, 3.0f));
    EXPECT_THAT(draw_list(), testing::ElementsAre(0, 1, 2, 3));
}

TEST_F(ShapeBatch, IndicesGoPastSixteenBitsAcrossCollections)
{
    // Each collection keeps to its own 16-bit index space; the batch does not.
    for (int n = 0; n < 2; ++n) {
        shape_collection* open = shapes_open();
        // 32768 lines fill a collection to the last 16-bit index, 65535.
        for (uint32_t i = 0; i < 32768; ++i) {
            ASSERT_EQ(shapes_add_line(open, 0.0f, 0.0f, 1.0f, 1.0f, 0xFFFFFFFFu), 1);
        }
        shapes_close();
    }
    sync();
    // Two full collections give 2 * 65536 = 131072 indices. The second one is shifted by 65536, so
    // its last index is 131071 and needs 32-bit draw indices.
    ASSERT_EQ(g_shapes_batch.draw_indices.count, 131072u);
    EXPECT_EQ(draw_list().back(), 131071u);
}

// --- glyph atlas ------------------------------------------------------------

struct size_case {
    // The first three fields are the measured input, width and height the expected atlas. The
    // height has to hold max_rows + max_top.
    int64_t total_width;
    uint32_t max_rows;
    int64_t max_top;
    uint32_t width, height;
};

TEST(Atlas, SizesArePowersOfTwoFromFour)
{
    // Each side is the smallest power of two that is not below the need, and at least 4. The 5, 1,
    // 4 case needs 5 by 1 + 4 = 5 and gets 8 x 8; an exact 64 stays 64, while 1025 goes up to
    // 2048.
    const size_case cases[] = {
        {700, 20, 25, 1024, 64}, // places sum to 700, rows + top = 45
        {3, 3, 0, 4, 4},
        {0, 0, 0, 4, 4},
        {4, 4, 0, 4, 4},
        {5, 1, 4, 8, 8},
        {40, 26, 25, 64, 64}, // the two-glyph example
        {1025, 64, 0, 2048, 64},
    };
    for (const size_case& c : cases) {
        // The initialiser follows the field order of atlas_measure, which starts with max_top,
        // unlike the order in size_case.
        atlas_measure m = {c.max_top, c.total_width, c.max_rows, 0};
        uint32_t w = 0;
        uint32_t h = 0;
        atlas_size(&m, &w, &h);
        SCOPED_TRACE(testing::Message() << c.total_width << " x " << c.max_rows << "+" << c.max_top);
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
    }
    // The next power of two would be 2^32, which does not fit in 32 bits; 0 reports that.
    EXPECT_EQ(atlas_power_of_two((int64_t{1} << 31) + 1), 0u);
}

// Walks the two passes of building an atlas: measure all glyphs first, then place them one by one
// with a running pen. The order matters, because the placing needs the final max_top.
TEST(Atlas, TwoGlyphExample)
{
    atlas_measure m;
    atlas_measure_init(&m);
    atlas_measure_add(&m, &k_glyph_A);
    atlas_measure_add(&m, &k_glyph_g);
    EXPECT_EQ(m.max_top, 25);
    // Each glyph takes its advance plus 2 pixels: 22 for A and 18 for g.
    EXPECT_EQ(m.total_width, 40);
    EXPECT_EQ(m.max_rows, 26u);
    uint32_t w = 0;
    uint32_t h = 0;
    atlas_size(&m, &w, &h);
    EXPECT_EQ(w, 64u);
    EXPECT_EQ(h, 64u);

    const atlas_place a = atlas_place_glyph(&m, 0, &k_glyph_A);
    EXPECT_EQ(a.left, 0);
    EXPECT_EQ(a.top, 0);
    const int64_t pen = atlas_advance(&k_glyph_A);
    EXPECT_EQ(pen, 22);
    // The top is max_top less the glyph's own top, which puts all glyphs on one baseline: 25 - 19
    // = 6.
    const atlas_place g = atlas_place_glyph(&m, pen, &k_glyph_g);
    EXPECT_EQ(g.left, 22);
    EXPECT_EQ(g.top, 6);

    // Texture values are divided by the atlas size and screen values by the window size. For g
    // that is 22 / 64 = 0.34375 on the left and 14 / 64 = 0.21875 wide, but 14 / 800 = 0.0175 wide
    // on the screen. top_shift is 6 / 600 = 0.01.
    const glyph_info info = atlas_glyph_info(&g, w, h, 800, 600);
    EXPECT_FLOAT_EQ(info.tex_top, 0.09375f);
    EXPECT_FLOAT_EQ(info.tex_left, 0.34375f);
    EXPECT_FLOAT_EQ(info.tex_width, 0.21875f);
    EXPECT_FLOAT_EQ(info.tex_height, 0.40625f);
    EXPECT_FLOAT_EQ(info.width, 0.0175f);
    EXPECT_FLOAT_EQ(info.height, 26.0f / 600.0f);
    EXPECT_FLOAT_EQ(info.top_shift, 0.01f);

    const glyph_info info_a = atlas_glyph_info(&a, w, h, 800, 600);
    EXPECT_FLOAT_EQ(info_a.tex_width, 18.0f / 64.0f);
    EXPECT_FLOAT_EQ(info_a.width, 0.0225f);
    // A has the highest top of the two, so it needs no shift down.
    EXPECT_FLOAT_EQ(info_a.top_shift, 0.0f);
}

TEST(Atlas, PixelDivisionTruncatesTowardZero)
{
    atlas_measure m;
    atlas_measure_init(&m);
    // The metrics come in 64ths of a pixel. 63 of them are dropped, not rounded up: the advance is
    // 20 + 2 = 22 and the top is 10.
    const atlas_glyph_metrics glyph = {20 * 64 + 63, 10 * 64 + 63, 5, 5};
    atlas_measure_add(&m, &glyph);
    EXPECT_EQ(m.max_top, 10);
    EXPECT_EQ(m.total_width, 22);
    // A glyph below the baseline does not lower max_top below 0.
    atlas_measure init;
    atlas_measure_init(&init);
    const atlas_glyph_metrics low = {10 * 64, -3 * 64 - 10, 4, 2};
    atlas_measure_add(&init, &low);
    EXPECT_EQ(init.max_top, 0);
}

// The grey bitmap copy: an atlas of 16 x 8 words with guards around it.
class AtlasCopy : public testing::Test {
protected:
    static constexpr uint32_t kWidth = 16;
    static constexpr uint32_t kHeight = 8;
    static constexpr uint32_t kGuard = 64;
    // The guard words on both sides take any write that strays past the atlas, so it shows up as a
    // changed value and not as a crash or silent damage.
    std::vector<uint32_t> storage = std::vector<uint32_t>(kWidth * kHeight + 2 * kGuard, 0xDEADBEEFu);
    // Points into storage, so it has to be declared after it: members are initialised in the order
    // of declaration.
    uint32_t* pixels = storage.data() + kGuard;

    void SetUp() override { std::fill(pixels, pixels + kWidth * kHeight, 0u); }
    uint32_t at(uint32_t column, uint32_t row) const { return pixels[row * kWidth + column]; }
    // Covers only the words before the first and after the last row. A write past the right edge
    // lands in the next row and is not seen here.
    void expect_guards_intact() const
    {
        for (uint32_t i = 0; i < kGuard; ++i) {
            ASSERT_EQ(storage[i], 0xDEADBEEFu);
            ASSERT_EQ(storage[kGuard + kWidth * kHeight + i], 0xDEADBEEFu);
        }
    }
};

TEST_F(AtlasCopy, GreyBecomesWhiteWordsWithOpaqueAlpha)
{
    const uint8_t bitmap[2 * 3] = {0x00, 0x80, 0xFF, 0x10, 0x20, 0x30};
    // The place is left 4, top 2, width 3, height 2, so it covers columns 4 to 6 of rows 2 and 3.
    // The pixels checked as 0 below lie just outside each side.
    const atlas_place place = {4, 2, 3, 2};
    atlas_copy_grey(pixels, kWidth, kHeight, &place, bitmap, 3, 2);
    EXPECT_EQ(at(4, 2), 0x000000FFu); // inside the glyph box alpha is 255 even for 0 coverage
    EXPECT_EQ(at(5, 2), 0x808080FFu);
    EXPECT_EQ(at(6, 2), 0xFFFFFFFFu);
    EXPECT_EQ(at(4, 3), 0x101010FFu);
    EXPECT_EQ(at(6, 3), 0x303030FFu);
    EXPECT_EQ(at(3, 2), 0u);
    EXPECT_EQ(at(7, 2), 0u);
    EXPECT_EQ(at(4, 1), 0u);
    EXPECT_EQ(at(4, 4), 0u);
}

TEST_F(AtlasCopy, PaddedAndBottomUpRows)
{
    // Rows 4 bytes apart, 2 used; pitch -4 stores the top row last.
    const uint8_t bitmap[2 * 4] = {1, 2, 99, 99, 3, 4, 99, 99};
    const atlas_place place = {0, 0, 2, 2};
    atlas_copy_grey(pixels, kWidth, kHeight, &place, bitmap, 4, 2);
    // The top byte of a word is the red channel, which equals the grey value, so the shift gives
    // back the bitmap byte.
    EXPECT_EQ(at(0, 0) >> 24, 1u);
    EXPECT_EQ(at(1, 1) >> 24, 4u);
    // The padding value 99 must not reach the atlas; column 2 is where it would land if the pitch
    // were taken for the width.
    EXPECT_EQ(at(2, 0), 0u);
    const atlas_place lower = {8, 0, 2, 2};
    // With a negative pitch the pointer passed is still the start of the buffer. The top row is
    // then the last one stored, so 3 comes first and 2 ends up at the lower right.
    atlas_copy_grey(pixels, kWidth, kHeight, &lower, bitmap, -4, 2);
    EXPECT_EQ(at(8, 0) >> 24, 3u);
    EXPECT_EQ(at(9, 1) >> 24, 2u);
}

TEST_F(AtlasCopy, WritesStayInsideTheAtlas)
{
    std::vector<uint8_t> bitmap(20 * 20, 0xAA);
    // The first place has room for only 4 columns and 3 rows of the 20 x 20 bitmap. The second
    // needs the skipped part of the bitmap handled on the source side too, as its first columns
    // and rows fall outside.
    const atlas_place places[] = {
        {12, 5, 20, 20},  // past the right and bottom edges
        {-3, -2, 20, 20}, // before the left and top edges
    };
    for (const atlas_place& place : places) {
        atlas_copy_grey(pixels, kWidth, kHeight, &place, bitmap.data(), 20, 20);
    }
    expect_guards_intact();
    EXPECT_EQ(at(15, 7), 0xAAAAAAFFu);
    EXPECT_EQ(at(0, 0), 0xAAAAAAFFu);
}

TEST(AtlasClipping, WideAndLowGlyphsKeepToTheirPlace)
{
    // W is wider than its advance + 2; _ hangs below the baseline; x is normal.
    const atlas_glyph_metrics wide = {6 * 64, 5 * 64, 12, 5};
    const atlas_glyph_metrics low = {6 * 64, -2 * 64, 6, 2};
    const atlas_glyph_metrics normal = {4 * 64, 3 * 64, 4, 3};
    const atlas_glyph_metrics* glyphs[] = {&wide, &low, &normal};

    atlas_measure m;
    atlas_measure_init(&m);
    for (const atlas_glyph_metrics* g : glyphs) {
        atlas_measure_add(&m, g);
    }
    uint32_t w = 0;
    uint32_t h = 0;
    atlas_size(&m, &w, &h);
    EXPECT_EQ(m.max_top, 5);
    EXPECT_EQ(w, 32u); // 8 + 8 + 6
    EXPECT_EQ(h, 16u); // the underscore's bottom lies at row 5 + 2 + 2 = 9, past 5 + 5

    std::vector<uint32_t> pixels(w * h, 0);
    // One bitmap serves all three glyphs: 12 x 5 bytes is the size of the largest, and the others
    // read fewer.
    std::vector<uint8_t> ink(12 * 5, 0xFF);
    int64_t pen = 0;
    std::vector<atlas_place> places;
    for (const atlas_glyph_metrics* g : glyphs) {
        places.push_back(atlas_place_glyph(&m, pen, g));
        atlas_copy_grey(pixels.data(), w, h, &places.back(), ink.data(), static_cast<int32_t>(g->width), g->rows);
        // The pen moves by the advance and not by the ink width, so cutting a wide glyph does not
        // push the next ones along.
        pen += atlas_advance(g);
    }
    // The placement of the others does not change.
    EXPECT_EQ(places[1].left, 8);
    // A negative top adds to the row: 5 + 2 = 7. For x it is 5 - 3 = 2.
    EXPECT_EQ(places[1].top, 7);
    EXPECT_EQ(places[2].left, 16);
    EXPECT_EQ(places[2].top, 2);
    // The wide glyph is cut at its place (8 columns), so column 8 belongs to _.
    EXPECT_EQ(places[0].width, 8u);
    EXPECT_EQ(pixels[0 * w + 7], 0xFFFFFFFFu);
    EXPECT_EQ(pixels[0 * w + 8], 0u);
    // The underscore's rows lie inside the atlas.
    EXPECT_EQ(pixels[8 * w + 8], 0xFFFFFFFFu);
    EXPECT_EQ(pixels[9 * w + 8], 0u);
    const glyph_info info = atlas_glyph_info(&places[0], w, h, 800, 600);
    // The cut width counts for both the texture and the screen. Using 12 for either would stretch
    // the glyph or show part of its neighbour.
    EXPECT_FLOAT_EQ(info.tex_width, 8.0f / 32.0f);
    EXPECT_FLOAT_EQ(info.width, 8.0f / 800.0f);
}

TEST(AtlasClipping, EmptyBitmapStillAdvances)
{
    // A space has an advance but no bitmap. It still takes 10 + 2 = 12 columns, and its quad has
    // no area.
    const atlas_glyph_metrics space = {10 * 64, 0, 0, 0};
    atlas_measure m;
    atlas_measure_init(&m);
    atlas_measure_add(&m, &space);
    EXPECT_EQ(m.total_width, 12);
    const atlas_place place = atlas_place_glyph(&m, 0, &space);
    const glyph_info info = atlas_glyph_info(&place, 16, 4, 800, 600);
    EXPECT_FLOAT_EQ(info.width, 0.0f);
    EXPECT_FLOAT_EQ(info.height, 0.0f);
    EXPECT_FLOAT_EQ(info.tex_width, 0.0f);
    EXPECT_FLOAT_EQ(info.tex_height, 0.0f);
}

// --- text layout ------------------------------------------------------------

struct expected_vertex {
    float x, y, u, v;
};

// Positions are sums of floats and get a small absolute tolerance; texture coordinates are
// compared to within a few representable floats.
void expect_vertices(const ordered_vector& vertices, const std::vector<expected_vertex>& expected)
{
    // The count is checked first, as the loop would otherwise read past the vertices. A failure
    // returns from this helper only, not from the calling test.
    ASSERT_EQ(vertices.count, expected.size());
    const text_vertex* v = static_cast<const text_vertex*>(vertices.data);
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(v[i].x, expected[i].x, 1e-6);
        EXPECT_NEAR(v[i].y, expected[i].y, 1e-6);
        EXPECT_FLOAT_EQ(v[i].u, expected[i].u);
        EXPECT_FLOAT_EQ(v[i].v, expected[i].v);
    }
}

std::vector<uint16_t> indices_of(const ordered_vector& indices)
{
    const uint16_t* data = static_cast<const uint16_t*>(indices.data);
    return std::vector<uint16_t>(data, data + indices.count);
}

class TextLayout : public testing::Test {
protected:
    example_glyphs glyphs;
    ordered_vector vertices;
    ordered_vector indices;

    void SetUp() override
    {
        ordered_vector_init_vector(&vertices, sizeof(text_vertex));
        ordered_vector_init_vector(&indices, sizeof(uint16_t));
    }
    void TearDown() override
    {
        ordered_vector_clear_free(&vertices);
        ordered_vector_clear_free(&indices);
    }
    // Lays out for a window 800 wide and returns what was logged meanwhile, so an empty result
    // also means that no character was missing or cut.
    std::string lay_out(const wchar_t* string, float x, float y, uint8_t centered)
    {
        testing::internal::CaptureStderr();
        EXPECT_EQ(text_layout(&glyphs.table, string, x, y, centered, 800, &vertices, &indices, nullptr), 1);
        return testing::internal::GetCapturedStderr();
    }
    // Needs at least one vertex; on an empty vector there is nothing to read.
    float first_x() const { return static_cast<const text_vertex*>(vertices.data)[0].x; }
};

TEST_F(TextLayout, TwoGlyphExample)
{
    EXPECT_EQ(lay_out(L"Ag", 0.0f, 0.0f, 0), "");
    // g hangs 6 pixels below the top of the line, 6 / 600, and is 26 rows tall. y points up, so
    // both are subtracted.
    const float g_top = -0.01f;
    const float g_bottom = -0.01f - 26.0f / 600.0f;
    // Each glyph gives four vertices: top left, top right, bottom left, bottom right. A is 18
    // pixels wide and 3 more follow before the next glyph, so g starts at 21 / 800 = 0.02625 and
    // ends at 35 / 800 = 0.04375.
    expect_vertices(vertices, {
                                  {0.0f, 0.0f, 0.0f, 0.0f},
                                  {0.0225f, 0.0f, 0.28125f, 0.0f},
                                  {0.0f, -25.0f / 600.0f, 0.0f, 0.390625f},
                                  {0.0225f, -25.0f / 600.0f, 0.28125f, 0.390625f},
                                  {0.02625f, g_top, 0.34375f, 0.09375f},
                                  {0.04375f, g_top, 0.5625f, 0.09375f},
                                  {0.02625f, g_bottom, 0.34375f, 0.5f},
                                  {0.04375f, g_bottom, 0.5625f, 0.5f},
                              });
    // Two triangles per quad, 0 2 1 and 1 2 3, share the diagonal. The second quad has the same
    // pattern plus 4.
    EXPECT_THAT(indices_of(indices), testing::ElementsAre(0, 2, 1, 1, 2, 3, 4, 6, 5, 5, 6, 7));
}

TEST_F(TextLayout, CentredStartsHalfTheMeasuredWidthLeft)
{
    // In pixels this is 18 + 3 + 14 + 3 = 38, or 0.0475 of 800. The gap after the last glyph
    // counts, so half the width is 0.02375.
    EXPECT_FLOAT_EQ(text_line_width(&glyphs.table, L"Ag", 800, nullptr), 0.0225f + 0.00375f + 0.0175f + 0.00375f);
    lay_out(L"Ag", 0.25f, 0.5f, 1);
    ASSERT_EQ(vertices.count, 8u);
    EXPECT_NEAR(first_x(), 0.25f - 0.02375f, 1e-6);
    EXPECT_NEAR(static_cast<const text_vertex*>(vertices.data)[0].y, 0.5f, 1e-6);
    EXPECT_NEAR(static_cast<const text_vertex*>(vertices.data)[4].x, 0.25f - 0.02375f + 0.02625f, 1e-6);
}

struct spacing_case {
    const wchar_t* string;
    uint8_t centered;
    float first_x; // where the first quad starts, for x = 0
};

TEST_F(TextLayout, SpacesMoveThePenTwentyPixels)
{
    // Two spaces are 40 / 800 = 0.05. Centred, the line is 40 + 18 + 3 = 61 pixels wide, half of
    // that is 0.038125, and A starts at 0.05 - 0.038125 = 0.011875.
    const spacing_case cases[] = {
        {L"  A", 0, 0.05f},
        {L"  A", 1, 0.05f - (0.05f + 0.0225f + 0.00375f) * 0.5f},
        {L"A", 1, -(0.0225f + 0.00375f) * 0.5f},
        {L" ", 1, 0.0f}, // nothing drawn; checked below
    };
    for (const spacing_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.centered << " \"" << c.string << "\"");
        // Both vectors are emptied so that the first vertex and the count belong to this case
        // alone.
        ordered_vector_clear(&vertices);
        ordered_vector_clear(&indices);
        EXPECT_EQ(lay_out(c.string, 0.0f, 0.0f, c.centered), "");
        // Only strings with an A draw something; for the lone space first_x would have no vertex
        // to read.
        if (wcschr(c.string, L'A') != nullptr) {
            EXPECT_NEAR(first_x(), c.first_x, 1e-6);
        } else {
            EXPECT_EQ(vertices.count, 0u);
        }
    }
    EXPECT_FLOAT_EQ(text_line_width(&glyphs.table, L"  ", 800, nullptr), 0.05f);
}

TEST_F(TextLayout, MissingCharactersAreLoggedAndSkipped)
{
    std::string log = lay_out(L"ZAq", 0.0f, 0.0f, 0);
    EXPECT_THAT(log, HasSubstr("Failed to look up character: \"Z\""));
    EXPECT_THAT(log, HasSubstr("Failed to look up character: \"q\""));
    EXPECT_EQ(count_lines(log), 2u);
    ASSERT_EQ(vertices.count, 4u);
    EXPECT_FLOAT_EQ(first_x(), 0.0f); // the pen did not move for Z

    ordered_vector_clear(&vertices);
    log = lay_out(L"Z\u00e9", 0.0f, 0.0f, 1); // centring reports each twice
    // Centring measures the line before laying it out, and both passes look up every character:
    // two missing characters times two passes give four lines.
    EXPECT_EQ(count_lines(log), 4u);
    EXPECT_THAT(log, HasSubstr("Failed to look up character: \"\xc3\xa9\""));
    EXPECT_EQ(vertices.count, 0u);

    // An empty string is valid even when centred: nothing is drawn and nothing logged.
    EXPECT_EQ(lay_out(L"", 0.0f, 0.0f, 1), "");
    EXPECT_EQ(vertices.count, 0u);
}

TEST_F(TextLayout, TextIsCutAtTheGroupIndexSpace)
{
    // 16384 quads use all 65536 vertices that 16-bit indices can reach, so one A more than that
    // must be cut.
    std::wstring many(16385, L'A');
    const std::string log = lay_out(many.c_str(), 0.0f, 0.0f, 0);
    EXPECT_EQ(vertices.count, 65536u);
    EXPECT_EQ(indices.count, 16384u * 6);
    EXPECT_EQ(indices_of(indices).back(), 65535u);
    EXPECT_THAT(log, HasSubstr("Text too long"));
    // The cut is logged once for the text, and the quads before it stay drawable, with 65535 as
    // the last index.
    EXPECT_EQ(count_lines(log), 1u);
}

struct name_case {
    uint32_t code;
    const char* utf8;
};

TEST(TextLayoutNames, CharactersAreNamedInUtf8)
{
    // The first four cases take one to four bytes. A lone surrogate and a value past 0x10FFFF are
    // not valid characters, so both come out as U+FFFD.
    const name_case cases[] = {
        {'A', "A"}, {0xE9, "\xc3\xa9"}, {0x20AC, "\xe2\x82\xac"}, {0x1F600, "\xf0\x9f\x98\x80"}, {0xD800, "\xef\xbf\xbd"},
        {0x110000, "\xef\xbf\xbd"},
    };
    for (const name_case& c : cases) {
        // Room for the longest UTF-8 form, four bytes, and the terminator.
        char name[5];
        text_character_name(c.code, name);
        EXPECT_STREQ(name, c.utf8) << std::hex << c.code;
    }
}

// --- text groups ------------------------------------------------------------

class TextGroup : public testing::Test {
protected:
    glob record = {nullptr, nullptr};
    text_group* group = nullptr;

    void SetUp() override
    {
        // text_create takes no window size, so the 800 x 600 that the example numbers assume is
        // put into the global window before any text is made.
        g_window.width = 800;
        g_window.height = 600;
        group = make_example_group();
    }
    void TearDown() override { release_example_group(group); }
};

TEST_F(TextGroup, GatherTakesVisibleTextsWithIndicesFromZero)
{
    text* first = text_create(&record, group, 0, 0.0f, 0.0f, L"Ag");
    text* second = text_create(&record, group, 0, 0.5f, 0.5f, L"g");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->group, group);
    EXPECT_EQ(group->dirty, 1);

    text_group_gather(group);
    EXPECT_EQ(group->dirty, 0);
    EXPECT_EQ(group->vertices.count, 12u);
    // Each text numbers its own vertices from 0. Gathering adds the count of those already taken,
    // so the quad of the second text, after eight vertices of the first, starts at 8.
    EXPECT_THAT(indices_of(group->indices),
                testing::ElementsAre(0, 2, 1, 1, 2, 3, 4, 6, 5, 5, 6, 7, 8, 10, 9, 9, 10, 11));

    text_hide(first);
    EXPECT_EQ(group->dirty, 1);
    text_group_gather(group);
    EXPECT_EQ(group->vertices.count, 4u);
    // With the first text hidden the second one is shifted by 0, so gathering must build the
    // indices afresh and not keep the shifted ones.
    EXPECT_THAT(indices_of(group->indices), testing::ElementsAre(0, 2, 1, 1, 2, 3));
    EXPECT_FLOAT_EQ(static_cast<const text_vertex*>(group->vertices.data)[0].x, 0.5f);

    text_hide(second);
    text_group_gather(group);
    // When all texts are hidden the index count falls to 0; nothing of the previous draw may be
    // left over.
    EXPECT_EQ(group->indices.count, 0u);

    text_show(first);
    text_set_centered(first, 1);
    EXPECT_EQ(group->dirty, 1);
    text_group_gather(group);
    // Re-centring keeps the quads made at creation.
    EXPECT_FLOAT_EQ(static_cast<const text_vertex*>(group->vertices.data)[0].x, 0.0f);
    text_set_position(first, 0.9f, 0.9f);
    text_set_string(first, L"gg");
    text_group_gather(group);
    // Two glyphs give eight vertices. The first still starts at x = 0 and not at 0.9, because
    // gathering copies the quads a text already has.
    EXPECT_EQ(group->vertices.count, 8u);
    EXPECT_FLOAT_EQ(static_cast<const text_vertex*>(group->vertices.data)[0].x, 0.0f);
}

TEST_F(TextGroup, DestroyingATextLeavesItsGroup)
{
    text* a = text_create(&record, group, 0, 0.0f, 0.0f, L"A");
    text* b = text_create(&record, group, 0, 0.0f, 0.0f, L"g");
    text* c = text_create(&record, group, 0, 0.0f, 0.0f, L"gA");
    // Adding a member again must not enter it twice, or its quads would be drawn twice and a
    // pointer to it would remain after the destroy.
    text_group_add_text_object(group, a); // already a member: nothing
    EXPECT_EQ(group->texts.count, 3u);
    // Creating the texts left the group dirty, so the flag is cleared to show that the destroy
    // itself sets it.
    group->dirty = 0;
    text_destroy(a);
    EXPECT_EQ(group->dirty, 1);
    ASSERT_EQ(group->texts.count, 2u);
    EXPECT_EQ(static_cast<text**>(group->texts.data)[0], c); // the last moved into the place
    EXPECT_EQ(static_cast<text**>(group->texts.data)[1], b);
    EXPECT_EQ(text_create(&record, nullptr, 0, 0.0f, 0.0f, L"A"), nullptr);
}

TEST_F(TextGroup, TextsPastTheIndexSpaceAreLeftOutOfTheDraw)
{
    std::wstring big(10000, L'A'); // 40000 vertices
    // Two such texts need 80000 vertices, more than the 65536 the shared 16-bit indices can reach,
    // though each fits alone.
    text* first = text_create(&record, group, 0, 0.0f, 0.0f, big.c_str());
    text* second = text_create(&record, group, 0, 0.0f, 0.0f, big.c_str());
    text* small = text_create(&record, group, 0, 0.0f, 0.0f, L"g");
    ASSERT_NE(small, nullptr);
    // Capturing starts only now, so messages from creating the texts do not mix with those of the
    // gathering.
    testing::internal::CaptureStderr();
    text_group_gather(group);
    const std::string log = testing::internal::GetCapturedStderr();
    // Gathering skips the text that does not fit and goes on: 40000 + 4 vertices. A text is taken
    // whole or not at all.
    EXPECT_EQ(group->vertices.count, 40004u); // first and small; second does not fit
    EXPECT_EQ(indices_of(group->indices).back(), 40003u);
    EXPECT_THAT(log, HasSubstr("Text group full"));

    text_hide(first);
    testing::internal::CaptureStderr();
    text_group_gather(group);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // The second text was left out of one draw only; it kept its quads and returns as soon as
    // there is room.
    EXPECT_EQ(group->vertices.count, 40004u); // second and small now
    (void)second;
}

// --- sprites ----------------------------------------------------------------

struct sprite_size_case {
    uint16_t w, h;
    float width, height, aspect;
};

TEST(SpriteRecord, LongerSideIsOne)
{
    // The sprite map is global and this test has no fixture, so it sets the map up here and must
    // empty and release it at the end.
    sprite_list_init();
    // Both sides are divided by the longer one and aspect is width over height: 3 x 1 becomes 1 by
    // 1/3 with aspect 3.
    const sprite_size_case cases[] = {
        {200, 100, 1.0f, 0.5f, 2.0f},
        {100, 200, 0.5f, 1.0f, 0.5f},
        {64, 64, 1.0f, 1.0f, 1.0f},
        {3, 1, 1.0f, 1.0f / 3.0f, 3.0f},
    };
    for (const sprite_size_case& c : cases) {
        uint32_t id = 0;
        sprite* s = sprite_record_create(c.w, c.h, &id);
        ASSERT_NE(s, nullptr);
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        EXPECT_FLOAT_EQ(s->width, c.width);
        EXPECT_FLOAT_EQ(s->height, c.height);
        EXPECT_FLOAT_EQ(s->aspect, c.aspect);
        EXPECT_EQ(s->x, 0.0f);
        EXPECT_EQ(s->y, 0.0f);
        EXPECT_EQ(map_find(&g_sprites, id), s);
    }
    // Removing a sprite takes it out of g_sprites, so the loop takes the first entry until none is
    // left and does not walk an array that changes under it.
    while (g_sprites.count > 0) {
        sprite_record_remove(static_cast<sprite*>(g_sprites.data[0].value));
    }
    sprite_list_release();
}

TEST(SpriteRecord, ScaleKeepsTheLastAspect)
{
    sprite s = {};
    // Sets the aspect to 0.4 / 0.2 = 2, which the scalings below depend on.
    sprite_set_size(&s, 0.4f, 0.2f);
    // Scaling applies the factor to the height and derives the width from the aspect: 0.2 * 0.5 =
    // 0.1, then 0.1 * 2 = 0.2.
    sprite_scale(&s, 0.5f);
    EXPECT_FLOAT_EQ(s.height, 0.1f);
    EXPECT_FLOAT_EQ(s.width, 0.2f);
    s.width = 5.0f; // changed otherwise: scaling goes by the aspect of the last set_size
    sprite_scale(&s, 2.0f);
    EXPECT_FLOAT_EQ(s.height, 0.2f);
    // The width of 5 plays no part: the height is 0.1 * 2 = 0.2 and the width follows as 0.4, not
    // 10.
    EXPECT_FLOAT_EQ(s.width, 0.4f);
    sprite_set_position(&s, -0.25f, 0.75f);
    // Playing, stopping and hiding must leave position and size alone.
    sprite_play(&s);
    sprite_stop(&s);
    sprite_show_hide(&s, 0);
    EXPECT_FLOAT_EQ(s.x, -0.25f);
    EXPECT_FLOAT_EQ(s.y, 0.75f);
    EXPECT_FLOAT_EQ(s.width, 0.4f);
}

TEST(SpriteRecord, ImageWithoutPixelsIsRefused)
{
    sprite_list_init();
    // The id starts at a recognisable value because a refusal must leave it untouched as well as
    // add nothing to the map. A side of 0 would make the aspect 0 or a division by zero.
    uint32_t id = 77;
    EXPECT_EQ(sprite_record_create(0, 10, &id), nullptr);
    EXPECT_EQ(sprite_record_create(10, 0, &id), nullptr);
    EXPECT_EQ(id, 77u);
    EXPECT_EQ(g_sprites.count, 0u);
    sprite_list_release();
}

// --- input conversions ------------------------------------------------------

struct cursor_case {
    double xpos, ypos, x, y;
};

TEST(InputMap, CursorPixelsToWindowSpace)
{
    // The corners and the centre fix the range and the flip of y. For (-8, 660) the result is -16
    // / 800 - 1 = -1.02 and 1 - 1320 / 600 = -1.2, so a cursor beyond the edge keeps its distance.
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
    // 2.9 gives 2 and -0.5 gives 0, where rounding down would give -1. Converting 1e12, NaN or
    // infinity directly to an integer is undefined in C++, so these cases need their fixed
    // results: the nearest end of the signed range, or 0 for NaN.
    const scroll_case cases[] = {
        {0.5, 0},         {1.0, 1},           {-1.0, 0xFFFFFFFFu},   {-1.7, 0xFFFFFFFFu}, {2.9, 2},
        {-0.5, 0},        {1e12, 0x7FFFFFFFu}, {-1e12, 0x80000000u}, {NAN, 0},            {INFINITY, 0x7FFFFFFFu},
    };
    for (const scroll_case& c : cases) {
        EXPECT_EQ(input_scroll_amount(c.offset), c.amount) << c.offset;
    }
}

}
