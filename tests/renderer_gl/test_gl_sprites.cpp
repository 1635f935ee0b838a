// render_module's sprites on real frames: the quarters of an image where
// they belong, proportions kept, and later sprites drawn over earlier ones;
// sprites moved, sized, turned, tinted, faded, ordered by z, hidden, and
// animated over a sheet by an animation clock the tests step; a thousand
// sprites of one image drawn by one GL call in their order, and sprites of
// one file sharing its image.
#include <GL/glew.h> /* the sprite pass's draw entry point, counted */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <fstream>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "frame_checks.h"
#include "gl_harness.h"
#include "service_table.h" /* the sprite services, by name */
#include "tarrow/dynamic_call.h"
#include "tarrow/ordered_vector.h"
#include "test_scene.h"

namespace {

using tarrow_test::edge_x;
using tarrow_test::edge_y;
using tarrow_test::is;
using tarrow_test::is_clear;
using tarrow_test::k_quarters_size;
using tarrow_test::pixel_at;
using tarrow_test::pixel_is;
using tarrow_test::quarters_image;
using tarrow_test::renderer_session;
using tarrow_test::rgba;
using tarrow_test::session_options;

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


// Calls a sprite service with the sprite id and values (each by address).
template <typename... T> uint32_t sprite_call(renderer_session& session, const char* name, uint32_t id, T... values)
{
    return session.call(name, {&id, &values...});
}

// A sprite of a w by h image of one colour, sized w_px by h_px pixels.
uint32_t solid_sprite(renderer_session& session, rgba colour, float w_px, float h_px)
{
    const uint32_t id = session.sprite_from_memory(std::vector<rgba>(4, colour), 2, 2);
    sprite_call(session, "renderer_gl.sprite_set_size", id, w_px / 400.0f, h_px / 300.0f);
    return id;
}

// Whether p is r, g, b within tolerance (blending and filtering round).
bool near(rgba p, int r, int g, int b, int tolerance = 2)
{
    return abs(p.r - r) <= tolerance && abs(p.g - g) <= tolerance && abs(p.b - b) <= tolerance;
}

const rgba k_red = {255, 0, 0, 255};
const rgba k_green = {0, 255, 0, 255};
const rgba k_white = {255, 255, 255, 255};

struct spot {
    int x, y;
};

// Whether every spot of the frame shows colour (alpha not compared).
void expect_colour(const std::vector<rgba>& frame, rgba colour, std::initializer_list<spot> spots)
{
    for (const spot& at : spots) {
        const rgba p = pixel_at(frame, at.x, at.y);
        EXPECT_TRUE(is(p, colour.r, colour.g, colour.b))
            << at.x << ", " << at.y << " is " << int(p.r) << " " << int(p.g) << " " << int(p.b);
    }
}

// Whether every spot shows the clear colour.
void expect_clear(const std::vector<rgba>& frame, std::initializer_list<spot> spots)
{
    for (const spot& at : spots) {
        EXPECT_TRUE(pixel_is(frame, at.x, at.y, is_clear, "the clear colour"));
    }
}

TEST(GlSprites, MovedSpriteAppearsAtItsNewPixels)
{
    renderer_session session;
    ASSERT_TRUE(session.load());
    const uint32_t id = solid_sprite(session, k_red, 100, 60);
    // Columns 350..449, rows 270..329.
    std::vector<rgba> frame = session.frame();
    expect_colour(frame, k_red, {{400, 300}, {350, 270}, {449, 329}});
    expect_clear(frame, {{349, 300}, {450, 300}, {400, 330}});

    sprite_call(session, "renderer_gl.sprite_set_position", id, edge_x(200), edge_y(450));
    frame = session.frame();
    expect_colour(frame, k_red, {{150, 420}, {249, 479}, {200, 450}});
    expect_clear(frame, {{400, 300}, {149, 450}, {250, 450}, {200, 419}, {200, 480}});
    // Scaled by half about its centre: 50 by 30 pixels.
    sprite_call(session, "renderer_gl.sprite_scale", id, 0.5f);
    frame = session.frame();
    expect_colour(frame, k_red, {{175, 435}, {224, 464}});
    expect_clear(frame, {{174, 450}, {200, 465}});
}

TEST(GlSprites, TurnedTintedAndFadedSprites)
{
    renderer_session session;
    ASSERT_TRUE(session.load());
    // A bar 200 pixels across and 30 up; a quarter turn stands it up on
    // screen, still 200 pixels long.
    const uint32_t bar = solid_sprite(session, k_green, 200, 30);
    std::vector<rgba> frame = session.frame();
    expect_colour(frame, k_green, {{480, 300}});
    expect_clear(frame, {{400, 360}});
    sprite_call(session, "renderer_gl.sprite_set_rotation", bar, 90.0f);
    frame = session.frame();
    expect_colour(frame, k_green, {{400, 395}, {400, 205}, {386, 300}});
    expect_clear(frame, {{480, 300}, {400, 402}, {380, 300}});
    // Turned 45 degrees counter-clockwise it runs up to the right along the
    // screen's diagonal.
    sprite_call(session, "renderer_gl.sprite_set_rotation", bar, 45.0f);
    frame = session.frame();
    expect_colour(frame, k_green, {{460, 360}, {340, 240}});
    expect_clear(frame, {{460, 240}, {460, 300}});
    session.by_id("renderer_gl.sprite_destroy", bar);

    // White times the tint is the tint; half alpha blends half the clear colour in.
    const uint32_t patch = solid_sprite(session, k_white, 100, 100);
    sprite_call(session, "renderer_gl.sprite_set_tint", patch, 0xFF8000FFu);
    EXPECT_TRUE(near(pixel_at(session.frame(), 400, 300), 255, 128, 0, 1));
    sprite_call(session, "renderer_gl.sprite_set_tint", patch, 0xFFFFFFFFu);
    sprite_call(session, "renderer_gl.sprite_set_alpha", patch, 0.5f);
    EXPECT_TRUE(near(pixel_at(session.frame(), 400, 300), 128, 128, 179));
    // The tint's own alpha multiplies in: a quarter of white over the blue.
    sprite_call(session, "renderer_gl.sprite_set_tint", patch, 0xFFFFFF80u);
    EXPECT_TRUE(near(pixel_at(session.frame(), 400, 300), 64, 64, 140));
    sprite_call(session, "renderer_gl.sprite_set_alpha", patch, 0.0f);
    EXPECT_TRUE(is_clear(pixel_at(session.frame(), 400, 300)));
}

TEST(GlSprites, ZOrderThenIdAndVisibility)
{
    renderer_session session;
    ASSERT_TRUE(session.load());
    const uint32_t red = solid_sprite(session, k_red, 100, 100);
    const uint32_t green = solid_sprite(session, k_green, 100, 100);
    struct step {
        const char* service;
        uint32_t id;
        int32_t z;
        uint8_t r, g; // the colour then on top
    };
    const step steps[] = {
        {nullptr, 0, 0, 0, 255},                              // equal z: the later id on top
        {"renderer_gl.sprite_set_z", red, 1, 255, 0},         // higher z on top
        {"renderer_gl.sprite_set_z", green, 1, 0, 255},       // equal again
        {"renderer_gl.sprite_set_z", green, -2000000000, 255, 0},
        {"renderer_gl.sprite_hide", red, 0, 0, 255},          // hidden: the one beneath shows
        {"renderer_gl.sprite_show", red, 0, 255, 0},
    };
    for (const step& s : steps) {
        if (s.service != nullptr) {
            if (s.z != 0) {
                sprite_call(session, s.service, s.id, s.z);
            } else {
                session.by_id(s.service, s.id);
            }
        }
        const rgba p = pixel_at(session.frame(), 400, 300);
        EXPECT_TRUE(is(p, s.r, s.g, 0)) << (s.service ? s.service : "created") << " " << s.z;
    }
    session.by_id("renderer_gl.sprite_hide", green);
    session.by_id("renderer_gl.sprite_hide", red);
    EXPECT_TRUE(is_clear(pixel_at(session.frame(), 400, 300)));
}

// A sheet of four 4 by 4 frames in a row: red, green, blue, white.
std::vector<rgba> four_frames()
{
    const rgba colours[4] = {k_red, k_green, {0, 0, 255, 255}, k_white};
    std::vector<rgba> pixels;
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 16; ++x) {
            pixels.push_back(colours[x / 4]);
        }
    }
    return pixels;
}

