/* Measures, sizes and fills the glyph atlas; every write stays inside it. */
#include "atlas_layout.h"

#include <algorithm>

// Zero is the floor for each maximum, so glyphs lying wholly below the baseline never pull max_top
// under 0. Run this before the first atlas_measure_add; with nothing added, atlas_size gives 4 by
// 4.
void atlas_measure_init(atlas_measure* measure) { *measure = {0, 0, 0, 0}; }

void atlas_measure_add(atlas_measure* measure, const atlas_glyph_metrics* glyph)
{
    // Metrics are in 64ths of a pixel. atlas_place_glyph divides the same way, so no glyph's top
    // lands above row 0 once it has been measured.
    const int64_t top = glyph->bearing_y / 64;
    measure->max_top = std::max(measure->max_top, top);
    measure->total_width += atlas_advance(glyph);
    measure->max_rows = std::max(measure->max_rows, glyph->rows);
    measure->max_below = std::max(measure->max_below, static_cast<int64_t>(glyph->rows) - top);
}

// Whole pixels plus a gap of 2, so an advance of 640 gives 12, and a negative one still gives 2.
int64_t atlas_advance(const atlas_glyph_metrics* glyph) { return std::max<int64_t>(glyph->advance / 64, 0) + 2; }

// Doubles from 4, so 100 gives 128. 2^31 is the largest result; 0 means the request was beyond it.
uint32_t atlas_power_of_two(int64_t at_least)
{
    int64_t size = 4;
    while (size < at_least) {
        size *= 2;
    }
    return size > (int64_t{1} << 31) ? 0 : static_cast<uint32_t>(size);
}

void atlas_size(const atlas_measure* measure, uint32_t* width, uint32_t* height)
{
    *width = atlas_power_of_two(measure->total_width);
    // max_below exceeds max_rows only when a glyph's top is under the baseline: 10 rows with a top
    // of -5 reach 15 rows below it.
    const int64_t lowest = measure->max_top + std::max<int64_t>(measure->max_rows, measure->max_below);
    *height = atlas_power_of_two(lowest);
}

atlas_place atlas_place_glyph(const atlas_measure* measure, int64_t pen_x, const atlas_glyph_metrics* glyph)
{
    atlas_place place;
    place.left = pen_x;
    // Puts every baseline at row max_top: with max_top 15, a glyph rising 10 pixels starts at row
    // 5.
    place.top = measure->max_top - glyph->bearing_y / 64;
    // A bitmap wider than its advance cell is cut on the right, keeping it within the width
    // atlas_measure_add counted for it.
    place.width = static_cast<uint32_t>(std::min<int64_t>(glyph->width, atlas_advance(glyph)));
    place.rows = glyph->rows;
    return place;
}

void atlas_copy_grey(uint32_t* pixels, uint32_t atlas_width, uint32_t atlas_height, const atlas_place* place,
                     const uint8_t* buffer, int32_t pitch, uint32_t bitmap_rows)
{
    if (buffer == nullptr) {
        return;
    }
    // The metrics may promise more rows than the bitmap holds; the smaller count keeps reads
    // inside the buffer.
    const uint32_t rows = std::min(place->rows, bitmap_rows);
    const int64_t stride = pitch < 0 ? -static_cast<int64_t>(pitch) : pitch;
    for (uint32_t i = 0; i < rows; ++i) {
        const int64_t row = place->top + i;
        if (row < 0 || row >= atlas_height) {
            continue;
        }
        /* Bottom-up bitmaps keep their top row last in memory. */
        const uint8_t* source = buffer + (pitch < 0 ? (bitmap_rows - 1 - i) : i) * stride;
        // Stopping at the stride keeps a narrow bitmap from reading into its next row.
        for (uint32_t j = 0; j < place->width && j < stride; ++j) {
            const int64_t column = place->left + j;
            if (column < 0 || column >= atlas_width) {
                continue;
            }
            const uint32_t g = source[j];
            // Grey fills the upper three bytes and the lowest is full: 0x80 becomes 0x808080FF.
            pixels[row * atlas_width + column] = (g << 24) | (g << 16) | (g << 8) | 255u;
        }
    }
}

