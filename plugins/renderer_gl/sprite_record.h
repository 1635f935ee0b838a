/* Sprites without GL: the record, its size rules and the id registry. A
 * sprite's longer frame side is 1.0 in window space, the other side keeps
 * the frame's proportion. */
#ifndef RENDERER_GL_SPRITE_RECORD_H
#define RENDERER_GL_SPRITE_RECORD_H

#include <stdint.h>

#include "sprite_sheet.h"
#include "tarrow/map.h"

/* An image and the sprites drawing it: its texture lives until the last of
 * them goes. */
struct sprite_image {
    uint32_t texture;        /* set by the GL side once uploaded */
    uint16_t width, height;  /* pixels */
    uint32_t users;          /* sprites drawing it */
    /* What each frame of its sheet can show (sprite_sheet_bounds), or null:
     * whole frames. Owned by the image. */
    sprite_frame_bounds* bounds;
    /* The file the pixels came from, for later sprites of the same file to
     * share them: its size and sprite_source_hash; 0 for given pixels. */
    uint32_t source_size;
    uint64_t source_hash;
};

struct sprite {
    float x, y;          /* "spritePosition": the centre in window space */
    float width, height; /* "spriteSize": full size in window-space units; negative mirrors */
    float aspect;        /* width over height */
    uint32_t texture;    /* the image's texture */
    uint32_t id;
    float rotation;      /* degrees counter-clockwise, in [0, 360) */
    float cos_r, sin_r;  /* of rotation */
    uint32_t tint;       /* colour word 0xRRGGBBAA multiplied into the image; white at creation */
    float alpha;         /* 0..1, multiplied into the tint's alpha; 1 at creation */
    int32_t z;           /* draw order: lower first, equal z by ascending id; 0 at creation */
    uint8_t visible;     /* 1 at creation */
    sprite_sheet sheet;
    sprite_animation animation;
    uint16_t seen_frame; /* the frame shown when sprite_frames_moved last looked */
    sprite_image* image; /* shared with clones; owned by its users together */
};

/* Sprite id -> sprite; ascending id is the drawing order within one z. */
extern map g_sprites;
/* The sprite of id (owned by the registry), or null for an unknown id: at
 * once where the ids from the first on have no gaps, by search otherwise. */
sprite* sprite_find(uint32_t id);

/* An empty registry; the id counter keeps running. */
void sprite_list_init(void);
/* Frees the registry and the draw lists (not the sprites: remove them first). */
void sprite_list_release(void);
/* A zero-filled sprite of a w by h image cut into the sheet, under the next
 * sprite id, which is written to id_out; sized by its frame, white, opaque,
 * visible, at z 0, stopped on frame 0. Null (nothing written, no id used)
 * for an image without pixels or without memory (reported). */
sprite* sprite_record_create(uint16_t w, uint16_t h, const sprite_sheet& sheet, uint32_t* id_out);
/* A new sprite drawing image (one user more), with the settings of a new
 * sprite (sprite_record_create), cut into sheet, under the next id (written
 * to id_out); null (image untouched) without memory (reported). */
sprite* sprite_record_share(sprite_image* image, const sprite_sheet& sheet, uint32_t* id_out);
/* The 64-bit FNV-1a hash of size bytes: with the size, the key under which
 * sprites of one image file share its image. */
uint64_t sprite_source_hash(const void* bytes, uint32_t size);
/* The image a sprite already draws of a file of source_size bytes hashing
 * to source_hash, cut into sheet (owned by its sprites), or null. */
sprite_image* sprite_image_find(uint32_t source_size, uint64_t source_hash, const sprite_sheet& sheet);
/* A new sprite drawing the image of source, with all of source's settings,
 * under the next id (written to id_out); null without memory (reported). */
sprite* sprite_record_clone(const sprite* source, uint32_t* id_out);
/* Takes the sprite out of the registry (found by its record) and frees it.
 * Returns the texture its image no longer needs (0 while another sprite
 * draws the image), for the caller to delete. */
