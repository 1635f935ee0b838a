/* A map from 32-bit keys to pointers, kept as a vector of entries sorted by
 * key. The key 0xFFFFFFFF is reserved. Iterating data[0 .. count-1] visits
 * the keys in ascending order. The map never owns its values. */
#ifndef TARROW_MAP_H
#define TARROW_MAP_H

#include <stdint.h>

#include "tarrow/export.h"

TARROW_BEGIN_C

/* The reserved key: never stored, and what map_find_element yields for "none". */
#define MAP_INVALID_KEY 0xFFFFFFFFu

typedef struct map_entry {
    void* value;   /* any pointer, null included: a map of null values is a set of keys */
    uint32_t hash; /* the key; unique, strictly ascending along data */
} map_entry;

/* The vector layout of ordered_vector with entries as elements. Lookups by
 * key are binary searches; inserting and erasing move the entries after the
 * place, so an entry's address stays valid only until the next insert or
 * erase. Growth doubles the capacity and fails silently, leaving the map
 * unchanged. */
typedef struct map {
    uint32_t element_size; /* sizeof(map_entry) */
    uint32_t capacity;     /* entries the storage can hold */
    uint32_t count;        /* live entries, at the start of data */
    map_entry* data;       /* the entries, or null before the first growth */
} map;

/* Life */
/* A new empty map without storage, released with map_destroy; null without memory. */
TARROW_API map* map_create(void);
/* Makes a caller-provided record an empty map without storage; whatever it held is not freed. */
TARROW_API void map_init_map(map* m);
/* Releases the storage and the record (from map_create), not the values; null does nothing. */
TARROW_API void map_destroy(map* m);
/* Removes every entry and keeps the storage; the values are not touched. */
TARROW_API void map_clear(map* m);
/* Removes every entry and releases the storage (data null); the record stays, so this is how a
 * record set up by map_init_map is finished with. The values are not touched. */
TARROW_API void map_clear_free(map* m);

/* By key */
/* Adds key -> value; 1, or 0 for the reserved key, for a key already present (the old value
 * stays), or when growth fails. */
TARROW_API int map_insert(map* m, uint32_t key, void* value);
/* The value under key, or null when absent (a stored null looks the same: see map_key_exists). */
TARROW_API void* map_find(const map* m, uint32_t key);
/* 1 when key is stored (whatever its value, null included), else 0. */
TARROW_API int map_key_exists(const map* m, uint32_t key);
/* Replaces the value of an existing key; a missing key is not added and nothing changes. */
TARROW_API void map_set(map* m, uint32_t key, void* value);
/* Removes key and yields its value, or null when the key is absent. */
TARROW_API void* map_erase(map* m, uint32_t key);

/* By value (a scan of the entries in key order) */
/* Removes the first entry holding value and yields value, or null when no entry holds it. */
TARROW_API void* map_erase_element(map* m, void* value);
/* The key of the first entry holding value, or MAP_INVALID_KEY. */
TARROW_API uint32_t map_find_element(const map* m, const void* value);

/* Whole map */
/* The value under the largest key, or null when empty. */
TARROW_API void* map_get_any(const map* m);
/* The smallest key not in use: 0 for an empty map or one without key 0. */
TARROW_API uint32_t map_find_unused_key(const map* m);

TARROW_END_C

#endif
