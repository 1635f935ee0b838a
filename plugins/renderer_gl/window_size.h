/* The window's size as the rest of the plugin sees it, without GLFW or GL:
 * the framebuffer in pixels, the window in screen coordinates (which the
 * cursor is given in), and the view, the rectangle of framebuffer pixels
 * that window space (-1..1 on both axes) covers. Stretched, the view is the
 * whole framebuffer; with the aspect kept it is the largest rectangle of
 * the configured aspect centred in it, with bars beside or above it. */
#ifndef RENDERER_GL_WINDOW_SIZE_H
#define RENDERER_GL_WINDOW_SIZE_H

#include <stdint.h>

struct GLFWwindow;

/* How a resized window maps window space. */
enum window_scale_mode : uint8_t {
    WINDOW_SCALE_STRETCH = 0, /* -1..1 spans the whole window on both axes */
    WINDOW_SCALE_ASPECT = 1,  /* the configured aspect is kept, bars fill the rest */
};

/* Framebuffer pixels; x, y is the lower-left corner, counted from the
 * framebuffer's lower-left corner as GL counts them. */
struct window_view {
    int32_t x, y;
    uint32_t width, height;
};

struct window_state {
    uint32_t width;     /* framebuffer pixels; 800 once window_init has run with the defaults */
    uint32_t height;    /* framebuffer pixels; 600 likewise */
    GLFWwindow* window; /* null unless a window is open */
    uint32_t screen_width, screen_height; /* the window in screen coordinates */
    uint32_t aspect_width, aspect_height; /* the aspect the aspect mode keeps: the configured size */
    window_scale_mode scale;
    window_view view;    /* where window space lies in the framebuffer */
    float content_scale; /* the window's content scale (HiDPI), 1 on a plain screen */
};

extern window_state g_window;

/* The view for a framebuffer of fb_width x fb_height pixels: the whole of
 * it when stretched; with the aspect kept, the largest rectangle of
 * aspect_width : aspect_height that fits, centred (odd leftovers put the
 * extra pixel right or on top). Empty for an empty framebuffer or aspect. */
window_view window_view_fit(uint32_t fb_width, uint32_t fb_height, uint32_t aspect_width, uint32_t aspect_height,
                            window_scale_mode scale);
/* Sets the framebuffer and screen sizes of state and fits its view for its
 * scale mode; sizes of 0 (a minimised window) leave state as it was and
 * give false, else true. */
bool window_state_resize(window_state* state, uint32_t fb_width, uint32_t fb_height, uint32_t screen_width,
                         uint32_t screen_height);
/* Whether the view covers the whole framebuffer (no bars to clear). */
bool window_view_covers(const window_state* state);

/* The pixels window space spans, which text lays out by: the view's size
 * (0 before window_init; the configured size, 800 by 600 by default, from
 * then on, also when the window could not be opened). */
uint32_t window_width(void);
uint32_t window_height(void);
/* The window's framebuffer in pixels: what "renderer_gl.window_width" and
 * "renderer_gl.window_height" report. */
uint32_t window_pixel_width(void);
uint32_t window_pixel_height(void);
/* The content scale text is rasterised for (1 before window_init). */
float window_content_scale(void);

#endif
