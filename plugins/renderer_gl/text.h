/* Text objects: one line of text laid out once, at creation, into quads of
 * its group's glyph atlas; afterwards only shown, hidden or destroyed. */
#ifndef RENDERER_GL_TEXT_H
#define RENDERER_GL_TEXT_H

#include <stdint.h>
#include <wchar.h>

#include "tarrow/ordered_vector.h"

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
};

/* A visible text in the group, laid out at (x, y) (y the top of the line,
 * x its start or centre); the group owns it from then on. Null for a null
 * group or without memory. A null string counts as empty. */
text* text_create(glob* record, text_group* group, uint8_t centered, float x, float y, const wchar_t* string);
/* Leaves its group (if any) and frees the text. */
void text_destroy(text* t);
/* Accepted and ignored: a text keeps its string and place. */
void text_set_string(text* t, const wchar_t* string);
void text_set_position(text* t, float x, float y);
/* Stores the flag; the quads stay where creation put them. */
void text_set_centered(text* t, uint8_t centered);
void text_show(text* t);
void text_hide(text* t);

#endif
