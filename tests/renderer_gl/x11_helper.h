// A little Xlib for the GL tests: finding the renderer's window, asking it
// to close as a window manager would, and watching its key events.
#ifndef TESTS_RENDERER_GL_X11_HELPER_H
#define TESTS_RENDERER_GL_X11_HELPER_H

#include <stdint.h>

#include <vector>

#include "screenshot.h"

namespace tarrow_test {

struct x11_window {
    unsigned long id; // 0: not found
    int32_t root_x, root_y; // the client area's top-left corner on the screen
};

// The mapped window titled name on $DISPLAY, or id 0.
x11_window x11_find_window(const char* name);
// What the X server shows of the window: width x height pixels, rows from
// the bottom up like screenshot_read (alpha 255); empty without a display.
std::vector<rgba> x11_window_pixels(unsigned long window, uint32_t width, uint32_t height);
// Sends WM_PROTOCOLS / WM_DELETE_WINDOW to the window; false without a display.
bool x11_request_close(unsigned long window);

// A second client that counts the KeyPress events the X server delivers to
// the window (with the server's auto-repeat, a held key presses again and
// again).
class x11_key_watch {
public:
    explicit x11_key_watch(unsigned long window);
    ~x11_key_watch();
    x11_key_watch(const x11_key_watch&) = delete;
    x11_key_watch& operator=(const x11_key_watch&) = delete;
    // Reads what has arrived; returns the KeyPress count so far.
    uint32_t presses();

private:
    void* display_;
    uint32_t presses_ = 0;
};

} // namespace tarrow_test

#endif
