/* Sprites without GL: the record, its size rules and the id registry. A
 * sprite's longer image side is 1.0 in window space, the other side keeps
 * the image's proportion. */
#ifndef RENDERER_GL_SPRITE_RECORD_H
#define RENDERER_GL_SPRITE_RECORD_H

#include <stdint.h>

#include "tarrow/map.h"

struct sprite {
    float x, y;          /* "spritePosition" */
    float width, height; /* "spriteSize" */
    float aspect;        /* width over height */
    uint32_t texture;
};

/* Sprite id -> sprite; ascending id is the drawing order. */
extern map g_sprites;

/* An empty registry; the id counter keeps running. */
void sprite_list_init(void);
void sprite_list_release(void);
/* A zero-filled sprite sized for a w by h image under the next sprite id,
 * which is written to id_out. Null (nothing written, no id used) for an
 * image without pixels or without memory. */
sprite* sprite_record_create(uint16_t w, uint16_t h, uint32_t* id_out);
/* Takes the sprite out of the registry (found by its record) and frees it. */
void sprite_record_remove(sprite* s);

void sprite_set_position(sprite* s, float x, float y);
/* Also sets aspect to w / h. */
void sprite_set_size(sprite* s, float w, float h);
/* Scales the height and derives the width from the last aspect. */
void sprite_scale(sprite* s, float factor);

/* Frame animation is not provided: these have no effect. */
void sprite_set_loop_a_b(sprite* s, uint16_t a, uint16_t b);
void sprite_play(sprite* s);
void sprite_loop(sprite* s);
void sprite_stop(sprite* s);
void sprite_set_fps(sprite* s, uint16_t fps);
void sprite_show_hide(sprite* s, uint8_t show);

#endif
