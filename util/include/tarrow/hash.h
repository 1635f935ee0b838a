/* The 32-bit name hash that keys every name-indexed map of Tarrow. */
#ifndef TARROW_HASH_H
#define TARROW_HASH_H

#include <stdint.h>

#include "tarrow/export.h"

TARROW_BEGIN_C

/* One-at-a-time hash over the first len bytes of key (zero bytes included,
 * no terminator needed); 0 when len <= 0. Never allocates; "abc" over 3 bytes
 * gives 0xA8FEAA53. Deliberately not the published hash, since every stored
 * key depends on it: bytes at or above 0x80 are added as negative values and
 * the final mixing shift is 1, not 11. */
TARROW_API uint32_t hash_jenkins_oaat(const char* key, int32_t len);

TARROW_END_C

#endif
