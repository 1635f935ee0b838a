// Waiting on a program a test started with fork: a monotonic clock, a
// short sleep, and the child's exit status within a time limit.
#ifndef TARROW_TESTS_SUPPORT_CHILD_PROCESS_H
#define TARROW_TESTS_SUPPORT_CHILD_PROCESS_H

#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>

namespace tarrow_test {

// Seconds on the monotonic clock.
inline double monotonic_seconds()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

inline void sleep_ms(int ms)
{
    timespec t{ms / 1000, (ms % 1000) * 1000000L};
    nanosleep(&t, nullptr);
}

// The exit status of *pid once it has ended within the time (128 + the
// signal for one a signal ended), and *pid set to -1; -1 if still running.
inline int child_exit_status(pid_t* pid, double seconds)
{
    const double deadline = monotonic_seconds() + seconds;
    do {
        int status = 0;
        if (waitpid(*pid, &status, WNOHANG) == *pid) {
            *pid = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        sleep_ms(5);
    } while (monotonic_seconds() < deadline);
    return -1;
}

} // namespace tarrow_test

#endif
