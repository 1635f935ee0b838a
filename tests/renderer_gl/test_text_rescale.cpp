// GL-free tests of text kept at its pixel size as the view changes: glyph
// records and quads scale about each text's place, and back again to the
// very values they had.
#include <gtest/gtest.h>

#include <vector>

#include "logic_fixtures.h"
#include "text.h"
#include "text_group.h"
#include "text_layout.h"
#include "text_rescale.h"
#include "window.h"

namespace {

using tarrow_test::make_example_group;
using tarrow_test::release_example_group;

// Returns a copy, so quads read before a rescale can still be compared with the text's own array
// after it has changed.
std::vector<text_vertex> vertices_of(const text* t)
{
    const text_vertex* v = static_cast<const text_vertex*>(t->vertices.data);
    return std::vector<text_vertex>(v, v + t->vertices.count);
}

// Each test gets its own group laid out for an 800 x 600 window. The group list is set up before
// the group is made and released after it.
class TextRescale : public testing::Test {
protected:
    glob record = {nullptr, nullptr};
    text_group* group = nullptr;
    void SetUp() override
    {
        text_group_list_init();
        // Glyph sizes are in window units, so the window needs its size before the group is made.
        // Setting it for every test also undoes the 1600 x 900 the first test leaves in g_window.
        window_state_resize(&g_window, 800, 600, 800, 600);
        group = make_example_group();
    }
    void TearDown() override
    {
        release_example_group(group);
        text_group_list_release();
    }
};

TEST_F(TextRescale, TextKeepsItsPixelSizeAboutItsPlace)
{
    text* left = text_create(&record, group, 0, -0.5f, 0.5f, L"Ag");
    text* centred = text_create(&record, group, 1, 0.25f, -0.25f, L"gA g");
    ASSERT_NE(left, nullptr);
    ASSERT_NE(centred, nullptr);
    const std::vector<text_vertex> left_before = vertices_of(left);
    const std::vector<text_vertex> centred_before = vertices_of(centred);
    const glyph_info g_before = *static_cast<glyph_info*>(map_find(&group->glyphs, 'g'));
    // Cleared so that the 1 expected below can only come from the rescale.
    group->dirty = 0;

    // Twice as wide, half again as tall: window units per pixel halve and shrink by a third.
    text_groups_rescale(800, 600, 1600, 900);
    EXPECT_EQ(group->dirty, 1);
    const glyph_info* g = static_cast<glyph_info*>(map_find(&group->glyphs, 'g'));
    // A glyph 14 pixels wide measures 14 / 800 = 0.0175 before and 14 / 1600 = 0.00875 after, so
    // it still covers 14 pixels.
    EXPECT_FLOAT_EQ(g->width, 14.0f / 1600);
    EXPECT_FLOAT_EQ(g->height, 26.0f / 900);
    EXPECT_FLOAT_EQ(g->top_shift, 6.0f / 900);
    EXPECT_EQ(g->tex_left, g_before.tex_left); // the atlas is untouched
    EXPECT_EQ(g->tex_width, g_before.tex_width);
    const std::vector<text_vertex> left_wide = vertices_of(left);
    ASSERT_EQ(left_wide.size(), left_before.size());
    for (size_t i = 0; i < left_wide.size(); ++i) {
        // Taking off the text's place (-0.5, 0.5) leaves a corner's offset, and times the window
        // size that is in pixels: 0.0175 * 800 and 0.00875 * 1600 both give 14.
        EXPECT_NEAR((left_wide[i].x + 0.5f) * 1600, (left_before[i].x + 0.5f) * 800, 1e-3) << i;
        EXPECT_NEAR((left_wide[i].y - 0.5f) * 900, (left_before[i].y - 0.5f) * 600, 1e-3) << i;
        EXPECT_EQ(left_wide[i].u, left_before[i].u);
    }
    // A text made now is laid out as the rescaled one would be.
    window_state_resize(&g_window, 1600, 900, 1600, 900);
    // text_create is given no window size, which is why g_window had to be resized first;
    // text_groups_rescale took its sizes as arguments.
    text* fresh = text_create(&record, group, 1, 0.25f, -0.25f, L"gA g");
    const std::vector<text_vertex> made = vertices_of(fresh);
    const std::vector<text_vertex> scaled = vertices_of(centred);
    ASSERT_EQ(made.size(), scaled.size());
    for (size_t i = 0; i < made.size(); ++i) {
        EXPECT_NEAR(made[i].x, scaled[i].x, 1e-6) << i;
        EXPECT_NEAR(made[i].y, scaled[i].y, 1e-6) << i;
    }

    // Many resizes later, back at 800 x 600: the very quads of the start.
    uint32_t w = 1600, h = 900;
    // Sizes run from 640 x 480 to 2453 x 1607. Each call must be told the size the text has now,
    // so w and h carry the last one along.
    for (uint32_t step = 0; step < 50; ++step) {
        const uint32_t nw = 640 + step * 37, nh = 480 + step * 23;
        text_groups_rescale(w, h, nw, nh);
        w = nw;
        h = nh;
    }
    text_groups_rescale(w, h, 800, 600);
    const std::vector<text_vertex> left_after = vertices_of(left);
    const std::vector<text_vertex> centred_after = vertices_of(centred);
    for (size_t i = 0; i < left_after.size(); ++i) {
        // After 52 rescales only a few units in the last place may differ, so rounding must not
        // build up from one resize to the next.
        EXPECT_FLOAT_EQ(left_after[i].x, left_before[i].x) << i;
        EXPECT_FLOAT_EQ(left_after[i].y, left_before[i].y) << i;
    }
    for (size_t i = 0; i < centred_after.size(); ++i) {
        EXPECT_FLOAT_EQ(centred_after[i].x, centred_before[i].x) << i;
        EXPECT_FLOAT_EQ(centred_after[i].y, centred_before[i].y) << i;
    }
    EXPECT_EQ(static_cast<glyph_info*>(map_find(&group->glyphs, 'g'))->width, g_before.width);
}

TEST_F(TextRescale, NoChangeOrAnEmptySizeLeavesTextAlone)
{
    text* t = text_create(&record, group, 0, 0.0f, 0.0f, L"A");
    const std::vector<text_vertex> before = vertices_of(t);
    group->dirty = 0;
    text_groups_rescale(800, 600, 800, 600);
    // An old width of 0 gives no ratio to scale by, and a new size of 0 x 0 would collapse the
    // quads for good.
    text_groups_rescale(0, 600, 1600, 600);
    text_groups_rescale(800, 600, 0, 0);
    // One check covers all three calls, as nothing clears the flag between them.
    EXPECT_EQ(group->dirty, 0);
    const std::vector<text_vertex> after = vertices_of(t);
    for (size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].x, before[i].x);
        EXPECT_EQ(after[i].y, before[i].y);
    }
}

}