// A sprite of four_frames() as a sheet of 4 columns, 1 row, 4 frames; its id.
uint32_t four_frame_sprite(renderer_session& session)
{
    const std::vector<rgba> sheet = four_frames();
    uint16_t w = 16, h = 4, columns = 4, rows = 1, frames = 4;
    return session.call("renderer_gl.sprite_create_from_memory",
                        {const_cast<rgba*>(sheet.data()), &w, &h, &columns, &rows, &frames});
}

TEST(GlSprites, AnimatedSpriteShowsItsFramesByTheClock)
{
    renderer_session session;
    ASSERT_TRUE(session.load());
    const uint32_t id = four_frame_sprite(session);
    ASSERT_NE(id, 0u);
    char paused = 1;
    session.call("renderer_gl.sprite_clock_pause", {&paused});
    auto advance = [&](float seconds) { session.call("renderer_gl.sprite_clock_advance", {&seconds}); };
    // The frame's colour, the same to its edges (the sheet's next frames
    // do not bleed in) and only in the square of one frame.
    auto shown = [&] {
        const std::vector<rgba> frame = session.frame();
        EXPECT_TRUE(is_clear(pixel_at(frame, 400, 460))) << "one square frame, not the whole strip";
        const rgba middle = pixel_at(frame, 400, 300);
        for (const auto& edge : {std::pair{200, 300}, {599, 300}, {400, 150}, {400, 449}}) {
            EXPECT_EQ(pixel_at(frame, edge.first, edge.second), middle) << edge.first << ", " << edge.second;
        }
        return middle;
    };

    // Stopped at creation, on frame 0, however long the clock runs.
    EXPECT_TRUE(is(shown(), 255, 0, 0));
    advance(5.0f);
    EXPECT_TRUE(is(shown(), 255, 0, 0));
    sprite_call(session, "renderer_gl.sprite_set_fps", id, 10.0f);
    session.by_id("renderer_gl.sprite_loop", id);
    EXPECT_TRUE(is(shown(), 255, 0, 0));
    EXPECT_TRUE(is(shown(), 255, 0, 0)) << "frames drawn do not move the animation";
    advance(0.1f);
    EXPECT_TRUE(is(shown(), 0, 255, 0));
    advance(0.1f);
    EXPECT_TRUE(is(shown(), 0, 0, 255)) << "frame 2 after two tenths of a second";
    advance(0.15f);
    EXPECT_TRUE(is(shown(), 255, 255, 255));
    advance(0.1f);
    EXPECT_TRUE(is(shown(), 255, 0, 0)) << "round again";

    // Frames 1 to 2 once: green, blue, then blue held.
    sprite_call(session, "renderer_gl.sprite_set_loop_a_b", id, uint16_t{1}, uint16_t{2});
    session.by_id("renderer_gl.sprite_play", id);
    EXPECT_TRUE(is(shown(), 0, 255, 0));
    advance(0.1f);
    EXPECT_TRUE(is(shown(), 0, 0, 255));
    advance(10.0f);
    EXPECT_TRUE(is(shown(), 0, 0, 255));
    sprite_call(session, "renderer_gl.sprite_set_frame", id, uint16_t{3});
    advance(1.0f);
    EXPECT_TRUE(is(shown(), 255, 255, 255));
    // Frame numbers past the sheet show its last frame; NaN rates hold.
    sprite_call(session, "renderer_gl.sprite_set_frame", id, uint16_t{65535});
    EXPECT_TRUE(is(shown(), 255, 255, 255));
    sprite_call(session, "renderer_gl.sprite_set_fps", id, __builtin_nanf(""));
    session.by_id("renderer_gl.sprite_loop", id);
    advance(3.0f);
    EXPECT_TRUE(is(shown(), 0, 255, 0)); // the range's first frame, held at 0 frames per second
}

