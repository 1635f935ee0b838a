/* Running the benchmark's programs for the tests and reading their windows. */
#include "bench_program.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "x11_helper.h" /* finding a window by its title and reading it back */

/* Last: Xlib's macros (None, Bool, Status) would break the headers above. */
#include <X11/Xlib.h>

namespace tarrow_test {

namespace {

// Xlib's default handler ends the process on a protocol error; returning from this one lets the
// caller carry on.
int x_error(Display*, XErrorEvent*) { return 0; } /* a window read while it is being moved */

}

void ignore_x_errors() { XSetErrorHandler(x_error); }

void move_on_screen(unsigned long window)
{
    Display* display = XOpenDisplay(nullptr);
    if (display != nullptr) {
        XMoveWindow(display, window, 0, 0);
        // Waits until the server has handled the move, so that a later read over another
        // connection finds the window already in place.
        XSync(display, False);
        XCloseDisplay(display);
    }
}

pid_t spawn_quiet(const std::string& dir, const std::vector<std::string>& argv)
{
    const pid_t pid = fork();
    if (pid == 0) {
        const int quiet = open("/dev/null", O_WRONLY);
        if (quiet < 0 || chdir(dir.c_str()) != 0) {
            // _exit, unlike exit, neither runs the parent's exit handlers nor flushes its copied
            // stdio buffers a second time.
            _exit(127);
        }
        dup2(quiet, STDOUT_FILENO);
        dup2(quiet, STDERR_FILENO);
        std::vector<char*> args;
        for (const std::string& arg : argv) {
            args.push_back(const_cast<char*>(arg.c_str()));
        }
        args.push_back(nullptr);
        // No PATH search is made, and a relative args[0] is resolved from dir, as chdir came
        // first.
        execv(args[0], args.data());
        _exit(127);
    }
    return pid;
}

bench_program::bench_program(const std::string& dir, const std::vector<std::string>& argv)
{
    ignore_x_errors();
    m_pid = spawn_quiet(dir, argv);
}

bench_program::~bench_program()
{
    // After a failed fork m_pid is -1, and kill(-1) would signal every process the user may
    // signal.
    if (m_pid > 0) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
}

bool bench_program::steady(const char* title, uint32_t width, uint32_t height, std::vector<rgba>* out,
                           bool (*accept)(const std::vector<rgba>&, void*), void* context)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    unsigned long window = 0;
    std::vector<rgba> last;
    // With WNOHANG, waitpid gives 0 only while the child still runs.
    while (std::chrono::steady_clock::now() < deadline && m_pid > 0 && waitpid(m_pid, nullptr, WNOHANG) == 0) {
        if (window == 0) {
            window = x11_find_window(title).id;
            if (window != 0) {
                move_on_screen(window);
            }
        } else {
            std::vector<rgba> pixels = x11_window_pixels(window, width, height);
            if (!pixels.empty() && accept(pixels, context)) {
                // last starts empty, so the first accepted frame never matches: at best one round
                // finds the window, the second stores a frame and the third returns, after two 50
                // ms sleeps.
                if (pixels == last) {
                    *out = std::move(pixels);
                    return true;
                }
                last = std::move(pixels);
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

} // namespace tarrow_test
