/* Every heap allocation of the utility library goes through these, so the
 * test build can fail chosen allocations on purpose (fault_injection.h). */
#ifndef TARROW_UTIL_ALLOC_H
#define TARROW_UTIL_ALLOC_H

#include <stddef.h>
#include <stdlib.h>

#ifdef TARROW_FAULT_INJECTION
void* util_malloc(size_t size);
void* util_calloc(size_t count, size_t size);
#else
static inline void* util_malloc(size_t size) { return malloc(size); }
static inline void* util_calloc(size_t count, size_t size) { return calloc(count, size); }
#endif

#endif
