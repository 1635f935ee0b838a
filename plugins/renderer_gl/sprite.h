/* Sprites: images drawn as textured rectangles from one shared unit quad
 * and the "fx/sprite" program, by z and then ascending id; sprites sharing
 * an image in a row of that order are drawn by one call. */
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
 * The frame values are the sheet's columns, rows and frame count
 * (sprite_sheet_make); 1, 1, 1 is the whole image. */
sprite* sprite_create(glob* record, const char* path, uint16_t frames_a, uint16_t frames_b, uint16_t frames_c,
                      uint32_t* id_out);
/* A sprite from w by h RGBA pixels (rows from the top; the caller keeps
 * them); null (logged) for an image without pixels. */
sprite* sprite_create_from_memory(glob* record, const unsigned char* pixels, uint16_t w, uint16_t h, uint16_t frames_a,
                                  uint16_t frames_b, uint16_t frames_c, uint32_t* id_out);
/* A new sprite drawing source's image (its texture shared, not copied)
 * with source's settings, its id written to id_out; null without memory. */
sprite* sprite_clone(const sprite* source, uint32_t* id_out);
/* Removes the sprite; its image's texture goes with its last sprite. */
void sprite_destroy(sprite* s);
/* Draws every visible sprite at the animation clock's time. */
void sprite_draw(void);

/* The animation clock's time in seconds (following glfwGetTime unless
 * paused). */
double sprite_clock_now(void);
/* Whether a shown sprite shows another frame now than when last asked
 * (sprite_frames_moved at the animation clock's time). */
bool sprite_animated(void);
/* Pauses (paused != 0) or resumes the animation clock. */
void sprite_clock_set_paused(uint8_t paused);
/* Moves the animation clock forward; a negative, NaN or infinite amount
 * moves nothing. */
void sprite_clock_step(float seconds);

#endif
