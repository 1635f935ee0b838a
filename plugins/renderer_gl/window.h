/* The plugin's one window and its OpenGL context, and the window size that
 * every size-dependent computation of the plugin uses. */
#ifndef RENDERER_GL_WINDOW_H
#define RENDERER_GL_WINDOW_H

#include <stdint.h>

struct GLFWwindow;
struct glob;

struct window_state {
    uint32_t width;     /* pixels; 800 once window_init has run */
    uint32_t height;    /* pixels; 600 once window_init has run */
    GLFWwindow* window; /* null unless a window is open */
};

extern window_state g_window;

/* Opens the 800 by 600 "Tarrow" window with a current OpenGL 3.3 core
 * context and installs the input callbacks; 1, or 0 (logged for glob's
 * game). Needs glfwInit done. */
int window_init(glob* record);
/* Destroys the window if one is open. */
void window_deinit(void);
/* Directs the frame's drawing to its multisampled target. */
void window_begin_frame(void);
/* Resolves the frame into the window and swaps its buffers. */
void window_present(void);
/* The stored size: 0 before window_init, then 800 and 600. */
uint32_t window_width(void);
uint32_t window_height(void);

#endif
