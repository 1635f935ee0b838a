/* How far two frames read back from the X server are apart, over the whole
 * window or a rectangle of it: the benchmark's programs are checked to draw
 * the same picture by it. */
#ifndef TESTS_BENCH_FRAME_DIFFERENCE_H
#define TESTS_BENCH_FRAME_DIFFERENCE_H

#include <stdint.h>
#include <stdlib.h>

#include <algorithm>
#include <ostream>
#include <vector>

#include "screenshot.h" /* rgba */

namespace bench_test {

/* The mean difference of a channel (0-255), and the share of pixels whose
 * largest channel difference is above 24. */
struct difference {
    double mean = 0.0;
    double far_share = 0.0;
};

inline std::ostream& operator<<(std::ostream& out, const difference& d)
{
    return out << "mean " << d.mean << ", " << d.far_share * 100.0 << "% of pixels far apart";
}

/* a against b (the same size, rows from the bottom, width pixels a row)
 * over columns left..right and rows top..bottom counted from the top,
 * inclusive; the whole frame by default. */
inline difference compare(const std::vector<tarrow_test::rgba>& a, const std::vector<tarrow_test::rgba>& b,
                          int width = 0, int left = 0, int right = -1, int top = 0, int bottom = -1)
{
    difference d;
    if (a.size() != b.size() || a.empty()) {
        d.mean = d.far_share = 1e9; /* nothing alike */
        return d;
    }
    if (width <= 0 || right < 0 || bottom < 0) {
        width = static_cast<int>(a.size());
        left = top = bottom = 0;
        right = width - 1;
    }
    const int height = static_cast<int>(a.size()) / width;
    uint64_t sum = 0;
    uint64_t far = 0;
    uint64_t count = 0;
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            const size_t i = static_cast<size_t>(height - 1 - y) * width + x;
            const int dr = abs(a[i].r - b[i].r);
            const int dg = abs(a[i].g - b[i].g);
            const int db = abs(a[i].b - b[i].b);
            sum += static_cast<uint64_t>(dr + dg + db);
            far += std::max({dr, dg, db}) > 24 ? 1 : 0;
            ++count;
        }
    }
    d.mean = static_cast<double>(sum) / (3.0 * static_cast<double>(count));
    d.far_share = static_cast<double>(far) / static_cast<double>(count);
    return d;
}

} // namespace bench_test

#endif
