/* Shape collections without GL: colour words, the vertices and indices of
 * lines and boxes, and the list of collections with their ids. */
#ifndef RENDERER_GL_2D_LAYOUT_H
#define RENDERER_GL_2D_LAYOUT_H

#include <stdint.h>

#include "tarrow/unordered_vector.h"

/* Vertices of a collection are addressed by 16-bit indices. */
#define SHAPES_MAX_VERTICES 65536u

struct line_vertex {
    float x, y;       /* window space */
    float r, g, b, a; /* 0..1 */
};

struct line_colour {
    float r, g, b, a;
};

struct shape_collection {
    uint32_t id;     /* 0 while open */
    uint8_t visible; /* 1 drawn, 0 hidden */
    uint8_t full_reported;
    uint32_t vao, vbo, ibo;
    unordered_vector vertices; /* of line_vertex */
    unordered_vector indices;  /* of uint16_t */
};

/* 0xRRGGBBAA, each byte / 255. */
line_colour colour_from_word(uint32_t colour);

/* Appends the line's two vertices and indices; 0 (nothing added) when the
 * collection has no room for them or memory runs out. */
int shapes_add_line(shape_collection* shapes, float x1, float y1, float x2, float y2, uint32_t colour);
/* Appends the outline's four lines, bottom, right, top, left for y up; all
 * or nothing as shapes_add_line. */
int shapes_add_box(shape_collection* shapes, float x1, float y1, float x2, float y2, uint32_t colour);

/* The collections in drawing order, held by value, and the open one. */
extern unordered_vector g_shapes_collection;
extern shape_collection* g_current_shapes;

/* An empty list; the id counter keeps running. */
void shapes_list_init(void);
/* The open collection; a new visible one is opened when none is. Null
 * without memory. */
shape_collection* shapes_open(void);
/* Gives the open collection the next id and closes it; the closed record
 * (valid until the list changes), or null when none was open. */
shape_collection* shapes_close(void);
/* The closed collection with that id, or null. */
shape_collection* shapes_find(uint32_t id);
/* Releases the record's vectors and takes it out of the list; the last
 * record moves into its place. The open collection stays open. */
void shapes_erase(shape_collection* shapes);
/* Releases the vectors of every record and the list (GL objects are the
 * caller's to delete first). */
void shapes_list_release(void);

#endif
