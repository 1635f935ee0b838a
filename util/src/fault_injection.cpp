// Allocation hooks of the fault-injection build: counts allocations and fails
// a chosen one, so tests can walk every failure path.
#include "alloc.h"
#include "fault_injection.h"

namespace {
uint64_t g_allocations = 0;
uint64_t g_fail_at = 0;

bool should_fail()
{
    ++g_allocations;
    return g_fail_at != 0 && g_allocations == g_fail_at;
}
}

extern "C" void fault_injection_fail_nth(uint64_t n)
{
    g_fail_at = n;
    g_allocations = 0;
}

extern "C" uint64_t fault_injection_allocations(void) { return g_allocations; }

void* util_malloc(size_t size) { return should_fail() ? nullptr : malloc(size); }

void* util_calloc(size_t count, size_t size) { return should_fail() ? nullptr : calloc(count, size); }
