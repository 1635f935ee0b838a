// GL-free tests of sprite sheets: the sheet made from the frame values, the
// texture rectangle of a frame, the frame shown at a time for each way of
// running, and the animation clock.
#include <gtest/gtest.h>
#include <math.h>

#include <initializer_list>
#include <utility>

#include <limits>
#include <vector>

#include "sprite_sheet.h"

namespace {

constexpr double k_nan = std::numeric_limits<double>::quiet_NaN();
constexpr double k_inf = std::numeric_limits<double>::infinity();

TEST(SpriteSheet, FrameValuesMakeTheSheet)
{
    struct sheet_case {
        uint16_t columns, rows, frames;
        uint16_t want_columns, want_rows, want_frames;
    };
    const sheet_case cases[] = {
        {1, 1, 1, 1, 1, 1},                   // the whole image
        {4, 2, 8, 4, 2, 8},                   //
        {4, 2, 6, 4, 2, 6},                   // a last row partly empty
        {4, 2, 0, 4, 2, 8},                   // 0 frames: every cell
        {4, 2, 9, 4, 2, 8},                   // more frames than cells
        {0, 0, 0, 1, 1, 1},                   // zeros are ones
        {65535, 65535, 0, 65535, 65535, 65535}, // cells past 16 bits
    };
    for (const sheet_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.columns << "x" << c.rows << " frames " << c.frames);
        const sprite_sheet sheet = sprite_sheet_make(c.columns, c.rows, c.frames);
        EXPECT_EQ(sheet.columns, c.want_columns);
        EXPECT_EQ(sheet.rows, c.want_rows);
        EXPECT_EQ(sheet.frames, c.want_frames);
    }
}

TEST(SpriteSheet, FrameRectanglesAlongTheRows)
{
    const sprite_sheet sheet = sprite_sheet_make(4, 2, 7);
    struct rect_case {
        uint32_t frame;
        float u0, v0, u1, v1;
    };
    const rect_case cases[] = {
        {0, 0.0f, 0.0f, 0.25f, 0.5f},
        {1, 0.25f, 0.0f, 0.5f, 0.5f},
        {4, 0.0f, 0.5f, 0.25f, 1.0f},  // second row
        {6, 0.5f, 0.5f, 0.75f, 1.0f},  // the last frame
        {7, 0.5f, 0.5f, 0.75f, 1.0f},  // past the last: the last
        {65535, 0.5f, 0.5f, 0.75f, 1.0f},
    };
    for (const rect_case& c : cases) {
        SCOPED_TRACE(c.frame);
        const sprite_frame_rect r = sprite_sheet_frame_rect(sheet, c.frame);
        EXPECT_EQ(r.u0, c.u0);
        EXPECT_EQ(r.v0, c.v0);
        EXPECT_EQ(r.u1, c.u1);
        EXPECT_EQ(r.v1, c.v1);
    }
    // The whole image as one frame is exactly 0..1.
    const sprite_frame_rect whole = sprite_sheet_frame_rect(sprite_sheet_make(1, 1, 1), 0);
    EXPECT_EQ(whole.u0, 0.0f);
    EXPECT_EQ(whole.v0, 0.0f);
    EXPECT_EQ(whole.u1, 1.0f);
    EXPECT_EQ(whole.v1, 1.0f);
    // The last of many columns ends on the image's edge.
    const sprite_frame_rect last = sprite_sheet_frame_rect(sprite_sheet_make(65535, 1, 0), 70000);
    EXPECT_EQ(last.u1, 1.0f);
    EXPECT_LT(last.u0, last.u1);
}

// w by h RGBA pixels, transparent but for the opaque texels given (x, y).
std::vector<unsigned char> pixels_with(uint16_t w, uint16_t h, std::initializer_list<std::pair<int, int>> opaque)
{
    std::vector<unsigned char> pixels(static_cast<size_t>(w) * h * 4, 0);
    for (const auto& [x, y] : opaque) {
        pixels[(static_cast<size_t>(y) * w + x) * 4 + 3] = 255;
    }
    return pixels;
}

