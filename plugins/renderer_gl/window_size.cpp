/* The window record, its sizes and the view that window space covers, kept
 * apart from the GLFW code so that layout and tests need no window. */
#include "window_size.h"

window_state g_window = {0, 0, nullptr, 0, 0, 0, 0, WINDOW_SCALE_STRETCH, {0, 0, 0, 0}, 1.0f};

window_view window_view_fit(uint32_t fb_width, uint32_t fb_height, uint32_t aspect_width, uint32_t aspect_height,
                            window_scale_mode scale)
{
    if (fb_width == 0 || fb_height == 0) {
        return {0, 0, 0, 0};
    }
    if (scale == WINDOW_SCALE_STRETCH) {
        return {0, 0, fb_width, fb_height};
    }
    if (aspect_width == 0 || aspect_height == 0) {
        return {0, 0, 0, 0};
    }
    /* Widths and heights up to 2^32 multiply without overflow in 64 bits;
     * the size is rounded to the nearest pixel and is never 0. */
    const uint64_t wide = static_cast<uint64_t>(fb_width) * aspect_height;
    const uint64_t tall = static_cast<uint64_t>(fb_height) * aspect_width;
    uint32_t width = fb_width;
    uint32_t height = fb_height;
    if (wide > tall) {
        width = static_cast<uint32_t>((tall + aspect_height / 2) / aspect_height);
        width = width == 0 ? 1 : width;
    } else if (tall > wide) {
        height = static_cast<uint32_t>((wide + aspect_width / 2) / aspect_width);
        height = height == 0 ? 1 : height;
    }
    return {static_cast<int32_t>((fb_width - width) / 2), static_cast<int32_t>((fb_height - height) / 2), width,
            height};
}

bool window_state_resize(window_state* state, uint32_t fb_width, uint32_t fb_height, uint32_t screen_width,
                         uint32_t screen_height)
{
    if (fb_width == 0 || fb_height == 0 || screen_width == 0 || screen_height == 0) {
        return false;
    }
    state->width = fb_width;
    state->height = fb_height;
    state->screen_width = screen_width;
    state->screen_height = screen_height;
    state->view = window_view_fit(fb_width, fb_height, state->aspect_width, state->aspect_height, state->scale);
    return true;
}

bool window_view_covers(const window_state* state)
{
    return state->view.x == 0 && state->view.y == 0 && state->view.width == state->width &&
           state->view.height == state->height;
}

uint32_t window_width(void) { return g_window.view.width; }

uint32_t window_height(void) { return g_window.view.height; }

uint32_t window_pixel_width(void) { return g_window.width; }

uint32_t window_pixel_height(void) { return g_window.height; }

float window_content_scale(void) { return g_window.content_scale; }
