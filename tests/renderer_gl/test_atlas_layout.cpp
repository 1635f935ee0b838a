// GL-free tests of the glyph atlas: its size, where each glyph is placed,
// the texture and window measures of a glyph, and the copy of a grey bitmap
// into the atlas, clipped to the glyph's place and to the atlas.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "atlas_layout.h"
#include "logic_fixtures.h"

namespace {

using tarrow_test::k_glyph_A;
using tarrow_test::k_glyph_g;

struct size_case {
    int64_t total_width;
    uint32_t max_rows;
    int64_t max_top;
    uint32_t width, height;
};

TEST(Atlas, SizesArePowersOfTwoFromFour)
{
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
        atlas_measure m = {c.max_top, c.total_width, c.max_rows, 0};
        uint32_t w = 0;
        uint32_t h = 0;
        atlas_size(&m, &w, &h);
        SCOPED_TRACE(testing::Message() << c.total_width << " x " << c.max_rows << "+" << c.max_top);
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
    }
    EXPECT_EQ(atlas_power_of_two((int64_t{1} << 31) + 1), 0u);
}

TEST(Atlas, TwoGlyphExample)
{
    atlas_measure m;
    atlas_measure_init(&m);
    atlas_measure_add(&m, &k_glyph_A);
    atlas_measure_add(&m, &k_glyph_g);
    EXPECT_EQ(m.max_top, 25);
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
    const atlas_place g = atlas_place_glyph(&m, pen, &k_glyph_g);
    EXPECT_EQ(g.left, 22);
    EXPECT_EQ(g.top, 6);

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
    EXPECT_FLOAT_EQ(info_a.top_shift, 0.0f);
}

TEST(Atlas, PixelDivisionTruncatesTowardZero)
{
    atlas_measure m;
    atlas_measure_init(&m);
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
    std::vector<uint32_t> storage = std::vector<uint32_t>(kWidth * kHeight + 2 * kGuard, 0xDEADBEEFu);
    uint32_t* pixels = storage.data() + kGuard;

    void SetUp() override { std::fill(pixels, pixels + kWidth * kHeight, 0u); }
    uint32_t at(uint32_t column, uint32_t row) const { return pixels[row * kWidth + column]; }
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
    EXPECT_EQ(at(0, 0) >> 24, 1u);
    EXPECT_EQ(at(1, 1) >> 24, 4u);
    EXPECT_EQ(at(2, 0), 0u);
    const atlas_place lower = {8, 0, 2, 2};
    atlas_copy_grey(pixels, kWidth, kHeight, &lower, bitmap, -4, 2);
    EXPECT_EQ(at(8, 0) >> 24, 3u);
    EXPECT_EQ(at(9, 1) >> 24, 2u);
}

TEST_F(AtlasCopy, WritesStayInsideTheAtlas)
{
    std::vector<uint8_t> bitmap(20 * 20, 0xAA);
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
    std::vector<uint8_t> ink(12 * 5, 0xFF);
    int64_t pen = 0;
    std::vector<atlas_place> places;
    for (const atlas_glyph_metrics* g : glyphs) {
        places.push_back(atlas_place_glyph(&m, pen, g));
        atlas_copy_grey(pixels.data(), w, h, &places.back(), ink.data(), static_cast<int32_t>(g->width), g->rows);
        pen += atlas_advance(g);
    }
    // The placement of the others does not change.
    EXPECT_EQ(places[1].left, 8);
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
    EXPECT_FLOAT_EQ(info.tex_width, 8.0f / 32.0f);
    EXPECT_FLOAT_EQ(info.width, 8.0f / 800.0f);
}

TEST(AtlasClipping, EmptyBitmapStillAdvances)
{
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

}