TEST(SpriteSheet, FrameBoundsReachATexelRoundWhatShows)
{
    // Two 4 by 4 frames side by side: the first shows one texel at (1, 1),
    // the second nothing; then one texel on the first frame's left edge
    // and one in the second frame's bottom right corner.
    const sprite_sheet sheet = sprite_sheet_make(2, 1, 2);
    sprite_frame_bounds b[2];
    std::vector<unsigned char> pixels = pixels_with(8, 4, {{1, 1}});
    sprite_sheet_bounds(sheet, pixels.data(), 8, 4, b);
    // Texel 1 reaches from 0.5 to 2.5 texels: an eighth to five eighths.
    EXPECT_FLOAT_EQ(b[0].x0, 0.125f);
    EXPECT_FLOAT_EQ(b[0].x1, 0.625f);
    EXPECT_FLOAT_EQ(b[0].y0, 0.125f);
    EXPECT_FLOAT_EQ(b[0].y1, 0.625f);
    EXPECT_LE(b[1].x1, b[1].x0) << "nothing to show";

    pixels = pixels_with(8, 4, {{0, 2}, {7, 3}});
    sprite_sheet_bounds(sheet, pixels.data(), 8, 4, b);
    EXPECT_EQ(b[0].x0, 0.0f); // clipped to the cell
    EXPECT_FLOAT_EQ(b[0].x1, 0.375f);
    EXPECT_FLOAT_EQ(b[0].y0, 0.375f);
    EXPECT_FLOAT_EQ(b[0].y1, 0.875f);
    EXPECT_FLOAT_EQ(b[1].x0, 0.625f);
    EXPECT_EQ(b[1].x1, 1.0f);
    EXPECT_FLOAT_EQ(b[1].y0, 0.625f);
    EXPECT_EQ(b[1].y1, 1.0f);

    // More cells than texels: a cell without a texel's middle keeps the whole cell.
    const sprite_sheet thin = sprite_sheet_make(16, 1, 16);
    std::vector<sprite_frame_bounds> many(16);
    pixels = pixels_with(8, 1, {});
    sprite_sheet_bounds(thin, pixels.data(), 8, 1, many.data());
    int whole = 0;
    for (const sprite_frame_bounds& f : many) {
        whole += f.x0 == 0.0f && f.x1 == 1.0f ? 1 : 0;
    }
    EXPECT_EQ(whole, 8); // the 8 cells between texel middles
}

// An animation over a sheet of frames frames, range a..b, at fps, run by mode at time 0.
sprite_animation running(uint16_t frames, uint16_t a, uint16_t b, float fps, uint8_t mode)
{
    const sprite_sheet sheet = sprite_sheet_make(frames, 1, frames);
    sprite_animation anim;
    sprite_animation_init(&anim, sheet);
    sprite_animation_set_range(&anim, sheet, a, b, 0.0);
    sprite_animation_set_fps(&anim, fps, 0.0);
    sprite_animation_run(&anim, mode, 0.0);
    return anim;
}

