/* The multisampled picture a frame is drawn into: a 4-sample (or 2 or 8)
 * colour texture the size of the window's framebuffer, resolved into the
 * window's single-sampled back buffer just before each swap by a small
 * program of its own that averages each pixel's samples.
 *
 * Why not a multisampled window, or glBlitFramebuffer: Mesa's llvmpipe
 * resolves both with an internal shader it compiles afresh in every process
 * (80-100 ms of start-up), while the resolve program, like any GLSL
 * program, comes out of Mesa's shader cache. The average is the one the
 * driver's own resolve takes: the samples summed in order, times 1/4 (1/2,
 * 1/8: exact).
 *
 * Mesa keeps a window's buffers top row first and rasterises into them
 * upside down, so its samples fall mirrored against a framebuffer object's.
 * Where the driver offers clip control the target is drawn the same way up
 * (GL_UPPER_LEFT) and the resolve flips it back, so every pixel comes out
 * as a multisampled window would draw it. */
#ifndef RENDERER_GL_FRAME_TARGET_H
#define RENDERER_GL_FRAME_TARGET_H

#include <stdint.h>

#include "resolve_cells.h"

inline constexpr int32_t k_frame_target_samples = 4; /* the default */
inline constexpr uint32_t k_resolve_rects_most = 4096; /* rectangles a partial resolve takes */

struct frame_target {
    uint32_t framebuffer;  /* 0: there is no target and frames draw to the window */
    uint32_t colour;       /* the multisampled texture */
    uint32_t resolve;      /* the resolve program */
    uint32_t vertex_array; /* the resolve's corners */
    uint32_t corners;      /* their buffer: the whole window's triangle, then a frame's cells */
    int32_t width;         /* pixels */
    int32_t height;
    int32_t samples;       /* as made: the count asked for, or more where the driver gives more */
    bool top_row_first;    /* drawn upside down, flipped by the resolve */
};

/* Makes a target of width x height pixels with 4 samples in the current
 * context; 1, or 0 with *target zeroed and nothing left behind when the
 * driver cannot make one (e.g. fewer than 4 samples for colour textures). */
int frame_target_create(frame_target* target, int32_t width, int32_t height);
/* The same with 2, 4 or 8 samples (or the driver's next count above);
 * 0 (zeroed) for any other count too. */
int frame_target_create_sampled(frame_target* target, int32_t width, int32_t height, int32_t samples);
/* Gives a target the new size (its picture is lost): 1, or 0 with the
 * target deleted (zeroed) when the size is beyond the driver's textures. A
 * target without GL objects is made afresh. */
int frame_target_resize(frame_target* target, int32_t width, int32_t height);
/* Deletes the target's GL objects (the context must be current). */
void frame_target_destroy(frame_target* target);
/* Directs the following drawing to the target (to the window without one),
 * with the clip control the target is drawn with. */
void frame_target_begin(const frame_target* target);
/* Resolves the target into the window's back buffer and leaves the
 * window's framebuffer bound, no program or vertex array bound and the clip
 * control at GL's default, so reads see the finished frame. Blending must
 * be off, as every drawing pass leaves it. */
void frame_target_resolve(const frame_target* target);
/* The same for the count rectangles only (pixels from the bottom left):
 * the window's back buffer is cleared with the clear colour and only they
 * are resolved into it, which gives the whole resolve's picture when every
 * pixel outside them holds the clear colour in every sample. More than
 * k_resolve_rects_most of them: the whole target is resolved. */
void frame_target_resolve_rects(const frame_target* target, const resolve_rect* rects, uint32_t count);
/* Resolves the marked cells as rectangles (frame_target_resolve_rects), or
 * the whole target when the cells say so or make more rectangles than it
 * takes. Returns the pixels resolved; 0 without a target. */
uint32_t frame_target_resolve_cells(const frame_target* target, const resolve_cells* cells);
/* Resolves the target's picture once more, into a framebuffer of its own,
 * and reads it into pixels (width x height RGBA, rows bottom-up); 1, or 0
 * without a target or when the driver cannot make the framebuffer. Leaves
 * the window's framebuffer bound, as frame_target_resolve does. */
int frame_target_read(const frame_target* target, uint8_t* pixels);

#endif
