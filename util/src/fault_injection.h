/* Test-only control of the allocation hooks in the fault-injection build of
 * the utility library (target tarrow_util_faulty). */
#ifndef TARROW_UTIL_FAULT_INJECTION_H
#define TARROW_UTIL_FAULT_INJECTION_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Fails only the n-th allocation from now (1 = the next one); 0 fails none.
 * Resets the count. */
void fault_injection_fail_nth(uint64_t n);
/* Allocations attempted since the last fault_injection_fail_nth. */
uint64_t fault_injection_allocations(void);

#ifdef __cplusplus
}
#endif

#endif
