/* Lays a line of text out into textured quads from a glyph table: glyph
 * width plus a 3-pixel gap per character, 20 pixels per space, no kerning. */
#ifndef RENDERER_GL_TEXT_LAYOUT_H
#define RENDERER_GL_TEXT_LAYOUT_H

#include <stdint.h>
#include <wchar.h>

#include "quenby/quenby.h"
#include "tarrow/map.h"
#include "tarrow/ordered_vector.h"

/* A text group's vertices are addressed by 16-bit indices. */
#define TEXT_MAX_VERTICES 65536u

struct text_vertex {
    float x, y; /* window space */
    float u, v; /* atlas coordinate */
};

/* The character as UTF-8 for log lines (at most 4 bytes and a NUL); codes
 * that are not characters give U+FFFD. */
void text_character_name(uint32_t code, char out[5]);

/* The width a centred line measures: space per space, glyph width + gap per
 * glyph found; each character not in glyphs is logged for log_game. */
float text_line_width(const map* glyphs, const wchar_t* string, uint32_t window_width, game* log_game);

/* Appends four vertices and six indices (counted from the text's own first
 * vertex) per drawn character. y is the top of the line; x its start, or
 * its centre when centred. A missing character is logged and skipped; a
 * text that would pass TEXT_MAX_VERTICES is cut there (logged). 0 when
 * memory ran out, else 1. */
int text_layout(const map* glyphs, const wchar_t* string, float x, float y, uint8_t centered, uint32_t window_width,
                ordered_vector* vertices, ordered_vector* indices, game* log_game);

#endif
