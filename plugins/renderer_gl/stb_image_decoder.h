/* stb_image, header-only, with its implementation and its warnings
 * quieted. Include it in exactly one source file of a binary. */
#ifndef RENDERER_GL_STB_IMAGE_DECODER_H
#define RENDERER_GL_STB_IMAGE_DECODER_H

#define STB_IMAGE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

#endif
