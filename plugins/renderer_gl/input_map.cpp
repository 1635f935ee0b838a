/* Cursor and scroll conversions of the input callbacks, free of GLFW. */
#include "input_map.h"

#include <math.h>

void input_cursor_to_window_space(double xpos, double ypos, uint32_t width, uint32_t height, double* x, double* y)
{
    *x = (xpos + xpos) / width - 1.0;
    *y = 1.0 - (ypos + ypos) / height;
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
