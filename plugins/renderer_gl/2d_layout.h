/* Shape collections without GL: colour words, the vertices and indices of
 * lines and boxes, the list of collections with their ids, and the batch
 * that lets one draw call cover every visible collection. */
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
    uint8_t short_of_memory;   /* a shape could not be added for lack of memory */
    uint32_t base_vertex;      /* where its vertices start in the batch, once closed */
    unordered_vector vertices; /* of line_vertex */
    unordered_vector indices;  /* of uint16_t */
};

/* Every closed collection's vertices in one buffer, and the indices of the
 * visible ones, offset into it, in drawing order. The GPU holds copies of
 * both; the flags say what changed since they were last brought up to date. */
struct shape_batch {
    unordered_vector vertices;     /* of line_vertex */
    unordered_vector draw_indices; /* of uint32_t */
    uint32_t synced_vertices;      /* vertices the GPU copy holds as they are here */
    uint32_t capacity;             /* vertices the GPU buffer has room for */
    uint8_t relayout;              /* a destroy left a hole: lay out afresh */
    uint8_t draw_list_changed;
};

/* What the GPU copies need: allocate room for capacity vertices (and then
 * upload all of them) when reallocate is set, upload the vertices from
 * first_vertex to the batch's count, and upload draw_indices when
 * draw_list_changed is set. */
struct shape_batch_sync {
    uint32_t capacity;
    uint8_t reallocate;
    uint32_t first_vertex;
    uint8_t draw_list_changed;
};

/* 0xRRGGBBAA, each byte / 255. */
line_colour colour_from_word(uint32_t colour);

/* Appends the line's two vertices and indices; 0 (nothing added) when the
 * collection has no room for them or memory runs out. */
int shapes_add_line(shape_collection* shapes, float x1, float y1, float x2, float y2, uint32_t colour);
/* Appends the outline's four lines, bottom, right, top, left for y up; all
 * or nothing as shapes_add_line. */
int shapes_add_box(shape_collection* shapes, float x1, float y1, float x2, float y2, uint32_t colour);

/* The collections in drawing order, held by value, the open one, and the
 * batch of the closed ones. */
extern unordered_vector g_shapes_collection;
extern shape_collection* g_current_shapes;
extern shape_batch g_shapes_batch;

/* An empty list; the id counter keeps running. */
void shapes_list_init(void);
/* The open collection; a new visible one is opened when none is. Null
 * without memory. */
shape_collection* shapes_open(void);
/* Gives the open collection the next id, adds its vertices to the batch
 * and closes it; the closed record (valid until the list changes), or null
 * when none was open. An open collection that fell short of memory is
 * erased instead (null): a collection is whole or absent. */
shape_collection* shapes_close(void);
/* The closed collection with that id, or null. */
shape_collection* shapes_find(uint32_t id);
/* Sets visible (1 or 0); the draw list follows at the next sync. */
void shapes_set_visible(shape_collection* shapes, uint8_t visible);
/* Releases the record's vectors and takes it out of the list; the last
 * record moves into its place. The open collection stays open. */
void shapes_erase(shape_collection* shapes);
/* Releases the vectors of every record, the list and the batch (GL objects
 * are the caller's to delete first). */
void shapes_list_release(void);

/* Brings the batch up to date with the list (lays the vertices out afresh
 * after a destroy, rebuilds the draw list after any change) and says what
 * the GPU copies need; from then on the batch counts as uploaded. 0 when
 * memory ran out: nothing is to be drawn, and the next call tries again. */
int shapes_batch_sync(shape_batch_sync* out);

#endif
