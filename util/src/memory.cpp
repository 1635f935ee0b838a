// Memory: the allocation hook shared by the utility library, the framework
// and the launcher, with its fault injector; the diagnostics' start and end
// hooks (they track nothing) and a printable dump of raw bytes.
#include "tarrow/memory.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <atomic>

namespace {
// Atomic only so that threads allocating at once stay well defined; the
// system runs on one thread and tests set the fault from that thread.
std::atomic<uint64_t> g_attempts{0};
std::atomic<uint64_t> g_fail_at{0};

// Counts one attempt; true when it is the one to fail.
bool fail_this_one()
{
    const uint64_t attempt = g_attempts.fetch_add(1, std::memory_order_relaxed) + 1;
    const uint64_t fail_at = g_fail_at.load(std::memory_order_relaxed);
    return fail_at != 0 && attempt == fail_at;
}
}

extern "C" {

TARROW_API void* memory_malloc(size_t size) { return fail_this_one() ? nullptr : malloc(size); }

TARROW_API void* memory_calloc(size_t count, size_t size) { return fail_this_one() ? nullptr : calloc(count, size); }

TARROW_API void memory_fail_nth(uint64_t n)
{
    g_fail_at.store(n, std::memory_order_relaxed);
    g_attempts.store(0, std::memory_order_relaxed);
}

TARROW_API uint64_t memory_allocations(void) { return g_attempts.load(std::memory_order_relaxed); }

TARROW_API void memory_init(void) {}

TARROW_API int memory_deinit(void) { return 0; }

TARROW_API void mutated_string_and_hex_dump(const void* data, uint64_t len)
{
    char* copy = len < SIZE_MAX ? static_cast<char*>(memory_malloc(static_cast<size_t>(len) + 1)) : nullptr;
    if (copy == nullptr) {
        fputs("[memory] WARNING: Failed to malloc() space for dump\n", stderr);
        return;
    }
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    for (uint64_t i = 0; i < len; ++i) {
        copy[i] = bytes[i] != 0 ? static_cast<char>(bytes[i]) : '.';
    }
    copy[len] = '\0';
    printf("  mutated string dump: %s\n", copy);
    fputs("  hex dump: ", stdout);
    for (uint64_t i = 0; i < len; ++i) {
        printf(" %02x", bytes[i]);
    }
    putchar('\n');
    free(copy);
}
}
