/* A contiguous vector of fixed-size plain elements; erasing moves the last
 * element into the hole, so order is not kept. Same layout as ordered_vector. */
#ifndef TARROW_UNORDERED_VECTOR_H
#define TARROW_UNORDERED_VECTOR_H

#include <stdint.h>

#include "tarrow/export.h"

TARROW_BEGIN_C

typedef struct unordered_vector {
    uint32_t element_size;
    uint32_t capacity;
    uint32_t count;
    void* data;
} unordered_vector;

TARROW_API unordered_vector* unordered_vector_create(uint32_t element_size);
TARROW_API void unordered_vector_init_vector(unordered_vector* vector, uint32_t element_size);
TARROW_API void unordered_vector_destroy(unordered_vector* vector);
TARROW_API void unordered_vector_clear(unordered_vector* vector);
TARROW_API void unordered_vector_clear_free(unordered_vector* vector);
TARROW_API void* unordered_vector_push_emplace(unordered_vector* vector);
TARROW_API int unordered_vector_push(unordered_vector* vector, const void* source);
TARROW_API void* unordered_vector_pop(unordered_vector* vector);
TARROW_API void* unordered_vector_back(const unordered_vector* vector);
TARROW_API void* unordered_vector_get_element(const unordered_vector* vector, uint32_t index);
TARROW_API void unordered_vector_erase_index(unordered_vector* vector, uint32_t index);
TARROW_API void unordered_vector_erase_element(unordered_vector* vector, void* element);

TARROW_END_C

#endif
