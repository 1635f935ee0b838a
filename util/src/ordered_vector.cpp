// The order-keeping vector: contiguous plain elements, insertion and erasure
// anywhere by moving the tail.
#include "tarrow/ordered_vector.h"

#include "vector_ops.h"

namespace tv = tarrow_vector;

extern "C" {

// Exports a C interface over the shared tv templates, which do most of the work on the vector's
// count, capacity and element_size. Appending is insertion at index count, so push and insert
// share one path, and the emplace forms open the same gap but leave the caller to fill it.
TARROW_API ordered_vector* ordered_vector_create(uint32_t element_size)
{
    return tv::create<ordered_vector>(element_size);
}

TARROW_API void ordered_vector_init_vector(ordered_vector* vector, uint32_t element_size)
{
    tv::init(vector, element_size);
}

TARROW_API void ordered_vector_destroy(ordered_vector* vector) { tv::destroy(vector); }

// Only the count is reset; the storage and capacity stay for reuse.
TARROW_API void ordered_vector_clear(ordered_vector* vector) { vector->count = 0; }

TARROW_API void ordered_vector_clear_free(ordered_vector* vector) { tv::clear_free(vector); }

TARROW_API void* ordered_vector_push_emplace(ordered_vector* vector) { return tv::open_gap(vector, vector->count); }

TARROW_API int ordered_vector_push(ordered_vector* vector, const void* source)
{
    return tv::insert_copy(vector, vector->count, source) ? 1 : 0;
}

TARROW_API void* ordered_vector_pop(ordered_vector* vector) { return tv::pop(vector); }

TARROW_API void* ordered_vector_back(const ordered_vector* vector) { return tv::back(vector); }

TARROW_API void* ordered_vector_get_element(const ordered_vector* vector, uint32_t index)
{
    return tv::get(vector, index);
}

TARROW_API void ordered_vector_erase_index(ordered_vector* vector, uint32_t index)
{
    tv::erase_ordered(vector, index);
}

TARROW_API void ordered_vector_erase_element(ordered_vector* vector, void* element)
{
    tv::erase_ordered(vector, tv::index_of(vector, element));
}

TARROW_API void* ordered_vector_insert_emplace(ordered_vector* vector, uint32_t index)
{
    // An index equal to count is allowed and appends: with 3 elements, 3 is accepted and 4 yields
    // null.
    return index <= vector->count ? tv::open_gap(vector, index) : nullptr;
}

TARROW_API int ordered_vector_insert(ordered_vector* vector, uint32_t index, const void* source)
{
    return index <= vector->count && tv::insert_copy(vector, index, source) ? 1 : 0;
}

TARROW_API int ordered_vector_reserve(ordered_vector* vector, uint32_t capacity)
{
    // Never shrinks: a capacity already covered succeeds without touching the storage.
    return capacity <= vector->capacity || tv::reallocate(vector, capacity, UINT32_MAX) ? 1 : 0;
}

TARROW_API int ordered_vector_push_vector(ordered_vector* vector, const ordered_vector* other)
{
    if (vector->element_size != other->element_size) {
        return 0;
    }
    const uint32_t added = other->count;
    if (added == 0) {
        return 1;
    }
    // Summed in 64 bits, since two 32-bit counts can wrap: 3000000000 + 2000000000 would become
    // 705032704 and pass the capacity check.
    const uint64_t total = static_cast<uint64_t>(vector->count) + added;
    // other may be vector itself, so its old block is released only after the copy.
    const uint8_t* source = tv::bytes(other);
    uint8_t* old = nullptr;
    if (total > vector->capacity && !tv::reallocate(vector, total, UINT32_MAX, &old)) {
        return 0;
    }
    // Appending a vector of 3 to itself copies elements 0-2 to 3-5, so the ranges never overlap,
    // even without growth.
    memcpy(tv::at(vector, vector->count), source, static_cast<size_t>(added) * vector->element_size);
    vector->count = static_cast<uint32_t>(total);
    // Still null when no growth was needed, which free ignores.
    free(old);
    return 1;
}
}
