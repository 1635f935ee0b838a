/* How raw window input becomes event arguments: cursor positions to window
 * space, scroll offsets to 32-bit amounts. */
#ifndef RENDERER_GL_INPUT_MAP_H
#define RENDERER_GL_INPUT_MAP_H

#include <stdint.h>

#include "window_size.h"

/* Pixels from the client area's top-left corner (y down) to window space
 * (x -1..1 left to right, y -1..1 bottom to top) of a width x height
 * window; outside stays outside. */
void input_cursor_to_window_space(double xpos, double ypos, uint32_t width, uint32_t height, double* x, double* y);
/* The same for the window of state: the position, in screen coordinates,
 * is scaled to framebuffer pixels (HiDPI) and mapped onto the view, so
 * that a position on a bar lies beyond -1..1. */
void input_cursor_to_view(double xpos, double ypos, const window_state* state, double* x, double* y);
/* The offset truncated toward zero to a 32-bit integer, as its bit
 * pattern; beyond the 32-bit range it saturates, NaN gives 0. */
uint32_t input_scroll_amount(double offset);

#endif
