/* The 32-bit name hash that keys every name-indexed map of Tarrow. */
#ifndef TARROW_HASH_H
#define TARROW_HASH_H

#include <stdint.h>

#include "tarrow/export.h"

TARROW_BEGIN_C

/* One-at-a-time hash over len bytes; bytes are added as signed values and
 * the final mixing shift is 1. */
TARROW_API uint32_t hash_jenkins_oaat(const char* key, int32_t len);

TARROW_END_C

#endif
