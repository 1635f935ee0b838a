/* Sprites: images drawn as textured rectangles from one shared unit quad
 * and the "fx/sprite" program, in ascending id order. */
#ifndef RENDERER_GL_SPRITE_H
#define RENDERER_GL_SPRITE_H

#include <stdint.h>

#include "sprite_record.h"

struct glob;

/* Loads the program and the shared quad. Cannot fail: a program that does
 * not link leaves the pass drawing nothing. */
void sprite_init(glob* record);
/* Destroys every sprite, then the quad and the program. */
void sprite_deinit(void);
/* A sprite from an image file of the asset folders (any format stb_image
 * decodes), its id written to id_out; null (logged for glob's game, nothing
 * written) when the name is refused or the file cannot be read or decoded.
 * The frame values are not used. */
sprite* sprite_create(glob* record, const char* path, uint16_t frames_a, uint16_t frames_b, uint16_t frames_c,
                      uint32_t* id_out);
/* A sprite from w by h RGBA pixels (rows from the top; the caller keeps
 * them); null (logged) for an image without pixels. */
sprite* sprite_create_from_memory(glob* record, const unsigned char* pixels, uint16_t w, uint16_t h, uint16_t frames_a,
                                  uint16_t frames_b, uint16_t frames_c, uint32_t* id_out);
void sprite_destroy(sprite* s);
void sprite_draw(void);

#endif
