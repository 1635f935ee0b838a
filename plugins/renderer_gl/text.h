/* Text objects: one line of text laid out into quads of its group's glyph
 * atlas; its string, place, colour and size can change, and a changed text
 * is laid out again when its group is next drawn. */
#ifndef RENDERER_GL_TEXT_H
#define RENDERER_GL_TEXT_H

#include <stdint.h>
#include <wchar.h>

#include "tarrow/ordered_vector.h"

struct game;
struct glob;
struct text_group;

struct text {
    text_group* group;       /* null once detached from a group being destroyed */
    ordered_vector vertices; /* of text_vertex, four per drawn character */
    ordered_vector indices;  /* of uint16_t, six per drawn character, from this text's first vertex */
    float x, y;
    wchar_t* string; /* own copy */
    uint8_t centered;
    uint8_t visible;
    uint8_t stale;            /* 1: string, place or size changed since the last layout */
    uint32_t colour;          /* 0xRRGGBBAA; 0xFFFFFFFF, white, at creation */
    float scale;              /* size over the group's size; 1 at creation */
    uint32_t string_capacity; /* code points string has room for, its zero included */
    ordered_vector pages;     /* of uint32_t: the atlas page of each quad */
    game* log_game;           /* the game its log lines name */
};

/* A visible text in the group, laid out at (x, y) (y the top of the line,
 * x its start or centre); the group owns it from then on. Null for a null
 * group or without memory. A null string counts as empty. */
text* text_create(glob* record, text_group* group, uint8_t centered, float x, float y, const wchar_t* string);
/* Leaves its group (if any) and frees the text. */
void text_destroy(text* t);
/* Replaces the string (null counts as empty), reusing the text's storage
 * when the new one fits; 0 without memory (reported; the old string stays),
 * else 1. The text is laid out again at the next draw. */
int text_set_string(text* t, const wchar_t* string);
/* Moves the text: x, y mean what they mean at creation. */
void text_set_position(text* t, float x, float y);
/* The colour word its glyphs are drawn in. */
void text_set_colour(text* t, uint32_t colour);
/* Draws the text at scale times its group's size (from the group's atlas:
 * sharpest at 1); a scale that is not above 0 or not finite is ignored. */
void text_set_scale(text* t, float scale);
/* Lays the text out again from its string, place and size (through its
 * group's layout when it has one); 0 when memory ran out, else 1. */
int text_lay_out(text* t);
/* Stores the flag; the quads stay where creation put them. */
void text_set_centered(text* t, uint8_t centered);
void text_show(text* t);
void text_hide(text* t);

#endif