// Counts the sprite pass's draws of a frame and the sprites they draw.
PFNGLDRAWRANGEELEMENTSPROC g_real_draw_range = nullptr;
int g_draw_calls = 0;
long g_sprites_drawn = 0;
void GLAPIENTRY counting_draw_range(GLenum mode, GLuint start, GLuint end, GLsizei count, GLenum type,
                                    const void* indices)
{
    ++g_draw_calls;
    g_sprites_drawn += count / 6;
    g_real_draw_range(mode, start, end, count, type, indices);
}

// One frame with the sprite pass's draws counted.
std::vector<rgba> counted_frame(renderer_session& session)
{
    g_draw_calls = 0;
    g_sprites_drawn = 0;
    g_real_draw_range = __glewDrawRangeElements;
    __glewDrawRangeElements = counting_draw_range;
    std::vector<rgba> frame = session.frame();
    __glewDrawRangeElements = g_real_draw_range;
    return frame;
}

TEST(GlSprites, AThousandSpritesOfOneImageAreOneDrawCallInTheirOrder)
{
    session_options options;
    options.join_image = false; // its own image would be a second call
    renderer_session session(options);
    ASSERT_TRUE(session.load());
    // 40 columns of sprites 20 pixels wide, 16 apart: each overlaps the next
    // by 4 columns. Odd ones red, even ones green; rows 20 apart.
    const uint32_t first = solid_sprite(session, k_white, 20, 15);
    std::vector<uint32_t> ids = {first};
    for (int i = 1; i < 1000; ++i) {
        ids.push_back(sprite_call(session, "renderer_gl.sprite_clone", first));
        ASSERT_EQ(ids.back(), first + static_cast<uint32_t>(i));
    }
    auto centre = [](int i) { return std::pair{80 + 16 * (i % 40), 50 + 20 * (i / 40)}; };
    for (int i = 0; i < 1000; ++i) {
        sprite_call(session, "renderer_gl.sprite_set_position", ids[i], edge_x(centre(i).first),
                    edge_y(centre(i).second));
        sprite_call(session, "renderer_gl.sprite_set_tint", ids[i], i % 2 ? 0xFF0000FFu : 0x00FF00FFu);
    }
    const std::vector<rgba> frame = counted_frame(session);
    EXPECT_EQ(g_draw_calls, 1);
    EXPECT_EQ(g_sprites_drawn, 1000);
    for (int i : {0, 1, 2, 38, 41, 500, 997, 998}) {
        const auto [x, y] = centre(i);
        const bool red = i % 2 == 1;
        SCOPED_TRACE(i);
        EXPECT_TRUE(is(pixel_at(frame, x + 2, y), red ? 255 : 0, red ? 0 : 255, 0)) << "its own columns";
        if (i % 40 != 39) {
            EXPECT_TRUE(is(pixel_at(frame, x + 8, y), red ? 0 : 255, red ? 255 : 0, 0)) << "the next one over it";
        }
    }
    // Put into the opposite order by z, each overlap shows the earlier one.
    for (int i = 0; i < 1000; ++i) {
        sprite_call(session, "renderer_gl.sprite_set_z", ids[i], 1000 - i);
    }
    const std::vector<rgba> reversed = counted_frame(session);
    EXPECT_EQ(g_draw_calls, 1);
    EXPECT_EQ(g_sprites_drawn, 1000);
    const auto [x, y] = centre(500);
    EXPECT_TRUE(is(pixel_at(reversed, x + 8, y), 0, 255, 0)); // 500, green, over 501
    EXPECT_TRUE(is(pixel_at(reversed, x - 8, y), 255, 0, 0)); // and 499, red, over 500
}


