// A little Xlib for the GL tests: finding the renderer's window and what
// the X server knows of it, asking it to close as a window manager would,
// setting the screen's resources, and watching its key events.
#ifndef TESTS_RENDERER_GL_X11_HELPER_H
#define TESTS_RENDERER_GL_X11_HELPER_H

#include <stdint.h>

#include <string>
#include <vector>

#include "screenshot.h"

namespace tarrow_test {

struct x11_window {
    unsigned long id; // 0: not found
    int32_t root_x, root_y; // the client area's top-left corner on the screen
};

// The mapped window titled name (WM_NAME or its UTF-8 title) on $DISPLAY,
// or id 0.
x11_window x11_find_window(const char* name);
// What the X server shows of the window: width x height pixels, rows from
// the bottom up like screenshot_read (alpha 255); empty without a display.
std::vector<rgba> x11_window_pixels(unsigned long window, uint32_t width, uint32_t height);
// Sends WM_PROTOCOLS / WM_DELETE_WINDOW to the window; false without a display.
bool x11_request_close(unsigned long window);
// Clears the whole window to its background and has the server send it
// Expose events, as when it is uncovered without a compositor; false
// without a display.
bool x11_expose(unsigned long window);

// What the X server knows of a window: its size, whether its size hints
// pin it (a window that is not resizable), and its UTF-8 title
// (_NET_WM_NAME). Zero and empty without a display.
struct x11_window_facts {
    int32_t width, height;
    bool fixed_size;
    std::string title;
};
x11_window_facts x11_facts(unsigned long window);
// Sets the X resources of the screen (the root window's RESOURCE_MANAGER,
// as xrdb does), which GLFW reads for the content scale ("Xft.dpi: 192"
// means 2) when it starts; an empty text removes them. False without a display.
bool x11_set_resources(const std::string& resources);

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