uint32_t sprite_record_remove(sprite* s);

/* Notes what each frame of the sprite's sheet can show, from the image's
 * RGBA pixels, so that frames are drawn without their transparent margins.
 * Sheets of more than 4096 frames, and a lack of memory (reported), keep
 * whole frames; either way the picture is the same. */
void sprite_image_trim(sprite* s, const unsigned char* pixels);

/* Moves the centre; NaN moves nothing; coordinates are kept within +-1e6. */
void sprite_set_position(sprite* s, float x, float y);
/* The full width and height; also sets aspect to w / h (kept when either
 * is 0 or it overflows). NaN changes nothing; sizes stay within +-1e6. */
void sprite_set_size(sprite* s, float w, float h);
/* Scales the height and derives the width from the last aspect; a factor
 * that would make either NaN changes nothing. */
void sprite_scale(sprite* s, float factor);
/* Degrees counter-clockwise (on screen); NaN or infinite changes nothing. */
void sprite_set_rotation(sprite* s, float degrees);
/* The colour word multiplied into the image (0xFFFFFFFF leaves it as it is). */
void sprite_set_tint(sprite* s, uint32_t colour);
/* Clamped to 0..1; NaN changes nothing. */
void sprite_set_alpha(sprite* s, float alpha);
/* The draw order: lower z first, equal z by ascending id. */
void sprite_set_z(sprite* s, int32_t z);

/* The animation on the sprite's sheet at the animation clock's time now,
 * as sprite_sheet.h describes it: */
/* the range of frames a..b (sprite_animation_set_range); */
void sprite_set_loop_a_b(sprite* s, uint16_t a, uint16_t b, double now);
/* once through the range, then its last frame held; */
void sprite_play(sprite* s, double now);
/* through the range over and over; */
void sprite_loop(sprite* s, double now);
/* the frame shown now held; */
void sprite_stop(sprite* s, double now);
/* frames per second (NaN or negative is 0, at most 10000); */
void sprite_set_fps(sprite* s, float fps, double now);
/* one frame held (past the sheet: its last). */
void sprite_set_frame(sprite* s, uint16_t frame);
/* Draws the sprite (show != 0) or leaves it out, its settings kept. */
void sprite_show_hide(sprite* s, uint8_t show);

/* One sprite of a frame's batch, from which the GL side makes its four
 * vertices. */
struct sprite_instance {
    float centre[2];  /* window space */
    float axes[4];    /* half the image's right edge and half its up edge, window space */
    float frame[4];   /* u0, v0, u1, v1 of the frame shown */
    float shown[4];   /* the part of it drawn (sprite_frame_bounds) */
    uint8_t tint[4];  /* red, green, blue, alpha (alpha times the sprite's alpha) */
};

/* Consecutive instances drawing one texture. */
struct sprite_run {
    uint32_t texture;
    uint32_t first; /* index of its first instance */
    uint32_t count;
};

/* What one frame draws, in order: lists owned by the registry, valid until
 * the next build or until a sprite is made or removed. */
struct sprite_batch {
    const sprite_instance* instances;
    const sprite_run* runs;
    uint32_t instance_count;
    uint32_t run_count;
};

/* The visible sprites by z, then id, as instances at animation time now
 * (leaving out those whose frame shows nothing),
 * with rotation kept square on a window of pixels_w by pixels_h pixels, and
 * cut into runs of one texture. Allocates nothing: the lists grow as
 * sprites are made. */
sprite_batch sprite_batch_build(double now, float pixels_w, float pixels_h);
/* Whether a visible sprite shows another frame at animation time now than
 * when this last looked (an animation running on, the clock moved, a frame
 * set); notes each sprite's frame for the next look. Allocates nothing. */
bool sprite_frames_moved(double now);
/* The sprites in drawing order (visible or not), for passes that draw one
 * by one; count written to count_out. */
sprite* const* sprite_draw_order(uint32_t* count_out);

#endif
