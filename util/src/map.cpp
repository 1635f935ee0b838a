// The map from 32-bit keys to pointers: a vector of entries kept in strictly
// ascending key order, searched by binary lower bound.
#include "tarrow/map.h"

#include "vector_ops.h"

namespace tv = tarrow_vector;

namespace {
// The index of the first entry whose key is not less than key (count when none).
uint32_t lower_bound(const map* m, uint32_t key)
{
    // Entries before first have smaller keys, and those from first + len on do not. With keys 2,
    // 5, 9 and key 6, half is 1 and 5 < 6 gives first 2, len 1; then 9 is not less, len becomes 0
    // and the result is 2.
    uint32_t first = 0;
    uint32_t len = m->count;
    while (len > 0) {
        const uint32_t half = len / 2;
        if (m->data[first + half].hash < key) {
            first = first + half + 1;
            len = len - half - 1;
        } else {
            len = half;
        }
    }
    return first;
}

// The entry holding key, or null.
map_entry* find_entry(const map* m, uint32_t key)
{
    const uint32_t at = lower_bound(m, key);
    // The index equals count when every key is smaller, so it is tested before the entry is read.
    return at < m->count && m->data[at].hash == key ? &m->data[at] : nullptr;
}

// The first entry, in key order, holding value, or null.
map_entry* find_value(const map* m, const void* value)
{
    // Entries are sorted by key, not by value, so this has to be a linear scan.
    for (uint32_t i = 0; i < m->count; ++i) {
        if (m->data[i].value == value) {
            return &m->data[i];
        }
    }
    return nullptr;
}
}

extern "C" {

TARROW_API map* map_create(void) { return tv::create<map>(sizeof(map_entry)); }

TARROW_API void map_init_map(map* m) { tv::init(m, sizeof(map_entry)); }

TARROW_API void map_destroy(map* m) { tv::destroy(m); }

// Resets the count alone: the entry storage stays with the map, and the values are not released.
TARROW_API void map_clear(map* m) { m->count = 0; }

TARROW_API void map_clear_free(map* m) { tv::clear_free(m); }

TARROW_API int map_insert(map* m, uint32_t key, void* value)
{
    // This key is reserved because map_find_element returns it for "not found".
    if (key == MAP_INVALID_KEY) {
        return 0;
    }
    // One search serves twice: it finds a duplicate, or else the position that keeps the keys
    // ascending.
    const uint32_t at = lower_bound(m, key);
    if (at < m->count && m->data[at].hash == key) {
        return 0;
    }
    map_entry* entry = static_cast<map_entry*>(tv::open_gap(m, at));
    if (entry == nullptr) {
        return 0;
    }
    entry->value = value;
    entry->hash = key;
    return 1;
}

// Null can also be a stored value; map_key_exists tells the two cases apart.
TARROW_API void* map_find(const map* m, uint32_t key)
{
    const map_entry* entry = find_entry(m, key);
    return entry != nullptr ? entry->value : nullptr;
}

TARROW_API int map_key_exists(const map* m, uint32_t key) { return find_entry(m, key) != nullptr ? 1 : 0; }

// Replaces the value of an existing key only; an absent key is ignored, not inserted.
TARROW_API void map_set(map* m, uint32_t key, void* value)
{
    map_entry* entry = find_entry(m, key);
    if (entry != nullptr) {
        entry->value = value;
    }
}

TARROW_API void* map_erase(map* m, uint32_t key)
{
    map_entry* entry = find_entry(m, key);
    if (entry == nullptr) {
        return nullptr;
    }
    // The value is saved first, since the removal gives up the entry it sits in.
    void* value = entry->value;
    tv::erase_ordered(m, static_cast<uint32_t>(entry - m->data));
    return value;
}

TARROW_API void* map_erase_element(map* m, void* value)
{
    const map_entry* entry = find_value(m, value);
    if (entry == nullptr) {
        return nullptr;
    }
    map_erase(m, entry->hash);
    return value;
}

TARROW_API uint32_t map_find_element(const map* m, const void* value)
{
    const map_entry* entry = find_value(m, value);
    return entry != nullptr ? entry->hash : MAP_INVALID_KEY;
}

// Takes the last entry, the one with the highest key.
TARROW_API void* map_get_any(const map* m) { return m->count > 0 ? m->data[m->count - 1].value : nullptr; }

TARROW_API uint32_t map_find_unused_key(const map* m)
{
    if (m->count == 0 || m->data[0].hash != 0) {
        return 0;
    }
    // Keys are unique and ascending from 0 here, so the first break in the run is the smallest
    // free key: 0, 1, 2, 5 gives 3.
    uint32_t last = 0;
    for (uint32_t i = 1; i < m->count && m->data[i].hash == last + 1; ++i) {
        last = m->data[i].hash;
    }
    return last + 1;
}
}
