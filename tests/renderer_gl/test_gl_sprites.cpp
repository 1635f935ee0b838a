// render_module's sprites on real frames: the quarters of an image where
// they belong, proportions kept, and later sprites drawn over earlier ones.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "frame_checks.h"
#include "gl_harness.h"
#include "test_scene.h"

namespace {

using tarrow_test::is;
using tarrow_test::is_clear;
using tarrow_test::k_quarters_size;
using tarrow_test::pixel_at;
using tarrow_test::pixel_is;
using tarrow_test::quarters_image;
using tarrow_test::renderer_session;
using tarrow_test::rgba;

TEST(GlSprites, ImageQuartersLandInPlace)
{
    renderer_session session;
    ASSERT_TRUE(session.load());
    const uint32_t id = session.sprite_from_memory(quarters_image(), k_quarters_size, k_quarters_size);
    EXPECT_EQ(id, 2u); // menu/join/join.png took the first id
    const std::vector<rgba> frame = session.frame();
    struct { int x, y; uint8_t r, g, b; } cases[] = {
        {300, 400, 255, 0, 0},   {260, 400, 255, 0, 0},     {500, 400, 0, 255, 0},
        {300, 200, 0, 0, 255},   {500, 200, 255, 255, 255}, {540, 190, 255, 255, 255},
        // The borders keep their own colour: filtering does not wrap round.
        {200, 449, 255, 0, 0},   {599, 449, 0, 255, 0},     {200, 150, 0, 0, 255},
        {599, 150, 255, 255, 255},
    };
    for (const auto& c : cases) {
        const rgba p = pixel_at(frame, c.x, c.y);
        EXPECT_TRUE(is(p, c.r, c.g, c.b)) << c.x << ", " << c.y << ": " << int(p.r) << " " << int(p.g) << " "
                                          << int(p.b);
    }
    for (const auto& c : {std::pair{195, 300}, {604, 300}, {400, 145}, {400, 454}}) {
        EXPECT_TRUE(pixel_is(frame, c.first, c.second, is_clear, "the clear colour"));
    }

    session.by_id("renderer_gl.sprite_destroy", id);
    session.by_id("renderer_gl.sprite_destroy", id);
    EXPECT_TRUE(pixel_is(session.frame(), 300, 400, is_clear, "the clear colour (destroyed)"));
}

TEST(GlSprites, WideImageKeepsItsProportionAndLaterSpritesCover)
{
    renderer_session session;
    ASSERT_TRUE(session.load());
    session.sprite_from_memory(std::vector<rgba>(4 * 2, rgba{0, 255, 0, 255}), 4, 2); // 1.0 x 0.5
    session.sprite_from_memory(std::vector<rgba>(1 * 4, rgba{255, 0, 0, 255}), 1, 4); // 0.25 x 1.0, on top
    const std::vector<rgba> frame = session.frame();
    EXPECT_TRUE(is(pixel_at(frame, 400, 300), 255, 0, 0));  // the later sprite
    EXPECT_TRUE(is(pixel_at(frame, 300, 300), 0, 255, 0));  // the wide one beside it
    EXPECT_TRUE(is(pixel_at(frame, 300, 370), 0, 255, 0));  // 0.5 high: rows 225..374
    EXPECT_TRUE(is_clear(pixel_at(frame, 300, 380)));
    EXPECT_TRUE(is(pixel_at(frame, 400, 440), 255, 0, 0));  // the tall one reaches 150..449
}

}
