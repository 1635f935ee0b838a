// The microsecond clock: CLOCK_MONOTONIC, so it never steps backwards.
#include <time.h>

#include "tarrow/platform.h"

extern "C" TARROW_API uint64_t get_time_in_microseconds(void)
{
    timespec now{};
    if (clock_gettime(CLOCK_MONOTONIC, &now) != 0) {
        return 0;
    }
    return static_cast<uint64_t>(now.tv_sec) * 1000000u + static_cast<uint64_t>(now.tv_nsec) / 1000u;
}
