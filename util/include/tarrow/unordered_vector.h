/* A contiguous vector of fixed-size plain elements; erasing moves the last
 * element into the hole, so order is not kept. Same layout as ordered_vector. */
#ifndef TARROW_UNORDERED_VECTOR_H
#define TARROW_UNORDERED_VECTOR_H

#include <stdint.h>

#include "tarrow/export.h"

TARROW_BEGIN_C

/* Elements are plain bytes, copied with a byte copy and never constructed or
 * destroyed; the vector never owns what they point to. Element i lives at
 * data + i * element_size; such an address stays valid until the next call
 * that adds or erases an element. Growth doubles the capacity (2, 4, 8, ...);
 * when memory runs out or the storage would reach 4 GiB the vector is left
 * unchanged and the push fails with a message on standard error. */
typedef struct unordered_vector {
    uint32_t element_size; /* bytes per element, fixed at creation */
    uint32_t capacity;     /* elements the storage can hold */
    uint32_t count;        /* live elements, at the start of data */
    void* data;            /* capacity * element_size bytes, or null before the first growth */
} unordered_vector;

/* Life */
/* A new empty vector without storage, released with unordered_vector_destroy; null without memory. */
TARROW_API unordered_vector* unordered_vector_create(uint32_t element_size);
/* Makes a caller-provided record an empty vector without storage; whatever it held is not freed. */
TARROW_API void unordered_vector_init_vector(unordered_vector* vector, uint32_t element_size);
/* Releases the storage and the record (from unordered_vector_create); null does nothing. */
TARROW_API void unordered_vector_destroy(unordered_vector* vector);
/* Empties the vector (count 0) and keeps its storage. */
TARROW_API void unordered_vector_clear(unordered_vector* vector);
/* Empties the vector and releases its storage (data null, capacity 0); the record stays, so this
 * is how a record set up by unordered_vector_init_vector is finished with. */
TARROW_API void unordered_vector_clear_free(unordered_vector* vector);

/* Adding. Both report a failed growth as "malloc() failed in unordered_vector_push_emplace() --
 * out of memory": the same text for push too, deliberately. */
/* Appends an uninitialised element and yields its address; null when growth fails. */
TARROW_API void* unordered_vector_push_emplace(unordered_vector* vector);
/* Appends a copy of element_size bytes from source (which may be one of the vector's own
 * elements); 1, or 0 when growth fails. */
TARROW_API int unordered_vector_push(unordered_vector* vector, const void* source);

/* Reading */
/* Removes the last element and yields its address; its bytes stay readable until the next call
 * that adds an element. Null when empty. */
TARROW_API void* unordered_vector_pop(unordered_vector* vector);
/* The last element's address, or null when empty. */
TARROW_API void* unordered_vector_back(const unordered_vector* vector);
/* The address of element index, or null when index >= count. */
TARROW_API void* unordered_vector_get_element(const unordered_vector* vector, uint32_t index);

/* Erasing: the last element is copied into the hole, so the order of the rest changes. */
/* Erases element index; index >= count does nothing. */
TARROW_API void unordered_vector_erase_index(unordered_vector* vector, uint32_t index);
/* Erases the element at that address; an address that is not a live element does nothing. */
TARROW_API void unordered_vector_erase_element(unordered_vector* vector, void* element);

TARROW_END_C

#endif
