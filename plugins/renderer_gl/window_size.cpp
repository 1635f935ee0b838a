/* The window record and its stored size, kept apart from the GLFW code so
 * that text layout can read the size without a window. */
#include "window.h"

window_state g_window = {0, 0, nullptr};

uint32_t window_width(void) { return g_window.width; }

uint32_t window_height(void) { return g_window.height; }
