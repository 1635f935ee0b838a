// Checks on the frames of the GL tests: the colours the renderer's scenes
// use, a pixel check that says what it found, and where the pixels of one
// colour lie inside a rectangle.
#ifndef TESTS_RENDERER_GL_FRAME_CHECKS_H
#define TESTS_RENDERER_GL_FRAME_CHECKS_H

#include <gtest/gtest.h>
#include <stdint.h>

#include <algorithm>
#include <vector>

#include "gl_harness.h"
#include "test_scene.h"

namespace tarrow_test {

// The clear colour (0, 0, 0.4).
inline constexpr rgba k_clear = {0, 0, 102, 0};

// Whether a pixel shows the clear colour, white (within blending), or exactly
// the colour r, g, b; alpha is not compared.
inline bool is_clear(rgba p) { return p.r == k_clear.r && p.g == k_clear.g && p.b == k_clear.b; }
inline bool is_white(rgba p) { return p.r >= 250 && p.g >= 250 && p.b >= 250; }
inline bool is(rgba p, uint8_t r, uint8_t g, uint8_t b) { return p.r == r && p.g == g && p.b == b; }
// Glyph coverage over the dark blue background shows in the red channel.
inline bool is_ink(rgba p) { return p.r > 60; }

// Whether pixel (x, y) passes check; on failure, what it is instead of what.
inline testing::AssertionResult pixel_is(const std::vector<rgba>& frame, int x, int y, bool (*check)(rgba),
                                         const char* what)
{
    const rgba p = pixel_at(frame, x, y);
    if (check(p)) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is (" << int(p.r) << ", " << int(p.g)
                                       << ", " << int(p.b) << "), not " << what;
}

// The bounding box and number of the pixels found.
struct extent {
    int x0 = 100000, y0 = 100000, x1 = -1, y1 = -1;
    int count = 0;
    void add(int x, int y)
    {
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
        ++count;
    }
};

// Where pixels passing check lie inside the rectangle (edges excluded).
inline extent find_extent(const std::vector<rgba>& frame, const pixel_rect& r, bool (*check)(rgba))
{
    extent e;
    for (int y = r.y0 + 1; y < r.y1; ++y) {
        for (int x = r.x0 + 1; x < r.x1; ++x) {
            if (check(pixel_at(frame, x, y))) {
                e.add(x, y);
            }
        }
    }
    return e;
}

} // namespace tarrow_test

#endif
