// render_module's whole frame: text over sprites over shapes in the test
// scene, edges of fills multisampled, and the frame read back being the one the
// window shows (and the one the screenshot helper saves).
#include <gtest/gtest.h>

#include <stdio.h>

#include <functional>
#include <string>
#include <vector>

#include "stb_image_decoder.h" /* to read the saved screenshot back */

#include "frame_checks.h"
#include "gl_harness.h"
#include "screenshot.h"
#include "test_scene.h"
#include "text_scene.h"
#include "x11_helper.h"

namespace {

using tarrow_test::build_test_scene;
using tarrow_test::edge_y;
using tarrow_test::find_extent;
using tarrow_test::is;
using tarrow_test::is_clear;
using tarrow_test::is_ink;
using tarrow_test::is_white;
using tarrow_test::k_play_top;
using tarrow_test::k_play_x;
using tarrow_test::k_quit_rect;
using tarrow_test::k_title_rect;
using tarrow_test::pixel_at;
using tarrow_test::pixel_is;
using tarrow_test::pixel_rect;
using tarrow_test::pixel_x;
using tarrow_test::pixel_y;
using tarrow_test::renderer_session;
using tarrow_test::rgba;
using tarrow_test::screenshot_save_png;
using tarrow_test::test_scene;
using tarrow_test::x11_find_window;
using tarrow_test::x11_window_pixels;

TEST(GlFrame, TextOverSpritesOverShapes)
{
    renderer_session session;
    ASSERT_TRUE(session.load());
    const test_scene scene = build_test_scene(session);
    std::vector<rgba> frame = session.frame();

    // The hidden box's edges lie under the sprite.
    EXPECT_TRUE(is(pixel_at(frame, 250, 250), 0, 0, 255));
    EXPECT_TRUE(is(pixel_at(frame, 549, 250), 255, 255, 255));
    EXPECT_TRUE(is(pixel_at(frame, 450, 399), 0, 255, 0));
    // Outside the sprite the frame box shows and the rest is clear.
    EXPECT_TRUE(pixel_is(frame, 20, 300, is_white, "white"));
    EXPECT_TRUE(pixel_is(frame, 100, 300, is_clear, "the clear colour"));
    EXPECT_TRUE(pixel_is(frame, 5, 5, is_clear, "the clear colour"));
    // "Play" is white over the red quarter: green appears only where text is.
    auto over_red = [](rgba p) { return p.r >= 250 && p.g > 150 && p.b > 150; };
    const pixel_rect play = {k_play_x - 1, k_play_top - 40, 399, k_play_top + 1};
    const int ink = find_extent(frame, play, over_red).count;
    EXPECT_GT(ink, 50);
    // The captions are inside their buttons.
    EXPECT_GT(find_extent(frame, k_title_rect, is_ink).count, 50);
    EXPECT_GT(find_extent(frame, k_quit_rect, is_ink).count, 30);

    session.by_id("renderer_gl.text_hide", scene.play_text);
    session.by_id("renderer_gl.shapes_2d_hide", scene.frame_box);
    frame = session.frame();
    EXPECT_EQ(find_extent(frame, play, over_red).count, 0);
    EXPECT_TRUE(pixel_is(frame, 20, 300, is_clear, "the clear colour (frame hidden)"));
    EXPECT_GT(find_extent(frame, k_title_rect, is_ink).count, 50);

    session.by_id("renderer_gl.text_show", scene.play_text);
    session.by_id("renderer_gl.shapes_2d_show", scene.frame_box);
    frame = session.frame();
    EXPECT_EQ(find_extent(frame, play, over_red).count, ink);
    EXPECT_TRUE(pixel_is(frame, 20, 300, is_white, "white (shown again)"));
}

// Frames are drawn with 4 samples: a filled box whose edge runs through the
// centres of a pixel row covers half the samples of that row, where a
// single-sampled frame would fill the row or leave it clear. (A line along
// the border between two rows is placed on the row above it and covers that
// one whole: GlShapes.LinesCoverOnePixelRowOrColumnAtFullIntensity.) The
// setting "renderer.samples" gives 2 or 8 (where the driver has fewer, as
// many as it has), or 1: no multisampling.
TEST(GlFrame, EdgesBetweenPixelsAreMultisampled)
{
    const struct {
        const char* samples; // null: the default
        bool half;
    } cases[] = {{nullptr, true}, {"1", false}, {"2", true}, {"8", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.samples != nullptr ? c.samples : "the default");
        tarrow_test::session_options options;
        if (c.samples != nullptr) {
            options.settings = {{"renderer.samples", c.samples}};
        }
        renderer_session session(options);
        ASSERT_TRUE(session.load());
        // Columns 100..699, rows 200 to the centre of row 300.
        float x = 0.0f, y = (pixel_y(300) + edge_y(200)) * 0.5f, w = 1.5f, h = pixel_y(300) - edge_y(200);
        uint32_t white = 0xFFFFFFFFu;
        session.call("renderer_gl.shapes_2d_begin");
        session.call("renderer_gl.fill_box_2d", {&x, &y, &w, &h, &white});
        ASSERT_EQ(session.call("renderer_gl.shapes_2d_end"), 1u);
        const std::vector<rgba> frame = session.frame();

        auto half_white = [](rgba p) { return p.r >= 96 && p.r <= 160 && p.g == p.r; };
        auto whole = [](rgba p) { return is_white(p) || is_clear(p); };
        for (int x : {150, 400, 650}) {
            EXPECT_TRUE(pixel_is(frame, x, 299, is_white, "white"));
            if (c.half) {
                EXPECT_TRUE(pixel_is(frame, x, 300, half_white, "half white"));
            } else {
                EXPECT_TRUE(pixel_is(frame, x, 300, whole, "white or the clear colour"));
            }
            EXPECT_TRUE(pixel_is(frame, x, 301, is_clear, "the clear colour"));
        }
    }
}

TEST(GlFrame, ScreenshotHelperSavesTheFrame)
{
    renderer_session session;
    ASSERT_TRUE(session.load());
    build_test_scene(session);
    const std::vector<rgba> frame = session.frame();
    ASSERT_TRUE(screenshot_save_png("scene.png", 800, 600));
    int w = 0;
    int h = 0;
    int channels = 0;
    stbi_uc* png = stbi_load("scene.png", &w, &h, &channels, 4);
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
    int differences = 0;
    for (int y = 0; y < 600; ++y) {
        for (int x = 0; x < 800; ++x) {
            const rgba p = pixel_at(frame, x, y);
            const stbi_uc* q = png + ((599 - y) * 800 + x) * 4; // PNG rows run top down
            differences += (q[0] != p.r || q[1] != p.g || q[2] != p.b || q[3] != 255) ? 1 : 0;
        }
    }
    stbi_image_free(png);
    EXPECT_EQ(differences, 0);

    // The frame read back is the one the window shows. The two resolve the
    // 4 samples of anti-aliased edges differently, so only pixels inside
    // evenly coloured areas must agree exactly.
    const std::vector<rgba> shown = x11_window_pixels(x11_find_window("Tarrow").id, 800, 600);
    ASSERT_EQ(shown.size(), frame.size());
    auto same = [](rgba a, rgba b) { return a.r == b.r && a.g == b.g && a.b == b.b; };
    int compared = 0;
    int mismatches = 0;
    for (int y = 1; y < 599; ++y) {
        for (int x = 1; x < 799; ++x) {
            const rgba p = pixel_at(frame, x, y);
            bool even = true;
            for (int dy = -1; dy <= 1 && even; ++dy) {
                for (int dx = -1; dx <= 1 && even; ++dx) {
                    even = same(pixel_at(frame, x + dx, y + dy), p);
                }
            }
            if (even) {
                ++compared;
                mismatches += same(pixel_at(shown, x, y), p) ? 0 : 1;
            }
        }
    }
    EXPECT_GT(compared, 300000);
    EXPECT_EQ(mismatches, 0);
}

}

