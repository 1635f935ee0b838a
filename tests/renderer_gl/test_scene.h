// The renderer test scene: a frame, a sprite with a box hidden beneath it,
// two buttons with centred captions and a caption over the sprite. The GL
// tests check it pixel by pixel; renderer_test_scene saves it as a picture.
#ifndef TESTS_RENDERER_GL_TEST_SCENE_H
#define TESTS_RENDERER_GL_TEST_SCENE_H

#include <stdint.h>

#include "gl_harness.h"

namespace tarrow_test {

// Pixel rectangles, columns x0..x1 and rows y0..y1 counted from the bottom.
struct pixel_rect {
    int x0, y0, x1, y1;
};

inline constexpr pixel_rect k_frame_rect = {20, 20, 779, 579};
inline constexpr pixel_rect k_sprite_rect = {200, 150, 599, 449}; // a square image at (0, 0), size 1 x 1
inline constexpr pixel_rect k_hidden_rect = {250, 200, 549, 399}; // yellow, under the sprite
inline constexpr pixel_rect k_title_rect = {260, 480, 539, 549};
inline constexpr pixel_rect k_quit_rect = {300, 50, 499, 119};
inline constexpr int k_play_x = 260;   // "Play" starts here, over the sprite's red quarter
inline constexpr int k_play_top = 400; // the top of its line

struct test_scene {
    uint32_t frame_box, hidden_box, title_box, quit_box;
    uint32_t sprite;
    uint32_t group;
    uint32_t title_text, play_text, quit_text;
};

// The sprite's image: k_quarters_size pixels square, red top left, green
// top right, blue bottom left, white bottom right (rows from the top).
inline constexpr int k_quarters_size = 32;
std::vector<rgba> quarters_image();
// A box outline through the centres of the rectangle's edge pixels.
uint32_t pixel_box(renderer_session& session, const pixel_rect& r, uint32_t colour = 0xFFFFFFFFu);
// Builds the scene in a started renderer.
test_scene build_test_scene(renderer_session& session);

// The shapes scene (docs/images/shapes.png): a translucent rounded panel,
// a row of opaque swatches with crisp outlines, three half-transparent
// discs mixing where they overlap, a grid of 1-pixel lines on pixel
// borders and a caption. Its parts, for the tests:
inline constexpr pixel_rect k_swatch_rects[] = {
    {80, 380, 179, 459}, {200, 380, 299, 459}, {320, 380, 419, 459}, {440, 380, 539, 459}};
inline constexpr uint32_t k_swatch_colours[] = {0xE04040FFu, 0xF0C040FFu, 0x40C070FFu, 0x4080F0FFu};
inline constexpr int k_disc_radius = 60;        // pixels
inline constexpr int k_disc_centres[][2] = {{220, 230}, {290, 230}, {255, 170}}; // red, green, blue
inline constexpr pixel_rect k_grid_rect = {560, 120, 740, 300}; // lines every 20 pixels, on borders
void build_shapes_scene(renderer_session& session);

} // namespace tarrow_test

#endif