// Glyphs rendered on first use fill a page shelf by shelf and then open a
// new page; every place keeps a 1-pixel border and none overlaps another.
TEST(AtlasPacker, FillsShelvesThenOpensPages)
{
    atlas_packer packer;
    atlas_packer_init(&packer, 64, 64);
    struct placed {
        atlas_slot slot;
        uint32_t w, h;
    };
    std::vector<placed> all;
    for (int i = 0; i < 40; ++i) {
        const uint32_t w = 10 + static_cast<uint32_t>(i % 3);
        const uint32_t h = 12 + static_cast<uint32_t>(i % 5);
        atlas_slot slot;
        ASSERT_EQ(atlas_packer_place(&packer, w, h, &slot), 1);
        EXPECT_GE(slot.x, 1u);
        EXPECT_GE(slot.y, 1u);
        EXPECT_LE(slot.x + w + 1, 64u);
        EXPECT_LE(slot.y + h + 1, 64u);
        all.push_back({slot, w, h});
    }
    // At most five glyphs of 12 to 14 columns (borders included) to a shelf
    // and three shelves of 14 to 18 rows to a page: 40 glyphs need at least
    // three pages, filled in order, shelves top to bottom.
    EXPECT_GE(packer.pages, 3u);
    EXPECT_EQ(all.front().slot.page, 0u);
    EXPECT_EQ(all.back().slot.page, packer.pages - 1);
    for (size_t i = 1; i < all.size(); ++i) {
        const atlas_slot& before = all[i - 1].slot;
        const atlas_slot& now = all[i].slot;
        EXPECT_TRUE(now.page == before.page + 1 || (now.page == before.page && now.y >= before.y)) << i;
    }
    for (size_t i = 0; i < all.size(); ++i) {
        for (size_t j = i + 1; j < all.size(); ++j) {
            const placed& a = all[i];
            const placed& b = all[j];
            const bool apart = a.slot.page != b.slot.page || a.slot.x + a.w + 1 < b.slot.x ||
                               b.slot.x + b.w + 1 < a.slot.x || a.slot.y + a.h + 1 < b.slot.y ||
                               b.slot.y + b.h + 1 < a.slot.y;
            EXPECT_TRUE(apart) << i << " and " << j;
        }
    }
}

TEST(AtlasPacker, RefusesOnlyWhatNoPageCouldHold)
{
    atlas_packer packer;
    atlas_packer_init(&packer, 32, 32);
    atlas_slot slot;
    EXPECT_EQ(atlas_packer_place(&packer, 31, 10, &slot), 0);
    EXPECT_EQ(atlas_packer_place(&packer, 10, 31, &slot), 0);
    ASSERT_EQ(atlas_packer_place(&packer, 30, 30, &slot), 1);
    EXPECT_EQ(slot.page, 0u);
    ASSERT_EQ(atlas_packer_place(&packer, 0, 0, &slot), 1); // an empty bitmap (a space) takes its border only
    EXPECT_EQ(slot.page, 1u);
    const glyph_info info = atlas_page_glyph_info(&slot, 0, 0, 5, 32, 32, 800, 600);
    EXPECT_FLOAT_EQ(info.width, 0.0f);
    EXPECT_FLOAT_EQ(info.top_shift, 5.0f / 600.0f);
}

TEST(AtlasGlyphFit, TooManyEmsIsToldBeforeTooLargeForTheAtlas)
{
    struct Case {
        uint32_t width, rows, em, side;
        atlas_glyph_fit fit;
    };
    const Case cases[] = {
        {608, 608, 38, 1024, ATLAS_GLYPH_FITS},       // 16 ems each way: the limit itself
        {609, 10, 38, 1024, ATLAS_GLYPH_PAST_EMS},    // one pixel wider
        {10, 609, 38, 1024, ATLAS_GLYPH_PAST_EMS},    // one pixel taller
        {1025, 10, 100, 1024, ATLAS_GLYPH_PAST_SIDE}, // within the ems, past the atlas
        {1024, 1024, 100, 1024, ATLAS_GLYPH_FITS},
        {56250, 56250, 38, 16384, ATLAS_GLYPH_PAST_EMS},
        {16, 16, 0, 1024, ATLAS_GLYPH_FITS},          // an em of 0 counts as 1
        {17, 1, 0, 1024, ATLAS_GLYPH_PAST_EMS},
        {0xFFFFFFFFu, 1, 0xFFFFFFFFu, 1024, ATLAS_GLYPH_PAST_SIDE}, // no overflow
    };
    for (const Case& c : cases) {
        EXPECT_EQ(atlas_glyph_fits(c.width, c.rows, c.em, c.side), c.fit)
            << c.width << "x" << c.rows << " em " << c.em << " side " << c.side;
    }
}
