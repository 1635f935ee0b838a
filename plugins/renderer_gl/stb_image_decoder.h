/* stb_image, header-only, with its implementation and its warnings
 * quieted, its heap the allocation hook: a decode that runs out of memory
 * fails as a bad file does, and the fault walks reach it. Include it in
 * exactly one source file of a binary. */
#ifndef RENDERER_GL_STB_IMAGE_DECODER_H
#define RENDERER_GL_STB_IMAGE_DECODER_H

#include "hooked_realloc.h"

#define STBI_MALLOC(size) memory_malloc(size)
#define STBI_REALLOC_SIZED(block, old_size, new_size) hooked_realloc(block, old_size, new_size)
#define STBI_FREE(block) free(block)

#define STB_IMAGE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

#endif
