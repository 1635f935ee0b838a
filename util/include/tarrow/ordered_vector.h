/* A contiguous vector of fixed-size plain elements that keeps their order.
 * Callers iterate by reading count and data directly. */
#ifndef TARROW_ORDERED_VECTOR_H
#define TARROW_ORDERED_VECTOR_H

#include <stdint.h>

#include "tarrow/export.h"

TARROW_BEGIN_C

typedef struct ordered_vector {
    uint32_t element_size;
    uint32_t capacity;
    uint32_t count;
    void* data;
} ordered_vector;

TARROW_API ordered_vector* ordered_vector_create(uint32_t element_size);
TARROW_API void ordered_vector_init_vector(ordered_vector* vector, uint32_t element_size);
TARROW_API void ordered_vector_destroy(ordered_vector* vector);
TARROW_API void ordered_vector_clear(ordered_vector* vector);
TARROW_API void ordered_vector_clear_free(ordered_vector* vector);
/* The new element is left uninitialised; null when growth fails. */
TARROW_API void* ordered_vector_push_emplace(ordered_vector* vector);
TARROW_API int ordered_vector_push(ordered_vector* vector, const void* source);
/* The removed element's bytes stay readable until the next growth or insertion. */
TARROW_API void* ordered_vector_pop(ordered_vector* vector);
TARROW_API void* ordered_vector_back(const ordered_vector* vector);
TARROW_API void* ordered_vector_get_element(const ordered_vector* vector, uint32_t index);
TARROW_API void ordered_vector_erase_index(ordered_vector* vector, uint32_t index);
TARROW_API void ordered_vector_erase_element(ordered_vector* vector, void* element);
/* Opens a gap at index (index == count appends); null when index > count. */
TARROW_API void* ordered_vector_insert_emplace(ordered_vector* vector, uint32_t index);
TARROW_API int ordered_vector_insert(ordered_vector* vector, uint32_t index, const void* source);
/* Appends all of other's elements; fails without change when the element sizes differ. */
TARROW_API int ordered_vector_push_vector(ordered_vector* vector, const ordered_vector* other);

TARROW_END_C

#endif