TEST(SpriteSheet, FrameAtATime)
{
    struct time_case {
        const char* what;
        uint16_t frames, a, b;
        float fps;
        uint8_t mode;
        double t;
        uint16_t frame;
    };
    const time_case cases[] = {
        {"looping, at the start", 4, 0, 3, 10, SPRITE_LOOPING, 0.0, 0},
        {"looping, just before the next frame", 4, 0, 3, 10, SPRITE_LOOPING, 0.0999, 0},
        {"looping, on the next frame", 4, 0, 3, 10, SPRITE_LOOPING, 0.1, 1},
        {"looping, frame 2", 4, 0, 3, 10, SPRITE_LOOPING, 0.25, 2},
        {"looping, round again", 4, 0, 3, 10, SPRITE_LOOPING, 0.45, 0},
        {"looping over a range", 8, 2, 4, 10, SPRITE_LOOPING, 0.35, 2},
        {"looping over a range, later", 8, 2, 4, 10, SPRITE_LOOPING, 0.45, 3},
        {"range given backwards", 8, 4, 2, 10, SPRITE_LOOPING, 0.15, 3},
        {"range past the sheet", 4, 2, 900, 10, SPRITE_LOOPING, 0.15, 3},
        {"range wholly past the sheet", 4, 700, 900, 10, SPRITE_LOOPING, 5.0, 3},
        {"a == b", 8, 5, 5, 10, SPRITE_LOOPING, 7.3, 5},
        {"once, midway", 4, 0, 3, 10, SPRITE_ONCE, 0.2, 2},
        {"once, holds the last", 4, 0, 3, 10, SPRITE_ONCE, 9.0, 3},
        {"0 fps holds", 4, 0, 3, 0, SPRITE_LOOPING, 100.0, 0},
        {"negative fps is 0", 4, 0, 3, -5, SPRITE_LOOPING, 100.0, 0},
        {"huge fps is capped", 4, 0, 3, 1e30f, SPRITE_LOOPING, 0.0002, 2},
        {"before the start", 4, 0, 3, 10, SPRITE_LOOPING, -3.0, 0},
        {"NaN time", 4, 0, 3, 10, SPRITE_LOOPING, k_nan, 0},
        {"infinite time, looping", 4, 0, 3, 10, SPRITE_LOOPING, k_inf, 0},
        {"infinite time, once", 4, 0, 3, 10, SPRITE_ONCE, k_inf, 3},
        {"a year of looping", 4, 0, 3, 10, SPRITE_LOOPING, 31536000.25, 2},
        {"past 2^53 frames", 4, 0, 3, 10000, SPRITE_LOOPING, 1e300, 0},
        {"once, past 2^53 frames", 4, 0, 3, 10, SPRITE_ONCE, 1e300, 3},
    };
    for (const time_case& c : cases) {
        SCOPED_TRACE(c.what);
        const sprite_animation anim = running(c.frames, c.a, c.b, c.fps, c.mode);
        EXPECT_EQ(sprite_animation_frame(&anim, c.t), c.frame);
    }
    // Whatever the time, a frame within the range.
    const sprite_animation anim = running(8, 2, 5, 7.5f, SPRITE_LOOPING);
    for (double t = 0.0; t < 1e18; t = t * 3.7 + 0.013) {
        const uint16_t frame = sprite_animation_frame(&anim, t);
        ASSERT_GE(frame, 2u) << t;
        ASSERT_LE(frame, 5u) << t;
    }
}

TEST(SpriteSheet, StopPlayAgainAndRateChanges)
{
    const sprite_sheet sheet = sprite_sheet_make(4, 1, 4);
    sprite_animation anim;
    sprite_animation_init(&anim, sheet);
    EXPECT_EQ(anim.mode, SPRITE_STOPPED);
    EXPECT_EQ(sprite_animation_frame(&anim, 50.0), 0u); // a new sprite holds frame 0

    sprite_animation_run(&anim, SPRITE_LOOPING, 1.0); // 10 frames per second by default
    EXPECT_EQ(sprite_animation_frame(&anim, 1.1), 1u);
    sprite_animation_run(&anim, SPRITE_LOOPING, 1.15); // already looping: no restart
    EXPECT_EQ(sprite_animation_frame(&anim, 1.2), 2u);
    sprite_animation_stop(&anim, 1.2);
    EXPECT_EQ(sprite_animation_frame(&anim, 99.0), 2u); // held where it stopped

    sprite_animation_run(&anim, SPRITE_ONCE, 2.0); // from the range's first frame
    EXPECT_EQ(sprite_animation_frame(&anim, 2.0), 0u);
    EXPECT_EQ(sprite_animation_frame(&anim, 3.0), 3u);
    sprite_animation_run(&anim, SPRITE_ONCE, 3.0); // finished: plays again
    EXPECT_EQ(sprite_animation_frame(&anim, 3.1), 1u);
    sprite_animation_run(&anim, SPRITE_ONCE, 3.1); // not finished: goes on
    EXPECT_EQ(sprite_animation_frame(&anim, 3.2), 2u);

    // A new rate goes on from the frame shown.
    sprite_animation_run(&anim, SPRITE_LOOPING, 10.0);
    EXPECT_EQ(sprite_animation_frame(&anim, 10.1), 1u);
    sprite_animation_set_fps(&anim, 1.0f, 10.1);
    EXPECT_EQ(sprite_animation_frame(&anim, 10.9), 1u);
    EXPECT_EQ(sprite_animation_frame(&anim, 11.1), 2u);

    // A frame set by hand stops the run; past the sheet it is the last.
    sprite_animation_set_frame(&anim, sheet, 2);
    EXPECT_EQ(anim.mode, SPRITE_STOPPED);
    EXPECT_EQ(sprite_animation_frame(&anim, 20.0), 2u);
    sprite_animation_set_frame(&anim, sheet, 65535);
    EXPECT_EQ(sprite_animation_frame(&anim, 20.0), 3u);
    // A stopped frame outside a new range moves to the range's first.
    sprite_animation_set_range(&anim, sheet, 1, 2, 20.0);
    EXPECT_EQ(sprite_animation_frame(&anim, 20.0), 1u);
    // An unknown mode runs nothing.
    sprite_animation_run(&anim, 7, 21.0);
    EXPECT_EQ(anim.mode, SPRITE_STOPPED);
}

