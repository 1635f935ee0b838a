/* Sprite sheets without GL: a sheet of equal frames in columns and rows,
 * which part of the image a frame is, the animation through a range of
 * frames by elapsed time, and the animation clock that time comes from. */
#ifndef RENDERER_GL_SPRITE_SHEET_H
#define RENDERER_GL_SPRITE_SHEET_H

#include <stdint.h>

/* An image cut into columns by rows equal frames, numbered from 0 along the
 * rows from the top left; the last row may be partly empty. */
struct sprite_sheet {
    uint16_t columns; /* at least 1 */
    uint16_t rows;    /* at least 1 */
    uint16_t frames;  /* 1 to columns * rows */
};

/* The sheet of sprite_create's three frame values (columns, rows, frames):
 * a 0 column or row count is 1, a frame count of 0 or past the cells is
 * every cell. 1, 1, 1 is the whole image as one frame. Never fails. */
sprite_sheet sprite_sheet_make(uint16_t columns, uint16_t rows, uint16_t frames);

/* The texture rectangle of frame (u0, v0 top left to u1, v1 bottom right,
 * 0..1 over the image, v down): its cell exactly. A frame past the last is
 * the last. (The sprite program keeps its samples half a texel inside, so
 * that filtering never reads a neighbouring frame.) */
struct sprite_frame_rect {
    float u0, v0, u1, v1;
};
sprite_frame_rect sprite_sheet_frame_rect(const sprite_sheet& sheet, uint32_t frame);

/* The part of a frame that can show anything: its cell cut down to the
 * texels of non-zero alpha and as far round them as filtering reaches (a
 * texel each way), in the cell's own units, 0..1 across from its left and
 * down from its top. Pixels of a sprite outside it would be drawn fully
 * transparent, so they need not be drawn. A frame with nothing to show has
 * x1 <= x0. */
struct sprite_frame_bounds {
    float x0, y0, x1, y1;
};
/* The whole cell. */
inline constexpr sprite_frame_bounds k_whole_frame = {0.0f, 0.0f, 1.0f, 1.0f};
/* The bounds of every frame of the sheet into out (sheet.frames entries)
 * from w by h RGBA pixels (rows from the top). A cell that holds no texel's
 * middle (more cells than texels) keeps the whole cell. */
void sprite_sheet_bounds(const sprite_sheet& sheet, const unsigned char* pixels, uint16_t w, uint16_t h,
                         sprite_frame_bounds* out);

/* How an animation runs. */
enum sprite_play_mode : uint8_t {
    SPRITE_STOPPED = 0, /* holds its frame */
    SPRITE_ONCE = 1,    /* runs through the range once, then holds its last frame */
    SPRITE_LOOPING = 2  /* runs through the range over and over */
};

/* An animation over the frames first..last of a sheet at fps frames per
 * second of the animation clock. While it runs, the frame at time t is
 * first + start_offset + the whole frames elapsed since start, wrapped or
 * held at last by its mode. */
struct sprite_animation {
    uint16_t first, last; /* the range, first <= last < the sheet's frames */
    uint16_t held;        /* the frame shown while stopped */
    uint8_t mode;         /* sprite_play_mode */
    float fps;            /* 0 holds the frame the animation reached */
    double start;         /* clock time the run (or its last rate change) began */
    uint16_t start_frame; /* the frame shown at start */
};

/* Stopped on frame 0, the range every frame of the sheet, 10 frames per second. */
void sprite_animation_init(sprite_animation* a, const sprite_sheet& sheet);
/* The frame shown at clock time now (seconds); always within the range
 * while running, and within the sheet. A time before the start, NaN or
 * infinite time shows the start frame of a run. */
uint16_t sprite_animation_frame(const sprite_animation* a, double now);
/* The range a..b (swapped when b < a, each clamped to the sheet's last
 * frame). A running animation starts the new range from its first frame at
 * now; a stopped one outside the new range moves to its first frame. */
void sprite_animation_set_range(sprite_animation* a, const sprite_sheet& sheet, uint16_t first, uint16_t last,
                                double now);
/* Runs the range once (SPRITE_ONCE) or over and over (SPRITE_LOOPING) from
 * its first frame at now; asking for the mode already running changes
 * nothing, so a call every frame does not restart it. */
void sprite_animation_run(sprite_animation* a, uint8_t mode, double now);
/* Holds the frame shown at now. */
void sprite_animation_stop(sprite_animation* a, double now);
/* Holds frame (clamped to the sheet's last frame), stopping a run. */
void sprite_animation_set_frame(sprite_animation* a, const sprite_sheet& sheet, uint16_t frame);
/* The rate; the frame shown at now stays shown, and a run goes on from it at
 * the new rate. NaN or a negative rate is 0; rates above 10000 are 10000. */
void sprite_animation_set_fps(sprite_animation* a, float fps, double now);

/* The animation clock: seconds that follow the real (monotonic) time
 * handed in, unless paused; then only sprite_clock_advance moves it. */
struct sprite_clock {
    double seconds;   /* the clock's time */
    double last_real; /* the real time it last followed */
    uint8_t paused;
    uint8_t started; /* last_real is set */
};

/* The clock at 0, running. */
void sprite_clock_init(sprite_clock* c);
/* The clock's time, having followed real up to now unless paused; a real
 * time that goes backwards or is not finite moves nothing. */
double sprite_clock_read(sprite_clock* c, double real);
/* Pauses (paused != 0) or resumes the clock at the real time given. */
void sprite_clock_pause(sprite_clock* c, uint8_t paused, double real);
/* Moves the clock forward by seconds; false, nothing moved, for a negative,
 * NaN or infinite amount. */
bool sprite_clock_advance(sprite_clock* c, float seconds);

#endif
