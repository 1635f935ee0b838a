/* Lays a line of text out into textured quads: glyph width plus a 3-pixel
 * gap per glyph, 20 pixels per space, and, for shaped text, the font's
 * kerning on top and marks placed on the glyph before them. */
#ifndef RENDERER_GL_TEXT_LAYOUT_H
#define RENDERER_GL_TEXT_LAYOUT_H

#include <stdint.h>
#include <wchar.h>

#include "atlas_layout.h" /* glyph_info */
#include "quenby/quenby.h"
#include "tarrow/map.h"
#include "tarrow/ordered_vector.h"

/* A text group's vertices are addressed by 16-bit indices. */
#define TEXT_MAX_VERTICES 65536u

struct text_vertex {
    float x, y; /* window space */
    float u, v; /* atlas coordinate */
};

/* Counts n more elements into the vector, growing its storage by doubling
 * when it lacks room, and returns the first of them (their bytes are what
 * the storage held); null without memory, the vector unchanged. */
void* text_vector_extend(ordered_vector* vector, uint32_t n);

/* Writes the two triangles of quad q (vertices 4q to 4q + 3) as six
 * indices: 4q, 4q + 2, 4q + 1, 4q + 1, 4q + 2, 4q + 3. */
void text_quad_indices(uint32_t q, uint16_t out[6]);

/* The character as UTF-8 for log lines (at most 4 bytes and a NUL); codes
 * that are not characters give U+FFFD. */
void text_character_name(uint32_t code, char out[5]);

/* The width a centred line measures: space per space, glyph width + gap per
 * glyph found; each character not in glyphs is logged for log_game. */
float text_line_width(const map* glyphs, const wchar_t* string, uint32_t window_width, game* log_game);

/* One step of a line: a glyph to draw, or a space. The pixel values are
 * atlas pixels (before the text's scale). A step is placed in one of two
 * ways: the classic one (glyph width plus a 3-pixel gap, 20 pixels a
 * space, then the kerning) or, proportional, by the font's own advance and
 * the bitmap's left bearing, as joined scripts need. */
struct layout_item {
    const glyph_info* glyph; /* null: a space */
    uint32_t page;           /* the atlas page the glyph lies in */
    float kerning;           /* classic: pixels added to the advance after the glyph */
    float offset_x;          /* pixels right of where the glyph would stand */
    float offset_y;          /* pixels up */
    uint8_t attached;        /* classic: a mark, drawn over the glyph before it, no advance */
    uint8_t proportional;    /* placed by advance and bearing */
    float advance;           /* proportional: pixels the pen moves */
    float bearing;           /* proportional: pixels from the pen to the bitmap's left edge */
};

/* The width a centred line of items measures (the gap after the last glyph
 * included), in window units. */
float text_items_width(const layout_item* items, uint32_t count, float scale, uint32_t window_width);

/* Appends four vertices and six indices per glyph item, and the item's page
 * per quad to pages (when not null). y is the top of the line, x its start
 * or its centre; scale multiplies every size. A text that would pass
 * TEXT_MAX_VERTICES is cut there (logged). 0 when memory ran out, else 1. */
int text_layout_items(const layout_item* items, uint32_t count, float x, float y, uint8_t centered, float scale,
                      uint32_t window_width, uint32_t window_height, ordered_vector* vertices,
                      ordered_vector* indices, ordered_vector* pages, game* log_game);

/* Appends four vertices and six indices (counted from the text's own first
 * vertex) per drawn character. y is the top of the line; x its start, or
 * its centre when centred. A missing character is logged and skipped; a
 * text that would pass TEXT_MAX_VERTICES is cut there (logged). 0 when
 * memory ran out, else 1. */
int text_layout(const map* glyphs, const wchar_t* string, float x, float y, uint8_t centered, uint32_t window_width,
                ordered_vector* vertices, ordered_vector* indices, game* log_game);
/* As text_layout, at a scale, noting page 0 per quad in pages (when not
 * null): the layout of a text when it cannot be shaped. */
int text_layout_scaled(const map* glyphs, const wchar_t* string, float x, float y, uint8_t centered, float scale,
                       uint32_t window_width, uint32_t window_height, ordered_vector* vertices,
                       ordered_vector* indices, ordered_vector* pages, game* log_game);

#endif
