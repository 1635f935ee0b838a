/* The cells of the window a frame draws on. The frame target's samples are
 * resolved only there; the rest of the window holds the clear colour, which
 * is what a pixel no primitive reaches resolves to. GL-free. */
#ifndef RENDERER_GL_RESOLVE_CELLS_H
#define RENDERER_GL_RESOLVE_CELLS_H

#include <math.h> /* INFINITY */
#include <stdint.h>

inline constexpr uint32_t k_resolve_cell = 8;       /* pixels a side */
inline constexpr uint32_t k_resolve_cells_max = 512; /* a side: framebuffers up to 4096 pixels */
/* A frame whose cells cover more than this part of the window (in 256ths)
 * is resolved whole, which then costs less. */
inline constexpr uint32_t k_resolve_cells_most = 128;

struct resolve_cells {
    uint32_t width, height;  /* the framebuffer's pixels */
    uint32_t columns, rows;  /* cells */
    uint32_t marked;         /* cells marked so far */
    bool whole;              /* resolve everything */
    uint64_t bits[k_resolve_cells_max * k_resolve_cells_max / 64]; /* row by row, columns rounded up to 64 */
};

/* A rectangle of whole cells, in pixels from the bottom left corner. */
struct resolve_rect {
    uint32_t x, y, width, height;
};

/* Starts a frame of width x height framebuffer pixels with nothing marked;
 * a framebuffer past the cells' reach is resolved whole. */
void resolve_cells_begin(resolve_cells* cells, uint32_t width, uint32_t height);
/* Marks the cells a primitive within the window-space box (x from -1 at the
 * left edge to 1 at the right, y from -1 at the bottom to 1 at the top) can
 * reach: the box's pixels and two more each way. A box that is not finite
 * makes the frame whole, as does marking past k_resolve_cells_most. */
void resolve_cells_mark(resolve_cells* cells, float x0, float y0, float x1, float y1);
/* The box of a primitive's corners as they are added, starting empty. */
struct resolve_box {
    float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    bool finite = true; /* every corner added was */
};
/* Widens the box to the corner (x, y). */
void resolve_box_add(resolve_box* box, float x, float y);
/* resolve_cells_mark of the box; a box that took a corner that is not
 * finite makes the frame whole, an empty one marks nothing. */
void resolve_cells_mark_box(resolve_cells* cells, const resolve_box* box);
/* The frame is resolved whole (geometry the renderer cannot bound). */
void resolve_cells_mark_all(resolve_cells* cells);
/* Marks in cells every cell marked in from (marked for a framebuffer of the
 * same size, else the frame is resolved whole), as resolve_cells_mark
 * would. */
void resolve_cells_merge(resolve_cells* cells, const resolve_cells* from);
/* Whether the frame is resolved whole. */
bool resolve_cells_whole(const resolve_cells* cells);
/* Writes the marked cells as rectangles into out (room of them): each row's
 * runs of marked cells, a run joined with the one below it when they span
 * the same columns. Returns how many, or UINT32_MAX when they need more
 * room than out has (the frame is then resolved whole). */
uint32_t resolve_cells_rects(const resolve_cells* cells, resolve_rect* out, uint32_t room);

#endif
