/* The benchmark's programs run as the tests see them: a program started in
 * a folder of its own, its window found by title and moved to the screen's
 * top left, and its frame read back from the X server once it stays the
 * same. */
#ifndef TESTS_BENCH_BENCH_PROGRAM_H
#define TESTS_BENCH_BENCH_PROGRAM_H

#include <sys/types.h>

#include <string>
#include <vector>

#include "screenshot.h" /* rgba */

namespace tarrow_test {

/* Starts argv[0] with argv in dir, its output to /dev/null; the child's pid
 * (the caller waits for it), or -1 when it could not fork. */
pid_t spawn_quiet(const std::string& dir, const std::vector<std::string>& argv);
/* X errors are ignored from now on: a window read while it is being moved
 * or closed gives none. */
void ignore_x_errors();
/* Puts the window at the screen's top left: SFML centres its window on a
 * screen it takes to be taller than Xvfb's, and the X server reads back only
 * what lies on the screen. */
void move_on_screen(unsigned long window);

/* A program run in dir (its output to /dev/null) until destroyed, when it is
 * killed. */
class bench_program {
public:
    bench_program(const std::string& dir, const std::vector<std::string>& argv);
    ~bench_program();
    bench_program(const bench_program&) = delete;
    bench_program& operator=(const bench_program&) = delete;

    /* The width x height pixels (rows from the bottom) of the window titled
     * title once accept(pixels) holds and two reads in a row agree; false
     * when that did not happen within 30 seconds or the program ended. */
    template <typename Accept>
    bool steady_frame(const char* title, uint32_t width, uint32_t height, std::vector<rgba>* out, Accept accept)
    {
        return steady(title, width, height, out, [](const std::vector<rgba>& p, void* a) {
            return (*static_cast<Accept*>(a))(p);
        }, &accept);
    }

private:
    bool steady(const char* title, uint32_t width, uint32_t height, std::vector<rgba>* out,
                bool (*accept)(const std::vector<rgba>&, void*), void* context);
    pid_t m_pid = -1;
};

} // namespace tarrow_test

#endif
