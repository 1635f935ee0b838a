/* A contiguous vector of fixed-size plain elements that keeps their order.
 * Callers iterate by reading count and data directly. */
#ifndef TARROW_ORDERED_VECTOR_H
#define TARROW_ORDERED_VECTOR_H

#include <stdint.h>

#include "tarrow/export.h"

TARROW_BEGIN_C

/* Elements are plain bytes, copied with a byte copy and never constructed or
 * destroyed; the vector never owns what they point to. Element i lives at
 * data + i * element_size; such an address stays valid until the next call
 * that adds or erases an element. Growth doubles the capacity (2, 4, 8, ...)
 * and fails silently, leaving the vector unchanged, when memory runs out or
 * the storage would reach 4 GiB. */
typedef struct ordered_vector {
    uint32_t element_size; /* bytes per element, fixed at creation */
    uint32_t capacity;     /* elements the storage can hold */
    uint32_t count;        /* live elements, at the start of data */
    void* data;            /* capacity * element_size bytes, or null before the first growth */
} ordered_vector;

/* Life */
/* A new empty vector without storage, released with ordered_vector_destroy; null without memory. */
TARROW_API ordered_vector* ordered_vector_create(uint32_t element_size);
/* Makes a caller-provided record an empty vector without storage; whatever it held is not freed. */
TARROW_API void ordered_vector_init_vector(ordered_vector* vector, uint32_t element_size);
/* Releases the storage and the record (from ordered_vector_create); null does nothing. */
TARROW_API void ordered_vector_destroy(ordered_vector* vector);
/* Empties the vector (count 0) and keeps its storage. */
TARROW_API void ordered_vector_clear(ordered_vector* vector);
/* Empties the vector and releases its storage (data null, capacity 0); the record stays, so this
 * is how a record set up by ordered_vector_init_vector is finished with. */
TARROW_API void ordered_vector_clear_free(ordered_vector* vector);

/* Adding */
/* Appends an uninitialised element and yields its address; null when growth fails. */
TARROW_API void* ordered_vector_push_emplace(ordered_vector* vector);
/* Appends a copy of element_size bytes from source (which may be one of the vector's own
 * elements); 1, or 0 when growth fails. */
TARROW_API int ordered_vector_push(ordered_vector* vector, const void* source);

/* Reading */
/* Removes the last element and yields its address; its bytes stay readable until the next call
 * that adds an element. Null when empty. */
TARROW_API void* ordered_vector_pop(ordered_vector* vector);
/* The last element's address, or null when empty. */
TARROW_API void* ordered_vector_back(const ordered_vector* vector);
/* The address of element index, or null when index >= count. */
TARROW_API void* ordered_vector_get_element(const ordered_vector* vector, uint32_t index);

/* Erasing (the elements after the erased one move down one place, keeping their order) */
/* Erases element index; index >= count does nothing. */
TARROW_API void ordered_vector_erase_index(ordered_vector* vector, uint32_t index);
/* Erases the element at that address; an address that is not a live element does nothing. */
TARROW_API void ordered_vector_erase_element(ordered_vector* vector, void* element);

/* Inserting */
/* Opens an uninitialised gap at index, moving the elements from index on up one place, and yields
 * its address (index == count appends); null when index > count or growth fails. */
TARROW_API void* ordered_vector_insert_emplace(ordered_vector* vector, uint32_t index);
/* As ordered_vector_insert_emplace, then copies element_size bytes from source (which may be one
 * of the vector's own elements) into the gap; 1, or 0 when index > count or growth fails. */
TARROW_API int ordered_vector_insert(ordered_vector* vector, uint32_t index, const void* source);
/* Grows the storage to exactly capacity elements when it holds fewer (the elements stay); 1, or 0
 * without change when growth fails. Later growth doubles from there as usual. */
TARROW_API int ordered_vector_reserve(ordered_vector* vector, uint32_t capacity);
/* Appends copies of other's elements (other may be the vector itself), growing to exactly the total
 * when it exceeds the capacity; 1, or 0 without change when the element sizes differ or growth fails. */
TARROW_API int ordered_vector_push_vector(ordered_vector* vector, const ordered_vector* other);

TARROW_END_C

#endif
