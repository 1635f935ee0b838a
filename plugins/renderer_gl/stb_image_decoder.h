/* stb_image, header-only, with its implementation and its warnings
 * quieted, its heap the allocation hook: a decode that runs out of memory
 * fails as a bad file does, and the fault walks reach it. Include it in
 * exactly one source file of a binary. */
#ifndef RENDERER_GL_STB_IMAGE_DECODER_H
#define RENDERER_GL_STB_IMAGE_DECODER_H

#include "hooked_realloc.h"

/* Set when one of stb_image's allocations failed since it was last
 * cleared: its failure reason does not always say so (its inflater drops
 * the reason). */
inline bool g_stbi_short_of_memory = false;

/* stb_image's blocks come zeroed, grown parts too. Its JPEG decoder keeps
 * its Huffman tables in a block it never clears and reads a table a scan
 * names whether or not the file defined it: from a cleared block such a
 * table decodes zeros, from a reused one it indexes past its arrays. */
inline void* stbi_hooked_malloc(size_t size)
{
    void* block = memory_calloc(1, size);
    g_stbi_short_of_memory = g_stbi_short_of_memory || block == nullptr;
    return block;
}

inline void* stbi_hooked_realloc(void* block, size_t old_size, size_t new_size)
{
    void* grown = hooked_realloc(block, old_size, new_size, true);
    g_stbi_short_of_memory = g_stbi_short_of_memory || grown == nullptr;
    return grown;
}

#define STBI_MALLOC(size) stbi_hooked_malloc(size)
#define STBI_REALLOC_SIZED(block, old_size, new_size) stbi_hooked_realloc(block, old_size, new_size)
#define STBI_FREE(block) free(block)

/* Images are decoded on the renderer's one thread: stb_image's failure
 * reason and flags are plain statics rather than thread-locals, so that a
 * module loaded and unloaded with its game leaves no thread-local storage
 * behind in the threads that outlive it. */
#define STBI_NO_THREAD_LOCALS
#define STB_IMAGE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

#endif