TEST(SpriteSheet, ClockFollowsRealTimeUnlessPaused)
{
    sprite_clock clock;
    sprite_clock_init(&clock);
    EXPECT_EQ(sprite_clock_read(&clock, 1000.0), 0.0); // the first reading is the origin
    EXPECT_DOUBLE_EQ(sprite_clock_read(&clock, 1000.5), 0.5);
    EXPECT_DOUBLE_EQ(sprite_clock_read(&clock, 999.0), 0.5); // real time going back moves nothing
    EXPECT_DOUBLE_EQ(sprite_clock_read(&clock, 999.25), 0.75);
    EXPECT_DOUBLE_EQ(sprite_clock_read(&clock, k_nan), 0.75);
    EXPECT_DOUBLE_EQ(sprite_clock_read(&clock, k_inf), 0.75);

    sprite_clock_pause(&clock, 1, 1000.0); // banks the 0.75 s up to now
    EXPECT_DOUBLE_EQ(clock.seconds, 1.5);
    EXPECT_DOUBLE_EQ(sprite_clock_read(&clock, 2000.0), 1.5);
    EXPECT_TRUE(sprite_clock_advance(&clock, 0.25f));
    EXPECT_DOUBLE_EQ(sprite_clock_read(&clock, 3000.0), 1.75);
    for (float refused : {-1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        EXPECT_FALSE(sprite_clock_advance(&clock, refused)) << refused;
    }
    EXPECT_DOUBLE_EQ(clock.seconds, 1.75);
    sprite_clock_pause(&clock, 0, 3000.0); // resumes from now, not from the pause
    EXPECT_DOUBLE_EQ(sprite_clock_read(&clock, 3001.0), 2.75);
}

TEST(SpriteSheet, SixtyStepsOfASixtiethShowFrameTenAtTenFps)
{
    // Float steps of the clock land a hair off exact frame times.
    sprite_clock clock;
    sprite_clock_init(&clock);
    sprite_clock_pause(&clock, 1, 0.0);
    sprite_animation anim = running(20, 0, 19, 10, SPRITE_LOOPING);
    for (int i = 0; i < 60; ++i) {
        sprite_clock_advance(&clock, 1.0f / 60.0f);
    }
    EXPECT_EQ(sprite_animation_frame(&anim, clock.seconds), 10u);
    anim = running(20, 0, 19, 3, SPRITE_LOOPING);
    EXPECT_EQ(sprite_animation_frame(&anim, 0.1 + 0.1 + 0.1 + 0.1 + 0.1 + 0.1 + 0.1 + 0.1 + 0.1 + 0.1), 3u);
}

}