glyph_info atlas_glyph_info(const atlas_place* place, uint32_t atlas_width, uint32_t atlas_height, uint32_t window_width,
                            uint32_t window_height)
{
    const float aw = static_cast<float>(atlas_width);
    const float ah = static_cast<float>(atlas_height);
    const float ww = static_cast<float>(window_width);
    const float wh = static_cast<float>(window_height);
    glyph_info info;
    info.tex_top = static_cast<float>(place->top) / ah;
    info.tex_left = static_cast<float>(place->left) / aw;
    info.tex_width = static_cast<float>(place->width) / aw;
    info.tex_height = static_cast<float>(place->rows) / ah;
    info.width = static_cast<float>(place->width) / ww;
    info.height = static_cast<float>(place->rows) / wh;
    info.top_shift = static_cast<float>(place->top) / wh;
    return info;
}

void atlas_packer_init(atlas_packer* packer, uint32_t page_width, uint32_t page_height)
{
    *packer = {page_width, page_height, 0, 0, 0, 0};
}

// Both limits are inclusive, and the em limit is tested first, so a bitmap past both reports
// ATLAS_GLYPH_PAST_EMS. An em of 0 counts as 1.
atlas_glyph_fit atlas_glyph_fits(uint32_t width, uint32_t rows, uint32_t em, uint32_t side)
{
    const uint64_t largest = std::max(width, rows);
    if (largest > static_cast<uint64_t>(std::max(em, 1u)) * k_atlas_glyph_ems) {
        return ATLAS_GLYPH_PAST_EMS;
    }
    return largest > side ? ATLAS_GLYPH_PAST_SIDE : ATLAS_GLYPH_FITS;
}

// Fills shelves left to right, then downwards, then on a new page, without going back. On a 64 by
// 64 page, 30 by 20 bitmaps take 32 by 22 cells at (1, 1), (33, 1), (1, 23) and (33, 23); the
// fifth opens page 1. A bitmap too large for an empty page returns 0 and changes nothing.
int atlas_packer_place(atlas_packer* packer, uint32_t width, uint32_t rows, atlas_slot* slot)
{
    /* Each bitmap takes its size plus one empty column and row on each side. */
    const uint64_t cell_width = static_cast<uint64_t>(width) + 2;
    const uint64_t cell_height = static_cast<uint64_t>(rows) + 2;
    if (cell_width > packer->page_width || cell_height > packer->page_height) {
        return 0;
    }
    if (packer->pages == 0) {
        packer->pages = 1;
    }
    if (packer->pen_x + cell_width > packer->page_width) {
        /* The shelf is full: start the next one below it. */
        packer->shelf_top += packer->shelf_height;
        packer->shelf_height = 0;
        packer->pen_x = 0;
    }
    // Tested after the shelf step, since that moves shelf_top. It also catches a bitmap that fits
    // the current shelf's width but is too tall for the rows left.
    if (packer->shelf_top + cell_height > packer->page_height) {
        packer->pages += 1;
        packer->shelf_top = 0;
        packer->shelf_height = 0;
        packer->pen_x = 0;
    }
    slot->page = packer->pages - 1;
    slot->x = packer->pen_x + 1;
    slot->y = packer->shelf_top + 1;
    packer->pen_x += static_cast<uint32_t>(cell_width);
    // The open shelf grows to its tallest cell, so the next shelf starts clear of it.
    packer->shelf_height = std::max(packer->shelf_height, static_cast<uint32_t>(cell_height));
    return 1;
}

// Here top only sets the vertical shift in the window; the slot alone gives the texture position,
// as packing ignores baselines.
glyph_info atlas_page_glyph_info(const atlas_slot* slot, uint32_t width, uint32_t rows, int64_t top,
                                 uint32_t page_width, uint32_t page_height, uint32_t window_width,
                                 uint32_t window_height)
{
    const float pw = static_cast<float>(page_width);
    const float ph = static_cast<float>(page_height);
    glyph_info info;
    info.tex_top = static_cast<float>(slot->y) / ph;
    info.tex_left = static_cast<float>(slot->x) / pw;
    info.tex_width = static_cast<float>(width) / pw;
    info.tex_height = static_cast<float>(rows) / ph;
    info.width = static_cast<float>(width) / static_cast<float>(window_width);
    info.height = static_cast<float>(rows) / static_cast<float>(window_height);
    info.top_shift = static_cast<float>(top) / static_cast<float>(window_height);
    return info;
}
