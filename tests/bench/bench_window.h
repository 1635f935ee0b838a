/* What the checks of the benchmark's programs share: running a program in a
 * directory until it is killed, finding its window by title, and measuring
 * the white text drawn inside a rectangle of it, read back from the X server. */
#ifndef TESTS_BENCH_BENCH_WINDOW_H
#define TESTS_BENCH_BENCH_WINDOW_H

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "bench_program.h" /* starting a program, moving its window */
#include "scene.h"      /* the window's size */
#include "x11_helper.h" /* finding a window by its title and reading it back */

/* Last: Xlib's macros (None, Bool, Status) would break the headers above. */
#include <X11/Xlib.h>

namespace bench_test {

using tarrow_test::rgba;

/* How big a text is drawn: the box around its pixels of at least half
 * coverage, and its ink, the summed coverage in pixels (which grows with the
 * square of the size and does not depend on where a threshold cuts the
 * antialiased edges). x0 and y0 are its left column and top row. */
struct text_size {
    int width = 0;
    int height = 0;
    double ink = 0.0;
    int x0 = 0;
    int y0 = 0;
    bool operator==(const text_size&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const text_size& c)
{
    return out << c.width << "x" << c.height << " pixels at (" << c.x0 << ", " << c.y0 << "), ink " << c.ink;
}

/* Pixel columns left..right and rows top..bottom (from the top), inclusive. */
struct window_rect {
    int left, right, top, bottom;
};

/* The text inside r, in a frame read back from the X server (rows from the
 * bottom up). The texts are white and the clear colour has no red, so red
 * is the coverage. */
inline text_size measure_text(const std::vector<rgba>& pixels, const window_rect& r)
{
    const int width = static_cast<int>(bench::k_window_width);
    const int height = static_cast<int>(bench::k_window_height);
    int x0 = r.right;
    int x1 = r.left - 1;
    int y0 = r.bottom;
    int y1 = r.top - 1;
    text_size size;
    for (int y = r.top; y <= r.bottom; ++y) {
        for (int x = r.left; x <= r.right; ++x) {
            const uint8_t red = pixels[static_cast<size_t>(height - 1 - y) * width + x].r;
            size.ink += red / 255.0;
            if (red >= 128) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
        }
    }
    size.width = x1 - x0 + 1;
    size.height = y1 - y0 + 1;
    size.x0 = x0;
    size.y0 = y0;
    return size;
}

/* One program run in dir until it is killed (when this goes). */
class program {
public:
    program(const std::string& dir, const std::vector<std::string>& argv) : m_pid(tarrow_test::spawn_quiet(dir, argv)) {}
    ~program()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }
    program(const program&) = delete;
    program& operator=(const program&) = delete;

    /* The text inside r of the window titled title, once two frames in a row
     * show the same; false when none did within the time. */
    bool steady_text(const char* title, const window_rect& r, text_size* out)
    {
        tarrow_test::ignore_x_errors();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        unsigned long window = 0;
        text_size last;
        while (std::chrono::steady_clock::now() < deadline && m_pid > 0 && waitpid(m_pid, nullptr, WNOHANG) == 0) {
            if (window == 0) {
                window = tarrow_test::x11_find_window(title).id;
                if (window != 0) {
                    tarrow_test::move_on_screen(window);
                }
            } else {
                const std::vector<rgba> pixels =
                    tarrow_test::x11_window_pixels(window, bench::k_window_width, bench::k_window_height);
                if (!pixels.empty()) {
                    const text_size size = measure_text(pixels, r);
                    if (size.ink > 0.0 && size == last) {
                        *out = size;
                        return true;
                    }
                    last = size;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

private:
    pid_t m_pid = -1;
};

/* Copies the demo game's shaders and fonts into dir; false when its font
 * is missing (the demo_assets target makes it). */
inline bool copy_game_assets(const std::string& dir)
{
    namespace fs = std::filesystem;
    for (const char* part : {"fx", "ttf"}) {
        fs::copy(fs::path(TARROW_GAME_DIR) / part, fs::path(dir) / part, fs::copy_options::recursive);
    }
    return fs::exists(fs::path(dir) / "ttf" / "DejaVuSans.ttf");
}

/* The peers' windows; the two SFML variants share their text code, one of
 * them stands for both. */
struct peer_case {
    const char* executable;
    const char* title;
};

} // namespace bench_test

#endif
