// The process's peak resident memory, for tests that show a step cost no
// large block (the peak only grows, so compare it before and after).
#ifndef TARROW_TESTS_SUPPORT_PEAK_MEMORY_H
#define TARROW_TESTS_SUPPORT_PEAK_MEMORY_H

#include <sys/resource.h>

namespace tarrow_test {

// The peak resident set so far, in KiB (0 when it cannot be read).
inline long peak_resident_kib()
{
    rusage usage{};
    return getrusage(RUSAGE_SELF, &usage) == 0 ? usage.ru_maxrss : 0;
}

} // namespace tarrow_test

#endif
