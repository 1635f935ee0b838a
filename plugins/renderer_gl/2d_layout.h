/* Shape collections without GL: colour words, the vertices and indices of
 * lines, box outlines and filled boxes, the list of collections with their
 * ids, and the batch that lets one draw call per run of lines or fills cover
 * every visible collection, with its lines placed on whole pixels. */
#ifndef RENDERER_GL_2D_LAYOUT_H
#define RENDERER_GL_2D_LAYOUT_H

#include <stdint.h>

#include "tarrow/unordered_vector.h"

struct resolve_cells;

/* Vertices of a collection are addressed by 16-bit indices. */
#define SHAPES_MAX_VERTICES 65536u

/* The colour's bytes are drawn as byte / 255 (a normalised attribute). */
struct line_vertex {
    float x, y;         /* window space */
    uint8_t r, g, b, a; /* the colour word's bytes */
};

struct line_colour {
    uint8_t r, g, b, a;
};

/* What a run of indices draws: GL lines (pairs) or filled triangles. */
enum shape_kind : uint8_t { SHAPE_LINES = 0, SHAPE_TRIANGLES = 1 };

/* Consecutive shapes of one kind in a collection: their vertices and
 * indices lie together, in the order the shapes were added. */
struct shape_run {
    uint8_t kind;
    uint32_t first_vertex, vertex_count;
    uint32_t first_index, index_count;
};

/* A stretch of the batch's draw list drawn in one call. */
struct shape_draw_run {
    uint8_t kind;
    uint32_t first, count; /* in draw_indices */
};

/* A collection's vertices are its own while it is open; closing moves them
 * into the batch, which then holds the only copy. */
struct shape_collection {
    uint32_t id;     /* 0 while open */
    uint8_t visible; /* 1 drawn, 0 hidden */
    uint8_t full_reported;
    uint8_t short_of_memory;   /* a shape could not be added for lack of memory */
    uint32_t base_vertex;      /* once closed: where its vertices start in the batch */
    uint32_t vertex_count;     /* once closed: how many it has there */
    unordered_vector vertices; /* of line_vertex, while open; empty once closed */
    unordered_vector indices;  /* of uint16_t */
    unordered_vector runs;     /* of shape_run, in the order added */
};

/* Every closed collection's vertices in one buffer, as they were given, and
 * the indices of the visible ones, offset into it, in drawing order, cut
 * into runs of one kind. The GPU holds copies of both, its vertices as
 * drawn (see shapes_batch_write); the flags say what changed since they
 * were last brought up to date. */
struct shape_batch {
    unordered_vector vertices;     /* of line_vertex */
    unordered_vector draw_indices; /* of uint32_t */
    unordered_vector draw_runs;    /* of shape_draw_run */
    uint32_t viewport_width;       /* pixels; 0: lines are left where they are */
    uint32_t viewport_height;
    uint32_t synced_vertices;      /* vertices the GPU copy holds as they are drawn now */
    uint32_t capacity;             /* vertices the GPU buffer has room for */
    uint8_t compact;               /* a destroy left a hole: close it up */
    uint8_t draw_list_changed;
};

/* What the GPU copies need: allocate room for capacity vertices (and then
 * upload all of them) when reallocate is set, upload the vertices from
 * first_vertex to the batch's count (see shapes_batch_write), and upload
 * draw_indices when draw_list_changed is set. */
struct shape_batch_sync {
    uint32_t capacity;
    uint8_t reallocate;
    uint32_t first_vertex;
    uint8_t draw_list_changed;
};

/* 0xRRGGBBAA split into its bytes. */
line_colour colour_from_word(uint32_t colour);

/* Appends the line's two vertices and indices; 0 (nothing added) when the
 * collection has no room for them or memory runs out. */
int shapes_add_line(shape_collection* shapes, float x1, float y1, float x2, float y2, uint32_t colour);
/* Appends the outline's four lines, bottom, right, top, left for y up; all
 * or nothing as shapes_add_line. */
