// Storage operations shared by the three vector-shaped records (ordered and
// unordered vectors, map): growth by doubling, element addressing, erasure.
// Templates over the record type, so each container keeps its own C record.
#ifndef TARROW_UTIL_VECTOR_OPS_H
#define TARROW_UTIL_VECTOR_OPS_H

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "tarrow/memory.h" // memory_malloc

namespace tarrow_vector {

template <typename V> void init(V* v, uint32_t element_size)
{
    v->element_size = element_size;
    v->capacity = 0;
    v->count = 0;
    v->data = nullptr;
}

template <typename V> V* create(uint32_t element_size)
{
    V* v = static_cast<V*>(memory_malloc(sizeof(V)));
    if (v != nullptr) {
        init(v, element_size);
    }
    return v;
}

template <typename V> void clear_free(V* v)
{
    free(v->data);
    v->data = nullptr;
    v->capacity = 0;
    v->count = 0;
}

template <typename V> void destroy(V* v)
{
    if (v != nullptr) {
        free(v->data);
        free(v);
    }
}

template <typename V> uint8_t* bytes(const V* v) { return reinterpret_cast<uint8_t*>(v->data); }

template <typename V> uint8_t* at(const V* v, uint32_t index)
{
    return bytes(v) + static_cast<size_t>(index) * v->element_size;
}

// Replaces the storage by a block of new_capacity elements holding the live
// elements, leaving a one-element gap at index gap (none when gap >= count).
// The old block is released, or handed to *old when old is given. Fails,
// leaving v unchanged, when the block would reach 4 GiB or cannot be allocated.
template <typename V> bool reallocate(V* v, uint64_t new_capacity, uint32_t gap, uint8_t** old = nullptr)
{
    const uint64_t size = new_capacity * v->element_size;
    if (new_capacity > UINT32_MAX || size > UINT32_MAX) {
        return false;
    }
    uint8_t* block = static_cast<uint8_t*>(memory_malloc(size != 0 ? size : 1));
    if (block == nullptr) {
        return false;
    }
    const size_t es = v->element_size;
    const uint32_t before = gap < v->count ? gap : v->count;
    if (before > 0) {
        memcpy(block, bytes(v), before * es);
    }
    if (v->count > before) {
        memcpy(block + (before + 1) * es, at(v, before), (v->count - before) * es);
    }
    if (old != nullptr) {
        *old = bytes(v);
    } else {
        free(v->data);
    }
    v->data = reinterpret_cast<decltype(v->data)>(block);
    v->capacity = static_cast<uint32_t>(new_capacity);
    return true;
}

// Opens room for one more element at index (index <= count), doubling the
// storage when full; returns the gap's address or null when growth fails.
template <typename V> void* open_gap(V* v, uint32_t index)
{
    if (v->count == v->capacity) {
        const uint64_t doubled = v->capacity == 0 ? 2 : 2 * static_cast<uint64_t>(v->capacity);
        if (!reallocate(v, doubled, index)) {
            return nullptr;
        }
    } else if (index < v->count) {
        memmove(at(v, index + 1), at(v, index), static_cast<size_t>(v->count - index) * v->element_size);
    }
    ++v->count;
    return at(v, index);
}

// Inserts a copy of source at index (index <= count); false when growth
// fails. source may be one of the vector's own elements.
template <typename V> bool insert_copy(V* v, uint32_t index, const void* source)
{
    const size_t es = v->element_size;
    const uintptr_t start = reinterpret_cast<uintptr_t>(v->data);
    const uintptr_t address = reinterpret_cast<uintptr_t>(source);
    const bool own = v->data != nullptr && address >= start && address < start + static_cast<size_t>(v->count) * es;
    // An own element at or after index moves one place up, whether the
    // storage grows or not; read it where it lands.
    const size_t offset = own ? address - start : 0;
    const size_t moved = offset >= static_cast<size_t>(index) * es ? offset + es : offset;
    uint8_t* slot = static_cast<uint8_t*>(open_gap(v, index));
    if (slot == nullptr) {
        return false;
    }
    memmove(slot, own ? bytes(v) + moved : source, es);
    return true;
}

template <typename V> void* get(const V* v, uint32_t index) { return index < v->count ? at(v, index) : nullptr; }

template <typename V> void* back(const V* v) { return v->count > 0 ? at(v, v->count - 1) : nullptr; }

template <typename V> void* pop(V* v)
{
    if (v->count == 0) {
        return nullptr;
    }
    --v->count;
    return at(v, v->count);
}

// Removes index keeping the order of the rest; index >= count does nothing.
template <typename V> void erase_ordered(V* v, uint32_t index)
{
    if (index >= v->count) {
        return;
    }
    const uint32_t after = v->count - index - 1;
    if (after > 0) {
        memmove(at(v, index), at(v, index + 1), static_cast<size_t>(after) * v->element_size);
    }
    --v->count;
}

// The index of a live element's address, or UINT32_MAX when it is not one.
template <typename V> uint32_t index_of(const V* v, const void* element)
{
    if (v->count == 0 || v->element_size == 0) {
        return UINT32_MAX;
    }
    const uintptr_t start = reinterpret_cast<uintptr_t>(v->data);
    const uintptr_t address = reinterpret_cast<uintptr_t>(element);
    if (address < start) {
        return UINT32_MAX;
    }
    const uintptr_t offset = address - start;
    if (offset % v->element_size != 0 || offset / v->element_size >= v->count) {
        return UINT32_MAX;
    }
    return static_cast<uint32_t>(offset / v->element_size);
}

}

#endif