// Sprites made from one file share its image: one texture, one draw for all
// of them, whatever the file is called. A file rewritten between sprites
// gives the next sprite its new picture; a file whose sprites have all gone
// is read afresh.
TEST(GlSprites, SpritesOfOneFileShareItsImageAndItsDraw)
{
    session_options options;
    options.join_image = false;
    renderer_session session(options);
    ASSERT_TRUE(session.load());
    ASSERT_TRUE(tarrow_test::write_png("red.png", std::vector<rgba>(4, k_red), 2, 2));
    ASSERT_TRUE(tarrow_test::run("cp red.png also_red.png"));
    ASSERT_TRUE(tarrow_test::write_png("green.png", std::vector<rgba>(4, k_green), 2, 2));
    // A sprite 40 pixels square at column x, row 300.
    auto place = [&](uint32_t id, int x) {
        ASSERT_NE(id, 0u);
        sprite_call(session, "renderer_gl.sprite_set_size", id, 40 / 400.0f, 40 / 300.0f);
        sprite_call(session, "renderer_gl.sprite_set_position", id, edge_x(x), edge_y(300));
    };
    const uint32_t first = session.sprite_from_file("red.png");
    place(first, 100);
    place(session.sprite_from_file("red.png"), 200);
    place(session.sprite_from_file("also_red.png"), 300);
    std::vector<rgba> frame = counted_frame(session);
    EXPECT_EQ(g_draw_calls, 1);
    EXPECT_EQ(g_sprites_drawn, 3);
    for (int x : {100, 200, 300}) {
        EXPECT_TRUE(is(pixel_at(frame, x, 300), 255, 0, 0)) << x;
    }

    place(session.sprite_from_file("green.png"), 400);
    ASSERT_TRUE(tarrow_test::write_png("red.png", std::vector<rgba>(4, rgba{0, 0, 255, 255}), 2, 2));
    place(session.sprite_from_file("red.png"), 500);
    frame = counted_frame(session);
    EXPECT_EQ(g_draw_calls, 3) << "red, green, then the rewritten file";
    EXPECT_TRUE(is(pixel_at(frame, 200, 300), 255, 0, 0)) << "the earlier sprites keep the old picture";
    EXPECT_TRUE(is(pixel_at(frame, 400, 300), 0, 255, 0));
    EXPECT_TRUE(is(pixel_at(frame, 500, 300), 0, 0, 255));

    for (uint32_t id = first; id < first + 3; ++id) {
        session.by_id("renderer_gl.sprite_destroy", id);
    }
    place(session.sprite_from_file("also_red.png"), 100);
    frame = counted_frame(session);
    EXPECT_EQ(g_sprites_drawn, 3);
    EXPECT_TRUE(is(pixel_at(frame, 100, 300), 255, 0, 0)) << "read afresh once its sprites had gone";
    EXPECT_TRUE(is_clear(pixel_at(frame, 200, 300)));
}


