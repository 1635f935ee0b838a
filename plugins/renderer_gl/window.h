/* The plugin's one window and its OpenGL context: made as the game's
 * settings ask (by default the 800 by 600 "Tarrow" window), kept up to
 * date when it is resized, switched to and from fullscreen, and the frame's
 * multisampled target that follows its framebuffer. */
#ifndef RENDERER_GL_WINDOW_H
#define RENDERER_GL_WINDOW_H

#include <stdint.h>

#include "resolve_cells.h"

#include "window_settings.h"
#include "window_size.h"

struct glob;

/* The settings the open window was made with (the defaults before). */
extern window_settings g_window_settings;

/* Reads the window settings of glob's game (refused values are logged and
 * replaced by their defaults), opens the window with a current OpenGL 3.3
 * core context and installs the input and size callbacks; 1, or 0 (logged
 * for glob's game). Needs glfwInit done. */
int window_init(glob* record);
/* Destroys the window if one is open. */
void window_deinit(void);
/* Brings the frame target to the framebuffer's size, directs the frame's
 * drawing to it and confines drawing to the view (clearing the bars). */
void window_begin_frame(void);
/* Resolves the frame into the window and swaps its buffers. */
void window_present(void);
/* The cells of the window the frame being drawn draws on: each pass marks
 * what it draws (or the whole frame, for geometry it cannot bound) between
 * window_begin_frame and window_present. */
resolve_cells* window_frame_cells(void);
/* Whether this frame is to be drawn: something drawn changed, skipping
 * unchanged frames is off, or animated() says a shown sprite moved on
 * (asked at every frame while skipping, never without). A frame not drawn
 * waits as long as its swap would have when a swap interval is set. */
bool window_frame_due(bool (*animated)(void));
/* The frames drawn and presented since the window opened. */
uint32_t window_frames_drawn(void);
/* The pixels the last presented frame resolved from its samples: the
 * window's, or those of the cells it drew on; 0 without a frame target. */
uint32_t window_pixels_resolved(void);
/* Switches between fullscreen on the primary monitor and the window as it
 * was; nothing without a window. */
void window_toggle_fullscreen(void);
/* What a key press does besides its event: the screenshot and fullscreen
 * keys of the settings. */
void window_key_pressed(int32_t key);
/* Writes the last presented frame as a PNG into the screenshot folder; its
 * counter, or 0 (logged) when there is no frame or it cannot be written. */
uint32_t window_screenshot(void);

#endif
