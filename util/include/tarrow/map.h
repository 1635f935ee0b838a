/* A map from 32-bit keys to pointers, kept as a vector of entries sorted by
 * key. The key 0xFFFFFFFF is reserved. Iterating data[0 .. count-1] visits
 * the keys in ascending order. The map never owns its values. */
#ifndef TARROW_MAP_H
#define TARROW_MAP_H

#include <stdint.h>

#include "tarrow/export.h"

TARROW_BEGIN_C

#define MAP_INVALID_KEY 0xFFFFFFFFu

typedef struct map_entry {
    void* value;
    uint32_t hash;
} map_entry;

typedef struct map {
    uint32_t element_size;
    uint32_t capacity;
    uint32_t count;
    map_entry* data;
} map;

TARROW_API map* map_create(void);
TARROW_API void map_init_map(map* m);
TARROW_API void map_destroy(map* m);
TARROW_API void map_clear(map* m);
TARROW_API void map_clear_free(map* m);
/* 0 for the reserved key, for a key already present (the old value stays), or when growth fails. */
TARROW_API int map_insert(map* m, uint32_t key, void* value);
TARROW_API void* map_find(const map* m, uint32_t key);
TARROW_API int map_key_exists(const map* m, uint32_t key);
/* Replaces the value of an existing key; a missing key is not added. */
TARROW_API void map_set(map* m, uint32_t key, void* value);
TARROW_API void* map_erase(map* m, uint32_t key);
TARROW_API void* map_erase_element(map* m, void* value);
/* The key of the first entry holding value, or MAP_INVALID_KEY. */
TARROW_API uint32_t map_find_element(const map* m, const void* value);
/* The value under the largest key, or null when empty. */
TARROW_API void* map_get_any(const map* m);
TARROW_API uint32_t map_find_unused_key(const map* m);

TARROW_END_C

#endif