// Only the cells of the window a frame draws on are resolved from its
// samples; the rest is cleared. Each scene's frame is the same to the byte
// as with the whole window resolved (renderer.resolve_drawn: false), and
// sparse scenes resolve a part of the window. A vertex shader that is not
// the one the game ships may put its geometry anywhere: with one (here the
// lines' shader with a comment added) the whole window is resolved.
TEST(GlFrame, OnlyTheCellsAFrameDrawsOnAreResolvedAndThePictureIsTheSame)
{
    const uint32_t window_pixels = 800 * 600;
    // A menu's worth: outlines, centred captions, a turned and a moved
    // sprite, a rounded fill and a text moved after its first frame.
    const auto menu = [](renderer_session& session) {
        for (int i = 0; i < 4; ++i) {
            const pixel_rect r = {300, 100 + 120 * i, 499, 169 + 120 * i};
            tarrow_test::pixel_box(session, r);
        }
        uint32_t group = session.text_group(tarrow_test::k_font_path, 9);
        session.load_character_set(group, nullptr);
        uint32_t text = session.text(group, true, 0.0f, 0.5f, L"Start");
        session.text(group, false, -0.9f, -0.8f, L"Größe – Настройки");
        uint32_t sprite = session.sprite_from_memory(tarrow_test::quarters_image(), tarrow_test::k_quarters_size,
                                                     tarrow_test::k_quarters_size);
        float size[2] = {0.2f, 0.25f};
        float place[2] = {0.6f, -0.4f};
        float turn = 30.0f;
        session.call("renderer_gl.sprite_set_size", {&sprite, &size[0], &size[1]});
        session.call("renderer_gl.sprite_set_position", {&sprite, &place[0], &place[1]});
        session.call("renderer_gl.sprite_set_rotation", {&sprite, &turn});
        session.call("renderer_gl.shapes_2d_begin");
        float panel[5] = {-0.6f, 0.6f, 0.3f, 0.2f, 12.0f};
        uint32_t colour = 0x4080F0A0u;
        session.call("renderer_gl.fill_rounded_box_2d", {&panel[0], &panel[1], &panel[2], &panel[3], &panel[4], &colour});
        session.call("renderer_gl.shapes_2d_end");
        session.frame();
        float moved[2] = {0.1f, 0.3f};
        session.call("renderer_gl.text_set_position", {&text, &moved[0], &moved[1]});
    };
    // A text drawn, moved away, and a translucent fill over where it was:
    // the fill's frames resolve the cells the text left, and nothing of the
    // text shows there.
    const auto moved_away = [](renderer_session& session) {
        uint32_t group = session.text_group(tarrow_test::k_font_path, 9);
        session.load_character_set(group, nullptr);
        uint32_t text = session.text(group, true, -0.5f, 0.2f, L"Moved away");
        session.frame();
        float away[2] = {0.4f, -0.6f};
        session.call("renderer_gl.text_set_position", {&text, &away[0], &away[1]});
        session.frame();
        session.call("renderer_gl.shapes_2d_begin");
        float fill[4] = {-0.5f, 0.2f, 0.6f, 0.3f};
        uint32_t colour = 0x40C08080u;
        session.call("renderer_gl.fill_box_2d", {&fill[0], &fill[1], &fill[2], &fill[3], &colour});
        session.call("renderer_gl.shapes_2d_end");
    };
    struct Case {
        const char* what;
        std::function<void(renderer_session&)> build;
        bool part; // resolved in part
    };
    const Case cases[] = {
        {"the menu", menu, true},
        {"a text moved away", moved_away, true},
        {"the test scene", [](renderer_session& s) { build_test_scene(s); }, true},
        {"the text scene", [](renderer_session& s) { tarrow_test::build_text_scene(s); }, true},
        {"the shapes scene", [](renderer_session& s) { tarrow_test::build_shapes_scene(s); }, false},
        {"nothing drawn", [](renderer_session&) {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<rgba> frames[2];
        uint32_t resolved[2] = {0, 0};
        for (int whole = 0; whole < 2; ++whole) {
            tarrow_test::session_options options;
            options.join_image = false;
            options.settings = {{"renderer.resolve_drawn", whole != 0 ? "false" : "true"}};
            renderer_session session(options);
            ASSERT_TRUE(session.load());
            c.build(session);
            frames[whole] = session.frame(2);
            resolved[whole] = session.call("renderer_gl.pixels_resolved");
        }
        EXPECT_TRUE(frames[0] == frames[1]);
        EXPECT_EQ(resolved[1], window_pixels);
        if (c.part) {
            EXPECT_LT(resolved[0], window_pixels / 2);
        } else {
            EXPECT_EQ(resolved[0], window_pixels);
        }
    }

    // The lines' shader as a mod might ship it.
    renderer_session session;
    const std::string shader = session.directory() + "/fx/line_2d.vsh";
    FILE* file = std::fopen(shader.c_str(), "ab");
    ASSERT_NE(file, nullptr);
    std::fputs("// a mod's\n", file);
    std::fclose(file);
    ASSERT_TRUE(session.load());
    tarrow_test::pixel_box(session, {300, 100, 499, 169});
    session.frame(2);
    EXPECT_EQ(session.call("renderer_gl.pixels_resolved"), window_pixels);
}
