/* 2D line shapes: collections of lines and box outlines, uploaded once after
 * they are closed and drawn every frame, all in one draw call, until hidden
 * or destroyed. */
#ifndef RENDERER_GL_2D_H
#define RENDERER_GL_2D_H

#include <stdint.h>

struct glob;

/* Loads "fx/line_2d" and starts an empty collection list. Cannot fail: a
 * program that does not link leaves the pass drawing nothing. */
void init_2d(glob* record);
/* Releases every collection, the shared GL objects and the program. */
void deinit_2d(void);
/* Opens a collection unless one is open. */
void shapes_2d_begin(void);
/* Add to the open collection; nothing without one. A collection that
 * would pass 65536 vertices refuses the shape (logged once). */
void line_2d(float x1, float y1, float x2, float y2, uint32_t colour);
void box_2d(float x1, float y1, float x2, float y2, uint32_t colour);
/* Closes the open collection (uploaded with the next frame); its id, or 0
 * when none was open or a shape could not be added to it for lack of memory
 * (the collection is then gone). */
uint32_t shapes_2d_end(void);
/* Unknown ids: nothing. Destroying changes the drawing order (the last
 * collection takes the destroyed one's place). */
void shapes_2d_destroy(uint32_t id);
void shapes_show(uint32_t id);
void shapes_hide(uint32_t id);
/* Draws the visible closed collections as GL lines, in list order, first
 * bringing the GPU's copies up to date with what changed. */
void draw_2d(void);

#endif
