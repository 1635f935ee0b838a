// Renders the renderer test scene (or, with --shapes, the shapes scene, with
// --sprites a scene of what sprites can do, with --text the text scene) and
// saves one frame as a PNG picture.
// Usage (needs a display, e.g. under scripts/with-xvfb):
//   renderer_test_scene [--shapes | --sprites | --text] OUTPUT.png
#include <math.h>
#include <stdio.h>

#include <filesystem>
#include <string>
#include <vector>

#include "screenshot.h"
#include "test_scene.h"
#include "text_scene.h"

using tarrow_test::renderer_session;
using tarrow_test::rgba;

namespace {

template <typename... T> uint32_t sprite_call(renderer_session& session, const char* name, uint32_t id, T... values)
{
    return session.call(name, {&id, &values...});
}

// A sheet of four 16-pixel frames in a row: a disc whose colour and size
// change from frame to frame.
std::vector<rgba> disc_sheet()
{
    const rgba colours[4] = {{255, 90, 40, 255}, {60, 220, 90, 255}, {70, 120, 255, 255}, {240, 220, 60, 255}};
    std::vector<rgba> pixels;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 64; ++x) {
            const int frame = x / 16;
            const float r = hypotf(static_cast<float>(x % 16) - 7.5f, static_cast<float>(y) - 7.5f);
            const bool inside = r < 4.0f + 1.2f * static_cast<float>(frame);
            pixels.push_back(inside ? colours[frame] : rgba{0, 0, 0, 0});
        }
    }
    return pixels;
}

// Sprites moved, sized, turned, tinted, faded, ordered by z and cut from a
// sheet: a fan of turned, tinted clones of one bar, overlapping squares
// whose z order runs against their ids, and each frame of a sheet.
void build_sprite_scene(renderer_session& session)
{
    std::vector<rgba> bar;
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 64; ++x) {
            bar.push_back(rgba{255, 255, 255, static_cast<uint8_t>(80 + x * 175 / 63)});
        }
    }
    const uint32_t first = session.sprite_from_memory(bar, 64, 8);
    for (int i = 0; i < 12; ++i) {
        const uint32_t id = i == 0 ? first : sprite_call(session, "renderer_gl.sprite_clone", first);
        const float turn = static_cast<float>(i) * 30.0f;
        const float radians = turn * 3.14159265f / 180.0f;
        sprite_call(session, "renderer_gl.sprite_set_size", id, 0.5f, 0.0625f);
        // The bar's centre 0.25 out along its own direction, square on screen.
        sprite_call(session, "renderer_gl.sprite_set_position", id, -0.45f + 0.25f * cosf(radians),
                    0.25f + 0.25f * sinf(radians) * 800.0f / 600.0f);
        sprite_call(session, "renderer_gl.sprite_set_rotation", id, turn);
        const uint32_t tints[3] = {0xFF5040FFu, 0x40E070FFu, 0x5080FFFFu};
        sprite_call(session, "renderer_gl.sprite_set_tint", id, tints[i % 3]);
    }
    const std::vector<rgba> white(4, rgba{255, 255, 255, 255});
    const uint32_t tints[3] = {0xFF4030FFu, 0x30D060FFu, 0x4070FFFFu};
    for (int i = 0; i < 3; ++i) {
        const uint32_t id = session.sprite_from_memory(white, 2, 2);
        sprite_call(session, "renderer_gl.sprite_set_size", id, 0.3f, 0.4f);
        sprite_call(session, "renderer_gl.sprite_set_position", id, 0.3f + 0.15f * static_cast<float>(i),
                    0.35f - 0.12f * static_cast<float>(i));
        sprite_call(session, "renderer_gl.sprite_set_tint", id, tints[i]);
        sprite_call(session, "renderer_gl.sprite_set_alpha", id, 0.8f);
        sprite_call(session, "renderer_gl.sprite_set_z", id, 3 - i); // the first made on top
    }
    const std::vector<rgba> sheet = disc_sheet();
    uint16_t w = 64, h = 16, columns = 4, rows = 1, frames = 4;
    const uint32_t discs = session.call("renderer_gl.sprite_create_from_memory",
                                        {const_cast<rgba*>(sheet.data()), &w, &h, &columns, &rows, &frames});
    for (uint16_t f = 0; f < 4; ++f) {
        const uint32_t id = f == 0 ? discs : sprite_call(session, "renderer_gl.sprite_clone", discs);
        sprite_call(session, "renderer_gl.sprite_set_size", id, 0.24f, 0.32f);
        sprite_call(session, "renderer_gl.sprite_set_position", id, -0.6f + 0.4f * static_cast<float>(f), -0.6f);
        sprite_call(session, "renderer_gl.sprite_set_frame", id, f);
    }
}

}

int main(int argc, char** argv)
{
    const std::string scene = argc == 3 ? argv[1] : "";
    if (argc != 2 && scene != "--shapes" && scene != "--sprites" && scene != "--text") {
        fprintf(stderr, "usage: renderer_test_scene [--shapes | --sprites | --text] OUTPUT.png\n");
        return 2;
    }
    // The session changes directory.
    const std::string output = std::filesystem::absolute(argv[argc - 1]).string();
    renderer_session session;
    if (!session.load()) {
        fprintf(stderr, "renderer_test_scene: render_module did not start\n");
        return 1;
    }
    if (scene == "--shapes") {
        tarrow_test::build_shapes_scene(session);
    } else if (scene == "--text") {
        tarrow_test::build_text_scene(session);
    } else if (scene == "--sprites") {
        build_sprite_scene(session);
    } else {
        tarrow_test::build_test_scene(session);
    }
    const std::vector<rgba> frame = session.frame(2);
    if (!tarrow_test::screenshot_write_png(output.c_str(), frame, 800, 600)) {
        fprintf(stderr, "renderer_test_scene: cannot write %s\n", output.c_str());
        return 1;
    }
    return 0;
}
