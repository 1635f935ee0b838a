/* Memory: the one allocation hook every heap block of the utility library,
 * the framework and the launcher comes from (with a fault injector for tests),
 * the start and end hooks of the diagnostics, and a dump of raw bytes. */
#ifndef TARROW_MEMORY_H
#define TARROW_MEMORY_H

#include <stddef.h>
#include <stdint.h>

#include "tarrow/export.h"

TARROW_BEGIN_C

/* Start hook of the memory diagnostics: has no effect. */
TARROW_API void memory_init(void);
/* End hook of the memory diagnostics: has no effect; returns 0. */
TARROW_API int memory_deinit(void);
/* Prints len bytes to stdout as text (zero bytes as '.') and in hex; without memory warns on stderr instead. */
TARROW_API void mutated_string_and_hex_dump(const void* data, uint64_t len);

/* malloc through the hook: null when out of memory or failed on purpose, reporting nothing; release with free. */
TARROW_API void* memory_malloc(size_t size);
/* calloc through the hook: zeroed elements, null as memory_malloc; release with free. */
TARROW_API void* memory_calloc(size_t count, size_t size);
/* For tests: fails only the n-th hooked allocation from now (1: the next), 0 fails none; resets the count. */
TARROW_API void memory_fail_nth(uint64_t n);
/* Allocations attempted through the hook since the last memory_fail_nth, a failed one included. */
TARROW_API uint64_t memory_allocations(void);

TARROW_END_C

#endif
