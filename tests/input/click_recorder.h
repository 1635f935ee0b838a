// What "input.mouse_clicked" delivered: a listener that keeps every click,
// shared by the input plugin's tests.
#ifndef TESTS_INPUT_CLICK_RECORDER_H
#define TESTS_INPUT_CLICK_RECORDER_H

#include <ostream>
#include <vector>

#include "quenby/quenby.h"

namespace tarrow_test {

struct click {
    int mask;
    double x, y;
    bool operator==(const click&) const = default;
};

inline void PrintTo(const click& c, std::ostream* out) { *out << "{" << c.mask << ", " << c.x << ", " << c.y << "}"; }

// The clicks on_clicked has seen, in order; tests clear it.
inline std::vector<click> g_clicks;

// A listener on "input.mouse_clicked" (char mask, double x, double y).
inline void on_clicked(event*, void** argv)
{
    g_clicks.push_back({static_cast<int>(static_cast<unsigned char>(*static_cast<const char*>(argv[0]))),
                        *static_cast<const double*>(argv[1]), *static_cast<const double*>(argv[2])});
}

} // namespace tarrow_test

#endif
