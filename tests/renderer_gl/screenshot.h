// Reading back the frame the renderer presented, and saving it as PNG.
#ifndef TESTS_RENDERER_GL_SCREENSHOT_H
#define TESTS_RENDERER_GL_SCREENSHOT_H

#include <stdint.h>

#include <vector>

namespace tarrow_test {

struct rgba {
    uint8_t r, g, b, a;
    bool operator==(const rgba&) const = default;
};

// The frame last presented by the current GL context, width x height
// pixels, rows from the bottom up (GL's order): pixel (x, y) is at
// [y * width + x]. It is read from the back buffer after the swap, where
// Mesa's software rasteriser keeps the presented frame (a GL test checks
// this against the window's picture on the X server).
std::vector<rgba> screenshot_read(uint32_t width, uint32_t height);
// Writes pixels as read by screenshot_read to a PNG file (top row first);
// false when the file cannot be written.
bool screenshot_write_png(const char* path, const std::vector<rgba>& pixels, uint32_t width, uint32_t height);
// screenshot_read followed by screenshot_write_png.
bool screenshot_save_png(const char* path, uint32_t width, uint32_t height);

} // namespace tarrow_test

#endif