#define SPRITE_SERVICE_NAME(name, ...) name,
const char* const k_sprite_services[] = {RENDERER_GL_SPRITE_SERVICES(SPRITE_SERVICE_NAME)};
#undef SPRITE_SERVICE_NAME

// Calls svc with an argument vector made from text, as a menu file's
// binding makes it: the first argument first_text, every other one text.
void call_from_text(service* svc, const std::string& first_text, const std::string& text)
{
    ordered_vector strings;
    ordered_vector_init_vector(&strings, sizeof(const char*));
    std::vector<std::string> texts(svc->type_info->argument_count, text);
    if (!texts.empty()) {
        texts[0] = first_text;
    }
    for (const std::string& t : texts) {
        const char* c = t.c_str();
        ordered_vector_push(&strings, &c);
    }
    void** argv = dynamic_call_create_argument_vector_from_strings(svc->type_info, &strings);
    ASSERT_NE(argv, nullptr) << svc->name;
    uint32_t result = 0;
    svc->exec(svc, &result, argv);
    dynamic_call_destroy_argument_vector(svc->type_info, argv);
    ordered_vector_clear_free(&strings);
}

TEST(GlSprites, HostileArgumentsAsAMenuFileGivesThemDrawNoHarm)
{
    renderer_session session;
    ASSERT_TRUE(session.load());
    const uint32_t id = four_frame_sprite(session);
    ASSERT_NE(id, 0u);
    const char* const hostile[] = {"nan", "inf", "-inf", "1e39", "-1e39", "3e38", "-1", "65536", "4294967295",
                                   "99999999999999999999", "-2147483648", "0", "", "x"};
    const std::string ids[] = {std::to_string(id), "0", "4294967295", "-1"};
    for (const char* name : k_sprite_services) {
        service* svc = service_get(session.the_game(), name);
        ASSERT_NE(svc, nullptr) << name;
        SCOPED_TRACE(name);
        svc->exec(svc, nullptr, nullptr); // no vector at all
        void* short_vector[1] = {nullptr};
        svc->exec(svc, nullptr, short_vector);
        for (const std::string& first : ids) {
            for (const char* text : hostile) {
                call_from_text(svc, svc->type_info->argument_types[0] == TYPE_UINT32 ? first : text, text);
            }
        }
        session.render();
    }
    // Still a sprite that obeys, drawn where it is told to be (the clones
    // the calls made copied its last hostile tint and alpha, 0: unseen).
    sprite_call(session, "renderer_gl.sprite_set_z", id, 2147483647);
    sprite_call(session, "renderer_gl.sprite_set_rotation", id, 0.0f);
    sprite_call(session, "renderer_gl.sprite_set_size", id, 0.25f, 0.25f);
    sprite_call(session, "renderer_gl.sprite_set_position", id, 0.5f, 0.5f);
    sprite_call(session, "renderer_gl.sprite_set_tint", id, 0xFFFFFFFFu);
    sprite_call(session, "renderer_gl.sprite_set_alpha", id, 1.0f);
    sprite_call(session, "renderer_gl.sprite_set_frame", id, uint16_t{1});
    session.by_id("renderer_gl.sprite_show", id);
    const std::vector<rgba> frame = session.frame();
    EXPECT_TRUE(is(pixel_at(frame, 600, 450), 0, 255, 0));
    EXPECT_TRUE(is(pixel_at(frame, 649, 450), 0, 255, 0));
    EXPECT_TRUE(is_clear(pixel_at(frame, 650, 450)));
    EXPECT_TRUE(is_clear(pixel_at(frame, 400, 300)));
}

