// The calling thread's stack as frame texts, from glibc's backtrace().
#include <execinfo.h>
#include <stdio.h>

#include "tarrow/platform.h"

extern "C" TARROW_API char** get_backtrace(uint32_t* count)
{
    *count = 0;
    void* frames[128];
    const int depth = backtrace(frames, 128);
    // The first frame is this function itself.
    if (depth <= 1) {
        return nullptr;
    }
    // glibc allocates this block itself, so it bypasses the allocation hook;
    // the caller still releases it with free.
    char** texts = backtrace_symbols(frames + 1, depth - 1);
    if (texts == nullptr) {
        fputs("malloc() failed in get_backtrace() -- not enough memory\n", stderr);
        return nullptr;
    }
    *count = static_cast<uint32_t>(depth - 1);
    return texts;
}
