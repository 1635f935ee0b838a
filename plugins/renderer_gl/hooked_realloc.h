/* realloc over the allocation hook, for the libraries that take their heap
 * from the renderer (FreeType, stb_image): both tell the old size, and the
 * hook has no realloc of its own. */
#ifndef RENDERER_GL_HOOKED_REALLOC_H
#define RENDERER_GL_HOOKED_REALLOC_H

#include <stddef.h>
#include <stdlib.h>
#include <string.h>

#include "tarrow/memory.h"

/* A new block from memory_malloc (memory_calloc when zeroed: the part past
 * what is kept reads 0, and a large block's pages stay untouched until
 * written) holding the first min(old_size, new_size) bytes of block, which
 * is freed; null, with block untouched, when memory ran out. A null block
 * is a plain allocation. */
inline void* hooked_realloc(void* block, size_t old_size, size_t new_size, bool zeroed = false)
{
    const size_t size = new_size != 0 ? new_size : 1;
    void* grown = zeroed ? memory_calloc(1, size) : memory_malloc(size);
    if (grown == nullptr) {
        return nullptr;
    }
    if (block != nullptr) {
        memcpy(grown, block, old_size < new_size ? old_size : new_size);
        free(block);
    }
    return grown;
}

#endif
