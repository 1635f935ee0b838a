// The unordered vector: contiguous plain elements; erasing moves the last
// element into the hole, so erasure is O(1) and order is not kept.
#include "tarrow/unordered_vector.h"

#include <stdio.h>

#include "vector_ops.h"

namespace tv = tarrow_vector;

namespace {
// push and push_emplace both name push_emplace, and say "out of memory"
// where the rest of the library says "not enough memory": required texts.
void report_no_memory() { fputs("malloc() failed in unordered_vector_push_emplace() -- out of memory\n", stderr); }

void erase_unordered(unordered_vector* vector, uint32_t index)
{
    if (index >= vector->count) {
        return;
    }
    const uint32_t last = vector->count - 1;
    if (index != last) {
        memcpy(tv::at(vector, index), tv::at(vector, last), vector->element_size);
    }
    vector->count = last;
}
}

extern "C" {

TARROW_API unordered_vector* unordered_vector_create(uint32_t element_size)
{
    return tv::create<unordered_vector>(element_size);
}

TARROW_API void unordered_vector_init_vector(unordered_vector* vector, uint32_t element_size)
{
    tv::init(vector, element_size);
}

TARROW_API void unordered_vector_destroy(unordered_vector* vector) { tv::destroy(vector); }

TARROW_API void unordered_vector_clear(unordered_vector* vector) { vector->count = 0; }

TARROW_API void unordered_vector_clear_free(unordered_vector* vector) { tv::clear_free(vector); }

TARROW_API void* unordered_vector_push_emplace(unordered_vector* vector)
{
    void* slot = tv::open_gap(vector, vector->count);
    if (slot == nullptr) {
        report_no_memory();
    }
    return slot;
}

TARROW_API int unordered_vector_push(unordered_vector* vector, const void* source)
{
    if (!tv::insert_copy(vector, vector->count, source)) {
        report_no_memory();
        return 0;
    }
    return 1;
}

TARROW_API void* unordered_vector_pop(unordered_vector* vector) { return tv::pop(vector); }

TARROW_API void* unordered_vector_back(const unordered_vector* vector) { return tv::back(vector); }

TARROW_API void* unordered_vector_get_element(const unordered_vector* vector, uint32_t index)
{
    return tv::get(vector, index);
}

TARROW_API void unordered_vector_erase_index(unordered_vector* vector, uint32_t index)
{
    erase_unordered(vector, index);
}

TARROW_API void unordered_vector_erase_element(unordered_vector* vector, void* element)
{
    erase_unordered(vector, tv::index_of(vector, element));
}
}