int shapes_add_box(shape_collection* shapes, float x1, float y1, float x2, float y2, uint32_t colour);

/* The most segments a rounded corner is made of. */
#define SHAPES_CORNER_SEGMENTS 16u

/* Appends the filled rectangle centred on (x, y), w by h in window space,
 * cut to the square of SHAPES_REACH, as two triangles. 1 also when there is
 * nothing to fill (a size not above 0, a value that is not finite, or all of
 * it beyond the reach: nothing added); 0 (nothing added) when the
 * collection has no room or memory runs out. */
int shapes_add_filled_box(shape_collection* shapes, float x, float y, float w, float h, uint32_t colour);
/* As shapes_add_filled_box, with corners rounded by radius pixels, for a
 * window of pixels_x by pixels_y pixels; the radius is cut to half the
 * shorter side (of the rectangle as cut to SHAPES_REACH), and one not above
 * 0 (or NaN, or an unknown window size) gives square corners. A corner
 * takes 1 to SHAPES_CORNER_SEGMENTS segments, about one per 2 pixels of
 * radius; the box is a fan of triangles around its centre. */
int shapes_add_filled_rounded_box(shape_collection* shapes, float x, float y, float w, float h, float radius,
                                  uint32_t pixels_x, uint32_t pixels_y, uint32_t colour);

/* How far from the window's centre shapes reach, in window-space units on
 * each axis: drawing huge values exactly is beyond what GL drivers promise,
 * and nothing past the window shows. */
#define SHAPES_REACH 16.0f

/* Cuts the line to the square of SHAPES_REACH around the window's centre,
 * which leaves every pixel it covers in the window as it was; a line
 * wholly outside, or with a value that is not finite, has both ends moved
 * to one point outside the window, where nothing is drawn. 0 then, else 1. */
int shapes_clip_line(line_vertex* a, line_vertex* b);

/* Where a line's ends go in a viewport of pixels_x by pixels_y pixels so
 * that it covers whole pixels at full intensity under multisampling: each
 * end moves to the centre of the pixel it lies in (an end on a border
 * between pixels takes the pixel right of or above it; ends within 1/64
 * pixel below a border count as on it, so rounding in window space does not
 * tip them over), then half a pixel outwards along the line, so that the end
 * pixels are covered whole too. A zero-length line, a value that is not
 * finite, or a zero viewport leaves the ends as they are. */
void shapes_place_line(line_vertex* a, line_vertex* b, uint32_t pixels_x, uint32_t pixels_y);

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
/* Gives the open collection the next id, moves its vertices into the batch
 * and closes it; the closed record (valid until the list changes), or null
 * when none was open. An open collection that fell short of memory, or
 * whose vertices the batch has no memory for, is erased instead (null): a
 * collection is whole or absent. */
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

/* The viewport's size in pixels, which line placement follows; a change
 * uploads every vertex again at the next sync. */
void shapes_batch_set_viewport(uint32_t width, uint32_t height);

/* Brings the batch up to date with the list (closes up the holes destroys
 * left, rebuilds the draw list and its runs after any change) and says what
 * the GPU copies need; from then on the batch counts as uploaded. 0 when
 * memory ran out: nothing is to be drawn, and the next call tries again. */
int shapes_batch_sync(shape_batch_sync* out);

/* Writes the batch's vertices from first_vertex to its end as they are
 * drawn, lines cut to the reach of shapes (shapes_clip_line) and placed on
 * the viewport's pixels (shapes_place_line), to out, which has room for
 * them; first_vertex is one a sync said to upload from. */
void shapes_batch_write(uint32_t first_vertex, line_vertex* out);

/* Counts the GPU's copies as lost (an upload failed): the next sync
 * uploads every vertex and the draw list again. */
void shapes_batch_resync(void);

/* Marks in cells what the batch's draw list draws: each line's and each
 * triangle's box, as given (placing a line moves it by less than a pixel). */
void shapes_batch_mark(resolve_cells* cells);

#endif
