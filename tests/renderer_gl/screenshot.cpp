// Frame read-back with glReadPixels and PNG output with stb_image_write.
#include "screenshot.h"

#include <GL/gl.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace tarrow_test {

std::vector<rgba> screenshot_read(uint32_t width, uint32_t height)
{
    // Widening before the multiplication keeps the pixel count from wrapping at 32 bits.
    std::vector<rgba> pixels(static_cast<size_t>(width) * height);
    glFinish();
    glReadBuffer(GL_BACK);
    // Rows must be packed without gaps to fit the vector: with an alignment of 8 left set, a
    // 3-pixel row of 12 bytes would take 16. The setting stays in the context afterwards.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height), GL_RGBA, GL_UNSIGNED_BYTE,
                 pixels.data());
    return pixels;
}

// Precondition: pixels holds exactly width * height entries, since both loops index by the sizes
// given and check nothing.
bool screenshot_write_png(const char* path, const std::vector<rgba>& pixels, uint32_t width, uint32_t height)
{
    std::vector<rgba> top_down(pixels.size());
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            // Flips the rows: at height 600, output row 0 takes input row 599.
            rgba p = pixels[static_cast<size_t>(height - 1 - y) * width + x];
            p.a = 255; // the window has no use for alpha; keep the picture opaque
            top_down[static_cast<size_t>(y) * width + x] = p;
        }
    }
    return stbi_write_png(path, static_cast<int>(width), static_cast<int>(height), 4, top_down.data(),
                          static_cast<int>(width * 4)) != 0;
}

bool screenshot_save_png(const char* path, uint32_t width, uint32_t height)
{
    return screenshot_write_png(path, screenshot_read(width, height), width, height);
}

} // namespace tarrow_test
