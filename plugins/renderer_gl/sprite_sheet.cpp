/* Sprite sheet frames, their animation by elapsed time and the animation
 * clock: plain arithmetic, no GL. */
#include "sprite_sheet.h"

#include <math.h>

namespace {

/* Below a frame boundary by no more than this (in frames), time counts as
 * having reached it: sums of float seconds land a hair short of exact
 * multiples of the frame time. */
constexpr double k_frame_slack = 1e-6;
constexpr float k_fps_limit = 10000.0f;

uint16_t last_frame(const sprite_sheet& sheet) { return static_cast<uint16_t>(sheet.frames - 1); }

uint16_t clamp_frame(const sprite_sheet& sheet, uint16_t frame)
{
    return frame < sheet.frames ? frame : last_frame(sheet);
}

/* One axis of a frame's rectangle: cell index of cells over size pixels. */
void cell_span(uint32_t index, uint16_t cells, float* from, float* to)
{
    *from = static_cast<float>(static_cast<double>(index) / cells);
    *to = static_cast<float>(static_cast<double>(index + 1) / cells);
}

}

sprite_sheet sprite_sheet_make(uint16_t columns, uint16_t rows, uint16_t frames)
{
    sprite_sheet sheet;
    sheet.columns = columns != 0 ? columns : 1;
    sheet.rows = rows != 0 ? rows : 1;
    const uint32_t cells = static_cast<uint32_t>(sheet.columns) * sheet.rows;
    sheet.frames = frames == 0 || frames > cells ? static_cast<uint16_t>(cells > UINT16_MAX ? UINT16_MAX : cells)
                                                 : frames;
    return sheet;
}

sprite_frame_rect sprite_sheet_frame_rect(const sprite_sheet& sheet, uint32_t frame)
{
    if (frame >= sheet.frames) {
        frame = last_frame(sheet);
    }
    sprite_frame_rect r;
    cell_span(frame % sheet.columns, sheet.columns, &r.u0, &r.u1);
    cell_span(frame / sheet.columns, sheet.rows, &r.v0, &r.v1);
    return r;
}

void sprite_animation_init(sprite_animation* a, const sprite_sheet& sheet)
{
    a->first = 0;
    a->last = last_frame(sheet);
    a->held = 0;
    a->mode = SPRITE_STOPPED;
    a->fps = 10.0f;
    a->start = 0.0;
    a->start_frame = 0;
}

uint16_t sprite_animation_frame(const sprite_animation* a, double now)
{
    if (a->mode == SPRITE_STOPPED) {
        return a->held;
    }
    const double elapsed = now - a->start;
    const double steps = floor(elapsed * static_cast<double>(a->fps) + k_frame_slack);
    if (!(elapsed > 0.0) || !(steps >= 1.0)) {
        return a->start_frame; /* not started yet, no rate, NaN */
    }
    const uint32_t length = static_cast<uint32_t>(a->last - a->first) + 1;
    const double offset = static_cast<double>(a->start_frame - a->first) + steps;
    if (a->mode == SPRITE_ONCE) {
        return offset >= static_cast<double>(length - 1) ? a->last : static_cast<uint16_t>(a->first + offset);
    }
    if (!isfinite(offset)) {
        return a->start_frame; /* a loop infinitely long ago has no phase */
    }
    /* Past 2^53 frames the phase is as good as the double holding it;
     * fmod keeps it within the range all the same. */
    const double phase = fmod(offset, static_cast<double>(length));
    const uint32_t index = phase >= 0.0 && phase < length ? static_cast<uint32_t>(phase) : 0;
    return static_cast<uint16_t>(a->first + index);
}

void sprite_animation_set_range(sprite_animation* a, const sprite_sheet& sheet, uint16_t first, uint16_t last,
                                double now)
{
    first = clamp_frame(sheet, first);
    last = clamp_frame(sheet, last);
    if (last < first) {
        const uint16_t swap = first;
        first = last;
        last = swap;
    }
    a->first = first;
    a->last = last;
    if (a->mode != SPRITE_STOPPED) {
        a->start = now;
        a->start_frame = first;
    } else if (a->held < first || a->held > last) {
        a->held = first;
    }
}

void sprite_animation_run(sprite_animation* a, uint8_t mode, double now)
{
    if (mode != SPRITE_ONCE && mode != SPRITE_LOOPING) {
        return;
    }
    /* A run once that has reached its last frame may be run again. */
    const bool finished = a->mode == SPRITE_ONCE && sprite_animation_frame(a, now) == a->last;
    if (a->mode == mode && !finished) {
        return;
    }
    a->mode = mode;
    a->start = now;
    a->start_frame = a->first;
}

void sprite_animation_stop(sprite_animation* a, double now)
{
    a->held = sprite_animation_frame(a, now);
    a->start_frame = a->held;
    a->mode = SPRITE_STOPPED;
}

void sprite_animation_set_frame(sprite_animation* a, const sprite_sheet& sheet, uint16_t frame)
{
    a->held = clamp_frame(sheet, frame);
    a->start_frame = a->held;
    a->mode = SPRITE_STOPPED;
}

void sprite_animation_set_fps(sprite_animation* a, float fps, double now)
{
    if (!(fps > 0.0f)) {
        fps = 0.0f;
    } else if (fps > k_fps_limit) {
        fps = k_fps_limit;
    }
    const uint16_t shown = sprite_animation_frame(a, now);
    a->start_frame = shown;
    a->start = now;
    a->fps = fps;
}

void sprite_clock_init(sprite_clock* c)
{
    c->seconds = 0.0;
    c->last_real = 0.0;
    c->paused = 0;
    c->started = 0;
}

double sprite_clock_read(sprite_clock* c, double real)
{
    if (!isfinite(real)) {
        return c->seconds;
    }
    if (c->started && !c->paused && real > c->last_real) {
        c->seconds += real - c->last_real;
    }
    c->last_real = real;
    c->started = 1;
    return c->seconds;
}

void sprite_clock_pause(sprite_clock* c, uint8_t paused, double real)
{
    sprite_clock_read(c, real);
    c->paused = paused != 0 ? 1 : 0;
}

bool sprite_clock_advance(sprite_clock* c, float seconds)
{
    if (!(seconds >= 0.0f) || !isfinite(seconds)) {
        return false;
    }
    c->seconds += seconds;
    return true;
}
