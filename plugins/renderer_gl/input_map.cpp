/* Cursor and scroll conversions of the input callbacks, free of GLFW. */
#include "input_map.h"

#include <math.h>

void input_cursor_to_window_space(double xpos, double ypos, uint32_t width, uint32_t height, double* x, double* y)
{
    window_state whole{};
    whole.width = whole.screen_width = width;
    whole.height = whole.screen_height = height;
    whole.view = {0, 0, width, height};
    input_cursor_to_view(xpos, ypos, &whole, x, y);
}

void input_cursor_to_view(double xpos, double ypos, const window_state* state, double* x, double* y)
{
    /* Written so that a view over the whole of a plain window gives
     * (xpos + xpos) / width - 1 to the bit. */
    const double px = state->screen_width == state->width ? xpos : xpos * state->width / state->screen_width;
    const double py = state->screen_height == state->height ? ypos : ypos * state->height / state->screen_height;
    const double left = state->view.x;
    const double top = static_cast<double>(state->height) - state->view.y - state->view.height;
    *x = (px + px - (left + left)) / state->view.width - 1.0;
    *y = 1.0 - (py + py - (top + top)) / state->view.height;
}

uint32_t input_scroll_amount(double offset)
{
    if (isnan(offset)) {
        return 0;
    }
    const double whole = trunc(offset);
    int32_t amount = 0;
    if (whole >= 2147483647.0) {
        amount = INT32_MAX;
    } else if (whole <= -2147483648.0) {
        amount = INT32_MIN;
    } else {
        amount = static_cast<int32_t>(whole);
    }
    return static_cast<uint32_t>(amount);
}
