// Frames with nothing new: a frame at rest draws and presents nothing and
// leaves the last frame shown, every kind of change shows on the very next
// frame, and "renderer.skip_unchanged: false" draws every frame.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <stb/stb_image.h> /* to read a screenshot back; implemented in test_gl_frame.cpp */

#include "frame_checks.h"
#include "gl_harness.h"
#include "test_scene.h"
#include "x11_helper.h"

namespace {

using tarrow_test::build_test_scene;
using tarrow_test::edge_y;
using tarrow_test::find_extent;
using tarrow_test::is;
using tarrow_test::is_clear;
using tarrow_test::is_white;
using tarrow_test::k_play_top;
using tarrow_test::k_play_x;
using tarrow_test::k_title_rect;
using tarrow_test::pixel_at;
using tarrow_test::pixel_rect;
using tarrow_test::pixel_x;
using tarrow_test::pixel_y;
using tarrow_test::renderer_session;
using tarrow_test::rgba;
using tarrow_test::session_options;
using tarrow_test::test_scene;
using tarrow_test::x11_find_window;
using tarrow_test::x11_window_pixels;

// Read before and after a render, the counter tells whether that render drew: a frame left undrawn
// does not raise it. The tests compare differences, as the first frames of a session have already
// been counted.
uint32_t frames_drawn(renderer_session& session) { return session.call("renderer_gl.frames_drawn"); }

// Renders until a frame is left undrawn (at most 10); whether one was.
bool come_to_rest(renderer_session& session)
{
    // The bound turns a renderer that keeps drawing into a false return, which the callers report
    // as a failure, instead of an endless loop.
    for (int i = 0; i < 10; ++i) {
        const uint32_t before = frames_drawn(session);
        session.render();
        if (frames_drawn(session) == before) {
            return true;
        }
    }
    return false;
}

// A sprite sheet of two frames, 8 pixels square each: frame 0 red, frame 1
// green; placed at the right edge, clear of the test scene, its clock paused.
struct animated_sprite {
    uint32_t id = 0;
    static constexpr int k_x = 740, k_y = 300; // a pixel in its middle
};

// Returns with frame 0, red, showing and the clock held. That lets the scene come to rest, so
// frame 1's green appears when a test steps the clock or sets the frame itself.
animated_sprite add_animated_sprite(renderer_session& session)
{
    // The sheet is 16 pixels wide and 8 high, stored row by row with both frames side by side. In
    // row 0, indices 0 to 7 are red and 8 to 15 green.
    std::vector<rgba> sheet(16 * 8);
    for (int row = 0; row < 8; ++row) {
        for (int column = 0; column < 16; ++column) {
            sheet[row * 16 + column] = column < 8 ? rgba{255, 0, 0, 255} : rgba{0, 255, 0, 255};
        }
    }
    // Service arguments go by address, so each value sits in a local of the width passed here; 16
    // by 8 pixels in 2 columns and 1 row gives the two square frames.
    uint16_t w = 16, h = 8, columns = 2, rows = 1, frames = 2;
    animated_sprite a;
    a.id = session.call("renderer_gl.sprite_create_from_memory", {sheet.data(), &w, &h, &columns, &rows, &frames});
    float x = pixel_x(animated_sprite::k_x), y = pixel_y(animated_sprite::k_y), size = 0.1f;
    session.call("renderer_gl.sprite_set_position", {&a.id, &x, &y});
    session.call("renderer_gl.sprite_set_size", {&a.id, &size, &size});
    // Paused before the loop starts, so no time passes on the clock between the two calls and the
    // sprite stays on frame 0.
    int8_t paused = 1;
    session.call("renderer_gl.sprite_clock_pause", {&paused});
    session.call("renderer_gl.sprite_loop", {&a.id});
    return a;
}

TEST(GlIdle, AFrameAtRestDrawsNothingAndLeavesTheLastFrameShown)
{
    renderer_session session;
    ASSERT_TRUE(session.load());
    build_test_scene(session);
    ASSERT_TRUE(come_to_rest(session));
    // frame() renders once more and reads the picture back; coming after come_to_rest, it gives
    // the resting picture that later frames are compared with.
    const std::vector<rgba> rested = session.frame();
    const uint32_t drawn = frames_drawn(session);
    // A counter stuck at zero would satisfy every equality below, so the test first requires that
    // something was counted.
    ASSERT_GT(drawn, 0u);

    const std::vector<rgba> later = session.frame(20);
    EXPECT_EQ(frames_drawn(session), drawn) << "frames at rest were drawn";
    // The services that only read change nothing drawn.
    for (const char* reading : {"renderer_gl.window_width", "renderer_gl.window_height", "renderer_gl.screenshot"}) {
        // A service that wrongly marked the picture as changed would show up at the next render,
        // so each call is followed by one and the counter checked at once.
        session.call(reading);
        session.render();
        EXPECT_EQ(frames_drawn(session), drawn) << reading << " drew a frame";
    }
    EXPECT_TRUE(later == rested) << "the frame read back changed";
    // The frame read back from the renderer could be right while the window shows something else,
    // so the pixels are also taken from the X window itself.
    const std::vector<rgba> shown = x11_window_pixels(x11_find_window("Tarrow").id, 800, 600);
    ASSERT_EQ(shown.size(), rested.size());
    EXPECT_TRUE(is_white(pixel_at(shown, 20, 300))) << "the window no longer shows the frame box";
    EXPECT_TRUE(is(pixel_at(shown, 250, 250), 0, 0, 255)) << "the window no longer shows the sprite";
}

// One kind of change: what it does, and what shows once it did.
struct change_case {
    const char* what;
    std::function<void(renderer_session&, const test_scene&, const animated_sprite&)> change;
    // Has to be false for the resting scene and true one frame after the change; the test checks
    // both.
    std::function<bool(const std::vector<rgba>&)> shows;
};

// Pixel (250, 250) is blue while the scene's sprite covers it and yellow underneath, so yellow
// means that the sprite is gone from there.
bool yellow_at_250(const std::vector<rgba>& f) { return is(pixel_at(f, 250, 250), 255, 255, 0); }

int play_ink(const std::vector<rgba>& f)
{
    // Counts light ink over the red behind it: pure red has no green or blue and fails the test,
    // while white or nearly white glyph pixels pass. A count of 0 means no text is left.
    auto over_red = [](rgba p) { return p.r >= 250 && p.g > 150 && p.b > 150; };
    return find_extent(f, {k_play_x - 1, k_play_top - 40, 399, k_play_top + 1}, over_red).count;
}

int red_title_ink(const std::vector<rgba>& f)
{
    // The bounds are loose because glyph edges blend with the background and are seldom pure red.
    // White ink is left out by its high green value.
    return find_extent(f, k_title_rect, [](rgba p) { return p.r > 60 && p.g < 40 && p.b < 140; }).count;
}

// Each entry runs in a session of its own, so changes do not add up and two entries may use the
// same check.
const change_case k_changes[] = {
    {"a shape collection hidden",
     [](renderer_session& s, const test_scene& scene, const animated_sprite&) {
         s.by_id("renderer_gl.shapes_2d_hide", scene.frame_box);
     },
     [](const std::vector<rgba>& f) { return is_clear(pixel_at(f, 20, 300)); }},
    {"a shape collection added",
     [](renderer_session& s, const test_scene&, const animated_sprite&) {
         // The colour is packed as red, green, blue, alpha, so this is opaque green. The check
         // reads (60, 90), on the box's left edge and halfway up.
         s.box(pixel_x(60), pixel_y(60), pixel_x(120), pixel_y(120), 0x00FF00FFu);
     },
     [](const std::vector<rgba>& f) { return is(pixel_at(f, 60, 90), 0, 255, 0); }},
    {"a sprite hidden",
     [](renderer_session& s, const test_scene& scene, const animated_sprite&) {
         s.by_id("renderer_gl.sprite_hide", scene.sprite);
     },
     yellow_at_250},
    {"a sprite moved",
     [](renderer_session& s, const test_scene& scene, const animated_sprite&) {
         uint32_t id = scene.sprite;
         // In window space, 0.5 across an 800 pixel window is column 600 and 0 is the middle row,
         // well away from the pixel checked at (250, 250).
         float x = 0.5f, y = 0.0f;
         s.call("renderer_gl.sprite_set_position", {&id, &x, &y});
     },
     yellow_at_250},
    {"a sprite tinted",
     [](renderer_session& s, const test_scene& scene, const animated_sprite&) {
         // Black with full alpha: the tint takes the sprite's blue to 0 but leaves it opaque, so
         // the pixel reads black and not the yellow beneath.
         uint32_t id = scene.sprite, black = 0x000000FFu;
         s.call("renderer_gl.sprite_set_tint", {&id, &black});
     },
     [](const std::vector<rgba>& f) { return is(pixel_at(f, 250, 250), 0, 0, 0); }},
    {"a text's string set",
     [](renderer_session& s, const test_scene& scene, const animated_sprite&) {
         uint32_t id = scene.play_text;
         char empty[] = "";
         s.call("renderer_gl.text_set_string_utf8", {&id, empty});
     },
     [](const std::vector<rgba>& f) { return play_ink(f) == 0; }},
    {"a text hidden",
     [](renderer_session& s, const test_scene& scene, const animated_sprite&) {
         s.by_id("renderer_gl.text_hide", scene.play_text);
     },
     [](const std::vector<rgba>& f) { return play_ink(f) == 0; }},
    {"a text's colour set",
     [](renderer_session& s, const test_scene& scene, const animated_sprite&) {
         uint32_t id = scene.title_text, red = 0xFF0000FFu;
         s.call("renderer_gl.text_set_colour", {&id, &red});
     },
     [](const std::vector<rgba>& f) { return red_title_ink(f) > 30; }},
    {"the animation clock stepped",
     [](renderer_session& s, const test_scene&, const animated_sprite&) {
         // 0.1 s times 10 frames per second is one step, from frame 0 to frame 1. The clock is
         // paused, so this call alone moves it.
         float step = 0.1f; // one frame at the default 10 frames per second
         s.call("renderer_gl.sprite_clock_advance", {&step});
     },
     [](const std::vector<rgba>& f) { return is(pixel_at(f, animated_sprite::k_x, animated_sprite::k_y), 0, 255, 0); }},
    {"a sprite's frame set",
     [](renderer_session& s, const test_scene&, const animated_sprite& a) {
         uint32_t id = a.id;
         uint16_t frame = 1;
         s.call("renderer_gl.sprite_set_frame", {&id, &frame});
     },
     [](const std::vector<rgba>& f) { return is(pixel_at(f, animated_sprite::k_x, animated_sprite::k_y), 0, 255, 0); }},
};

TEST(GlIdle, EachKindOfChangeShowsOnTheNextFrame)
{
    for (const change_case& c : k_changes) {
        SCOPED_TRACE(c.what);
        renderer_session session;
        ASSERT_TRUE(session.load());
        const test_scene scene = build_test_scene(session);
        const animated_sprite animated = add_animated_sprite(session);
        ASSERT_TRUE(come_to_rest(session));
        const std::vector<rgba> rested = session.frame();
        // Without this, a check that already holds at rest would pass whether or not the change
        // had any effect.
        ASSERT_FALSE(c.shows(rested)) << "shows before the change";
        const uint32_t drawn = frames_drawn(session);

        c.change(session, scene, animated);
        const std::vector<rgba> next = session.frame();
        // Exactly one more: the change must be drawn by the very next render, and that render must
        // count once.
        EXPECT_EQ(frames_drawn(session), drawn + 1);
        EXPECT_TRUE(c.shows(next));
        EXPECT_TRUE(come_to_rest(session)) << "the change keeps frames drawn";
    }
}

// A menu switching screens (through its services, as a click or a key
// would) shows the other screen on the next frame.
TEST(GlIdle, AMenuScreenSwitchShowsOnTheNextFrame)
{
    session_options options;
    options.plugins = {"render_module", "input_module", "menu_module"};
    renderer_session session(options);
    ASSERT_TRUE(session.load());
    char menu_file[] = "cfg/menu.yml";
    ASSERT_NE(session.call("menu.load", {menu_file}), 0u);
    ASSERT_TRUE(come_to_rest(session));
    const std::vector<rgba> title = session.frame();
    const uint32_t drawn = frames_drawn(session);

    char menu_name[] = "main", screen[] = "options";
    session.call("menu.set_active_screen", {menu_name, screen});
    const std::vector<rgba> options_screen = session.frame();
    EXPECT_EQ(frames_drawn(session), drawn + 1);
    size_t changed = 0;
    for (size_t i = 0; i < title.size(); ++i) {
        // Adds 1 for a pixel whose red, green or blue differs; alpha is ignored. The threshold of
        // 1000 asks for far more than a few stray pixels.
        changed += title[i].r != options_screen[i].r || title[i].g != options_screen[i].g ||
                           title[i].b != options_screen[i].b
                       ? 1
                       : 0;
    }
    EXPECT_GT(changed, 1000u) << "the options screen looks like the title screen";
    EXPECT_TRUE(come_to_rest(session));
}

// A switch to fullscreen and back draws the window at each new size.
TEST(GlIdle, FullscreenSwitchesDrawTheWindowAgain)
{
    renderer_session session;
    ASSERT_TRUE(session.load());
    build_test_scene(session);
    ASSERT_TRUE(come_to_rest(session));
    for (uint32_t width : {1024u, 800u}) { // Xvfb's screen, then the window again
        SCOPED_TRACE(width);
        const uint32_t drawn = frames_drawn(session);
        session.call("renderer_gl.window_toggle_fullscreen");
        // The resize arrives from the X server some frames after the request, so frames are
        // rendered until the width matches. Their number varies, which is why the count below has
        // only a lower limit.
        ASSERT_TRUE(session.frames_until([&] { return session.call("renderer_gl.window_width") == width; }));
        session.render();
        EXPECT_GE(frames_drawn(session), drawn + 2);
        EXPECT_TRUE(come_to_rest(session));
        uint32_t w = 0, h = 0;
        const std::vector<rgba> shown = session.sized_frame(&w, &h);
        ASSERT_EQ(w, width);
        // The frame box's left edge, stretched with the window: near column 20 of 800.
        bool edge = false;
        // Integer arithmetic gives column 25 at width 1024, so 22 to 28 are searched, and column
        // 20 at width 800, so 17 to 23. The margin allows for rounding when the edge is stretched.
        for (uint32_t x = 20 * w / 800 - 3; x <= 20 * w / 800 + 3; ++x) {
            edge = edge || is_white(shown[static_cast<size_t>(h / 2) * w + x]);
        }
        EXPECT_TRUE(edge) << "no frame box at the left";
    }
}

// Uncovered without a compositor that kept its contents, the window gets
// an Expose: the next frame presents the picture again.
TEST(GlIdle, AnExposedWindowIsDrawnAgain)
{
    renderer_session session;
    ASSERT_TRUE(session.load());
    build_test_scene(session);
    ASSERT_TRUE(come_to_rest(session));
    const uint32_t drawn = frames_drawn(session);
    const unsigned long window = x11_find_window("Tarrow").id;
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(tarrow_test::x11_expose(window));
    // The Expose event arrives asynchronously, so the test renders until the counter rises instead
    // of expecting it on the first frame.
    ASSERT_TRUE(session.frames_until([&] { return frames_drawn(session) > drawn; }));
    const std::vector<rgba> shown = x11_window_pixels(window, 800, 600);
    ASSERT_EQ(shown.size(), 800u * 600u);
    EXPECT_TRUE(is_white(pixel_at(shown, 20, 300)));
    EXPECT_TRUE(is(pixel_at(shown, 250, 250), 0, 0, 255));
}

// A screenshot taken at rest is the frame on screen.
TEST(GlIdle, AScreenshotAtRestIsTheFrameShown)
{
    renderer_session session;
    ASSERT_TRUE(session.load());
    build_test_scene(session);
    ASSERT_TRUE(come_to_rest(session));
    // These three renders draw nothing, so the screenshot that follows has to come from the frame
    // drawn before them.
    const std::vector<rgba> rested = session.frame(3);
    ASSERT_EQ(session.call("renderer_gl.screenshot"), 1u);
    int w = 0, h = 0, channels = 0;
    // Asking for 4 channels makes the decoder return RGBA whatever the file holds, which the cast
    // to rgba below relies on.
    stbi_uc* png = stbi_load("screenshots/screenshot-0001.png", &w, &h, &channels, 4);
    ASSERT_NE(png, nullptr);
    // Copied before the decoder's buffer is freed on the next line.
    std::vector<rgba> shot(reinterpret_cast<rgba*>(png), reinterpret_cast<rgba*>(png) + w * h);
    stbi_image_free(png);
    ASSERT_EQ(shot.size(), rested.size());
    int differences = 0;
    for (size_t i = 0; i < shot.size(); ++i) {
        // The frame read back starts at the bottom row: i = 0, the file's top left pixel, maps to
        // row 599, index 479200, and i = 800 to row 598.
        const rgba p = rested[(599 - i / 800) * 800 + i % 800]; // the file's rows run top down
        differences += shot[i].r != p.r || shot[i].g != p.g || shot[i].b != p.b ? 1 : 0;
    }
    EXPECT_EQ(differences, 0);
}

TEST(GlIdle, SkippingSwitchedOffDrawsEveryFrame)
{
    session_options options;
    options.settings = {{"renderer.skip_unchanged", "false"}};
    renderer_session session(options);
    ASSERT_TRUE(session.load());
    build_test_scene(session);
    session.frame(3);
    const uint32_t drawn = frames_drawn(session);
    // The same 20 renders of an unchanged scene that add nothing to the counter by default must
    // add exactly 20 here.
    session.frame(20);
    EXPECT_EQ(frames_drawn(session), drawn + 20);
}

}
