/* The frame clock: monotonic time and sleeping to an absolute deadline, so
 * frame periods do not drift with the time spent rendering. */
#include <errno.h>
#include <time.h>

#include "posix.h"

namespace quenby {

uint64_t clock_now_ns()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000000u + static_cast<uint64_t>(now.tv_nsec);
}

void clock_sleep_until_ns(uint64_t deadline)
{
    timespec until{};
    until.tv_sec = static_cast<time_t>(deadline / 1000000000u);
    until.tv_nsec = static_cast<long>(deadline % 1000000000u);
    /* EINTR ends the sleep: the loop looks at the caught signal next. */
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr);
}

}
