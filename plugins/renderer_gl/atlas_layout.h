/* The glyph atlas without FreeType or GL: one row of glyphs in ascending
 * character code, each its advance plus 2 pixels apart, on a shared
 * baseline, in a power-of-two texture. */
#ifndef RENDERER_GL_ATLAS_LAYOUT_H
#define RENDERER_GL_ATLAS_LAYOUT_H

#include <stdint.h>

/* Where a glyph lies in its atlas and how large it is drawn: the texture
 * values are fractions of the atlas, the others pixels over the window. */
struct glyph_info {
    float tex_top;
    float tex_left;
    float tex_width;
    float tex_height;
    float width;
    float height;
    float top_shift;
};

/* What the atlas needs of a rendered glyph: advance and top bearing in
 * 26.6 fixed point as FreeType gives them, the bitmap size in pixels. */
struct atlas_glyph_metrics {
    int64_t advance;
    int64_t bearing_y;
    uint32_t width;
    uint32_t rows;
};

struct atlas_measure {
    int64_t max_top;     /* largest top bearing in whole pixels, at least 0 */
    int64_t total_width; /* sum of the glyphs' places */
    uint32_t max_rows;
    int64_t max_below; /* largest rows - top bearing: how far a bitmap reaches below its top */
};

/* Where one glyph goes. */
struct atlas_place {
    int64_t left;   /* atlas column of the bitmap's first column */
    int64_t top;    /* atlas row of its first row: max_top - top bearing */
    uint32_t width; /* columns kept: the bitmap clipped to the glyph's place */
    uint32_t rows;
};

void atlas_measure_init(atlas_measure* measure);
void atlas_measure_add(atlas_measure* measure, const atlas_glyph_metrics* glyph);
/* How far the pen moves past the glyph: its advance in whole pixels (a
 * negative advance counts as 0) plus 2. */
int64_t atlas_advance(const atlas_glyph_metrics* glyph);
/* The smallest power of two that is at least 4 and at least the value; 0
 * when that passes 2^31. */
uint32_t atlas_power_of_two(int64_t at_least);
/* Width for the summed places, height for max_rows + max_top or, when a
 * glyph reaches lower, for the lowest bitmap bottom. */
void atlas_size(const atlas_measure* measure, uint32_t* width, uint32_t* height);
atlas_place atlas_place_glyph(const atlas_measure* measure, int64_t pen_x, const atlas_glyph_metrics* glyph);
/* Copies grey rows (pitch bytes apart, negative for bottom-up rows) into
 * the atlas as 0xGGGGGGFF words, clipped to the place and the atlas. */
void atlas_copy_grey(uint32_t* pixels, uint32_t atlas_width, uint32_t atlas_height, const atlas_place* place,
                     const uint8_t* buffer, int32_t pitch, uint32_t bitmap_rows);
glyph_info atlas_glyph_info(const atlas_place* place, uint32_t atlas_width, uint32_t atlas_height, uint32_t window_width,
                            uint32_t window_height);

/* Glyphs wider or taller than this many ems are not rendered. The widest
 * glyph of the fonts Debian ships is 4.3 ems (a mathematical font's); a
 * font made small in its units and large in its outlines can ask for
 * 50,000 pixels each way at 9 points, which costs FreeType gigabytes and
 * seconds a glyph before the atlas could refuse it. */
constexpr uint32_t k_atlas_glyph_ems = 16;

enum atlas_glyph_fit {
    ATLAS_GLYPH_FITS,
    ATLAS_GLYPH_PAST_SIDE, /* wider or taller than side */
    ATLAS_GLYPH_PAST_EMS   /* wider or taller than k_atlas_glyph_ems ems */
};

/* Whether a glyph bitmap of width x rows pixels (as FreeType sizes it before
 * rendering) is to be rendered for a face whose em is em pixels (its larger
 * ppem; 0 counts as 1) into an atlas that holds at most side pixels each
 * way. The em limit is told first. */
atlas_glyph_fit atlas_glyph_fits(uint32_t width, uint32_t rows, uint32_t em, uint32_t side);

/* The pages that glyphs rendered on first use go to: fixed-size pages
 * filled in shelves (rows as tall as their tallest glyph), left to right,
 * top to bottom, a new page when one is full; each glyph keeps a 1-pixel
 * empty border, so that filtering never reaches a neighbour. A place once
 * given never moves, so texts laid out earlier stay right. */
struct atlas_packer {
    uint32_t page_width, page_height;
    uint32_t pages;        /* pages opened so far (0 before the first place) */
    uint32_t shelf_top;    /* row where the current shelf starts */
    uint32_t shelf_height; /* its height so far */
    uint32_t pen_x;        /* first free column on it */
};

/* Where a glyph went: page (counted from 0), top-left of its bitmap. */
struct atlas_slot {
    uint32_t page;
    uint32_t x, y;
};

void atlas_packer_init(atlas_packer* packer, uint32_t page_width, uint32_t page_height);
/* Finds room for a width x rows bitmap: on the current shelf, on a new one
 * below it, or on a new page. 0 when it could never fit a page (a bitmap
 * wider or taller than a page less its border), else 1. */
int atlas_packer_place(atlas_packer* packer, uint32_t width, uint32_t rows, atlas_slot* slot);
/* glyph_info of a bitmap placed in a page; top_shift is the pixels the
 * glyph's top lies below the line's top. */
glyph_info atlas_page_glyph_info(const atlas_slot* slot, uint32_t width, uint32_t rows, int64_t top,
                                 uint32_t page_width, uint32_t page_height, uint32_t window_width,
                                 uint32_t window_height);

#endif
