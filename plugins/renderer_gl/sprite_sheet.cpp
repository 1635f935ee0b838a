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

namespace {

/* The texels whose middles lie in cell index of cells over size texels:
 * first and one past the last. */
void cell_texels(uint32_t index, uint16_t cells, uint16_t size, uint32_t* first, uint32_t* end)
{
    /* Texel t's middle, t + 0.5, lies in [index, index + 1) * size / cells. */
    const double from = static_cast<double>(index) * size / cells - 0.5;
    const double to = static_cast<double>(index + 1) * size / cells - 0.5;
    *first = static_cast<uint32_t>(ceil(from));
    *end = static_cast<uint32_t>(ceil(to));
    if (*end > size) {
        *end = size;
    }
}

/* The span of texels lo..hi (inclusive, of non-zero alpha) widened by what
 * filtering reaches, in the units of the cell of cells over size texels. */
void span_in_cell(uint32_t index, uint16_t cells, uint16_t size, uint32_t lo, uint32_t hi, float* from, float* to)
{
    const double cell = static_cast<double>(size) / cells;
    const double start = index * cell;
    const double a = (static_cast<double>(lo) - 0.5 - start) / cell;
    const double b = (static_cast<double>(hi) + 1.5 - start) / cell;
    *from = static_cast<float>(a < 0.0 ? 0.0 : a);
    *to = static_cast<float>(b > 1.0 ? 1.0 : b);
}

}

void sprite_sheet_bounds(const sprite_sheet& sheet, const unsigned char* pixels, uint16_t w, uint16_t h,
                         sprite_frame_bounds* out)
{
    for (uint32_t f = 0; f < sheet.frames; ++f) {
        uint32_t x_first = 0, x_end = 0, y_first = 0, y_end = 0;
        cell_texels(f % sheet.columns, sheet.columns, w, &x_first, &x_end);
        cell_texels(f / sheet.columns, sheet.rows, h, &y_first, &y_end);
        if (x_first >= x_end || y_first >= y_end) {
            out[f] = k_whole_frame;
            continue;
        }
        uint32_t x_lo = UINT32_MAX, x_hi = 0, y_lo = UINT32_MAX, y_hi = 0;
        for (uint32_t y = y_first; y < y_end; ++y) {
            const unsigned char* row = pixels + (static_cast<size_t>(y) * w) * 4;
            for (uint32_t x = x_first; x < x_end; ++x) {
                if (row[x * 4 + 3] != 0) {
                    x_lo = x < x_lo ? x : x_lo;
                    x_hi = x > x_hi ? x : x_hi;
                    y_lo = y < y_lo ? y : y_lo;
                    y_hi = y > y_hi ? y : y_hi;
                }
            }
        }
        if (x_lo == UINT32_MAX) {
            out[f] = sprite_frame_bounds{0.0f, 0.0f, 0.0f, 0.0f};
            continue;
        }
        span_in_cell(f % sheet.columns, sheet.columns, w, x_lo, x_hi, &out[f].x0, &out[f].x1);
        span_in_cell(f / sheet.columns, sheet.rows, h, y_lo, y_hi, &out[f].y0, &out[f].y1);
    }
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