// A sprite program of the older kind, one sprite at a time: the unit quad
// placed by the position and size uniforms.
const char* const k_one_by_one_vertex_shader = R"(#version 330 core
layout(location = 0) in vec2 corner;
layout(location = 1) in vec2 texture_coordinate;
uniform vec2 spritePosition;
uniform vec2 spriteSize;
out vec2 image_coordinate;
void main()
{
    gl_Position = vec4(spritePosition + corner * spriteSize * 0.5, 0.0, 1.0);
    image_coordinate = texture_coordinate;
}
)";
const char* const k_one_by_one_fragment_shader = R"(#version 330 core
in vec2 image_coordinate;
uniform sampler2D image;
out vec4 fragment_colour;
void main() { fragment_colour = texture(image, image_coordinate); }
)";

TEST(GlSprites, AGamesOwnOneByOneSpriteProgramStillPlacesAndOrdersSprites)
{
    renderer_session session;
    std::ofstream(session.directory() + "/fx/sprite.vsh", std::ios::trunc) << k_one_by_one_vertex_shader;
    std::ofstream(session.directory() + "/fx/sprite.fsh", std::ios::trunc) << k_one_by_one_fragment_shader;
    ASSERT_TRUE(session.load());
    const uint32_t red = solid_sprite(session, k_red, 100, 60);
    const uint32_t green = solid_sprite(session, k_green, 100, 60);
    sprite_call(session, "renderer_gl.sprite_set_position", red, edge_x(200), edge_y(450));
    sprite_call(session, "renderer_gl.sprite_set_position", green, edge_x(230), edge_y(450));
    std::vector<rgba> frame = session.frame();
    expect_colour(frame, k_red, {{160, 450}});
    expect_colour(frame, k_green, {{240, 450}, {270, 450}});
    expect_clear(frame, {{400, 300}, {149, 450}});
    sprite_call(session, "renderer_gl.sprite_set_z", red, 1);
    session.by_id("renderer_gl.sprite_hide", green);
    frame = session.frame();
    expect_colour(frame, k_red, {{240, 450}});
    expect_clear(frame, {{270, 450}});
}

}
