/* 2D shapes: collections of lines, box outlines and filled boxes, uploaded
 * once after they are closed and drawn every frame, in one draw call per run
 * of lines or fills, until hidden or destroyed. */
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
/* Adds the filled box centred on (x, y), w by h in window space, blended
 * over what lies beneath by its colour's alpha; a size not above 0 or a
 * value that is not finite adds nothing. */
void fill_box_2d(float x, float y, float w, float h, uint32_t colour);
/* As fill_box_2d with corners rounded by radius pixels of the window as it
 * is now (cut to half the shorter side; not above 0: square corners). */
void fill_rounded_box_2d(float x, float y, float w, float h, float radius, uint32_t colour);
/* Closes the open collection (uploaded with the next frame); its id, or 0
 * when none was open or a shape could not be added to it for lack of memory
 * (the collection is then gone). */
uint32_t shapes_2d_end(void);
/* Unknown ids: nothing. Destroying changes the drawing order (the last
 * collection takes the destroyed one's place). */
void shapes_2d_destroy(uint32_t id);
void shapes_show(uint32_t id);
void shapes_hide(uint32_t id);
/* Draws the visible closed collections in list order, lines as GL lines on
 * whole pixels of the current viewport and fills as blended triangles,
 * first bringing the GPU's copies up to date with what changed. */
void draw_2d(void);

#endif
