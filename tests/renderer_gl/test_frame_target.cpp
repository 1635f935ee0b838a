// The frame target on the renderer's own context: what it makes, what it
// refuses, that a refused target leaves nothing behind, and the state a
// resolve leaves for the next pass.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "frame_target.h"
#include "gl_harness.h"
#include "gl_program.h"
#include "screenshot.h"

namespace {

using tarrow_test::compile_program;
using tarrow_test::pixel_at;
using tarrow_test::renderer_session;
using tarrow_test::rgba;
using tarrow_test::screenshot_read;

GLint get_integer(GLenum name)
{
    GLint value = -1;
    glGetIntegerv(name, &value);
    return value;
}

TEST(GlFrameTarget, MakesACompleteMultisampledTargetAndDeletesIt)
{
    renderer_session session; // brings up the window, its context and GLEW
    ASSERT_TRUE(session.load());
    frame_target target{};
    ASSERT_EQ(frame_target_create(&target, 64, 32), 1);
    EXPECT_EQ(target.width, 64);
    EXPECT_EQ(target.height, 32);
    EXPECT_TRUE(glIsProgram(target.resolve));

    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    EXPECT_EQ(get_integer(GL_SAMPLES), 4);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    frame_target_begin(&target);
    EXPECT_EQ(get_integer(GL_FRAMEBUFFER_BINDING), static_cast<GLint>(target.framebuffer));
    frame_target_resolve(&target);
    EXPECT_EQ(get_integer(GL_FRAMEBUFFER_BINDING), 0);
    EXPECT_EQ(get_integer(GL_CURRENT_PROGRAM), 0);
    EXPECT_EQ(get_integer(GL_VERTEX_ARRAY_BINDING), 0);
    EXPECT_EQ(get_integer(GL_TEXTURE_BINDING_2D_MULTISAMPLE), 0);
    if (GLEW_VERSION_4_5 || GLEW_ARB_clip_control) {
        EXPECT_EQ(get_integer(GL_CLIP_ORIGIN), GL_LOWER_LEFT);
    }

    const frame_target made = target;
    frame_target_destroy(&target);
    EXPECT_EQ(target.framebuffer, 0u);
    EXPECT_FALSE(glIsFramebuffer(made.framebuffer));
    EXPECT_FALSE(glIsTexture(made.colour));
    EXPECT_FALSE(glIsBuffer(made.corners));
    EXPECT_FALSE(glIsProgram(made.resolve));
    EXPECT_FALSE(glIsVertexArray(made.vertex_array));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Slanted triangles with colours blended across them: edges whose pixels
// hold different samples, and many distinct colours.
const char* const k_edges_vertex = R"(#version 330 core
const vec2 corners[6] = vec2[](vec2(-0.9, -0.8), vec2(0.7, -0.6), vec2(-0.3, 0.9),
                               vec2(0.1, -0.95), vec2(0.95, 0.2), vec2(0.3, 0.85));
const vec4 colours[6] = vec4[](vec4(1.0, 0.2, 0.1, 1.0), vec4(0.1, 0.9, 0.3, 0.6), vec4(0.2, 0.3, 1.0, 0.9),
                               vec4(0.9, 0.9, 0.1, 1.0), vec4(0.6, 0.1, 0.8, 0.4), vec4(0.1, 0.7, 0.7, 1.0));
out vec4 colour;
void main()
{
    gl_Position = vec4(corners[gl_VertexID], 0.0, 1.0);
    colour = colours[gl_VertexID];
}
)";
const char* const k_edges_fragment = R"(#version 330 core
in vec4 colour;
out vec4 fragment_colour;
void main() { fragment_colour = colour; }
)";

// The edges drawn into an 800 x 600 target on the renderer's own context.
class GlFrameTargetEdges : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(session.load());
        ASSERT_EQ(frame_target_create(&target, 800, 600), 1);
        program = compile_program(k_edges_vertex, k_edges_fragment);
        GLint linked = GL_FALSE;
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
        ASSERT_EQ(linked, GL_TRUE);
        glGenVertexArrays(1, &vertex_array);
    }
    void TearDown() override
    {
        glDeleteVertexArrays(1, &vertex_array);
        glDeleteProgram(program);
        frame_target_destroy(&target);
    }
    // Clears the target to the renderer's background and draws the edges,
    // blended.
    void draw()
    {
        frame_target_begin(&target);
        glClearColor(0.0f, 0.0f, 0.4f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glUseProgram(program);
        glBindVertexArray(vertex_array);
        glDrawArrays(GL_TRIANGLES, 0, 6);
        glBindVertexArray(0);
        glUseProgram(0);
        glDisable(GL_BLEND);
    }

    renderer_session session;
    frame_target target{};
    GLuint program = 0;
    GLuint vertex_array = 0;
};

// The resolve program gives the picture the driver's own resolve
// (glBlitFramebuffer) gives from the same samples, to the byte, and the
// right way up.
TEST_F(GlFrameTargetEdges, ResolvesAsTheDriverDoes)
{
    draw();
    frame_target_resolve(&target);
    const std::vector<rgba> ours = screenshot_read(800, 600);

    const GLint window_y0 = target.top_row_first ? 600 : 0;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target.framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, 800, 600, 0, window_y0, 800, 600 - window_y0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    const std::vector<rgba> drivers = screenshot_read(800, 600);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    int differing = 0;
    std::set<uint32_t> colours;
    for (size_t i = 0; i < ours.size(); ++i) {
        const rgba a = ours[i];
        const rgba b = drivers[i];
        differing += a.r != b.r || a.g != b.g || a.b != b.b || a.a != b.a;
        colours.insert(uint32_t{a.r} << 24 | uint32_t{a.g} << 16 | uint32_t{a.b} << 8 | a.a);
    }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(colours.size(), 1000u); // the scene has gradients and edges to resolve
    // The red corner of the first triangle is low in the window; the same
    // place mirrored upwards is outside every triangle.
    EXPECT_GT(pixel_at(ours, 200, 120).r, 150);
    EXPECT_EQ(pixel_at(ours, 200, 479).r, 0);
}

// A resolve of rectangles: inside them the picture of the whole resolve,
// outside the clear colour; none at all clears the window; more than it
// takes resolves the whole target. Each leaves the state the whole resolve
// leaves.
TEST_F(GlFrameTargetEdges, AResolveOfRectanglesGivesTheirPixelsAndClearsTheRest)
{
    const auto state_left = [&] {
        EXPECT_EQ(get_integer(GL_FRAMEBUFFER_BINDING), 0);
        EXPECT_EQ(get_integer(GL_CURRENT_PROGRAM), 0);
        EXPECT_EQ(get_integer(GL_VERTEX_ARRAY_BINDING), 0);
        if (GLEW_VERSION_4_5 || GLEW_ARB_clip_control) {
            EXPECT_EQ(get_integer(GL_CLIP_ORIGIN), GL_LOWER_LEFT);
        }
    };
    draw();
    frame_target_resolve(&target);
    const std::vector<rgba> whole = screenshot_read(800, 600);

    const resolve_rect rects[] = {{96, 80, 200, 240}, {400, 296, 8, 8}, {0, 592, 800, 8}};
    const auto inside = [&](int x, int y) {
        for (const resolve_rect& r : rects) {
            if (x >= static_cast<int>(r.x) && x < static_cast<int>(r.x + r.width) && y >= static_cast<int>(r.y) &&
                y < static_cast<int>(r.y + r.height)) {
                return true;
            }
        }
        return false;
    };
    const rgba clear = {0, 0, 102, 0};
    draw();
    frame_target_resolve_rects(&target, rects, 3);
    state_left();
    const std::vector<rgba> part = screenshot_read(800, 600);
    int wrong = 0;
    int kept = 0;
    for (int y = 0; y < 600; ++y) {
        for (int x = 0; x < 800; ++x) {
            const rgba want = inside(x, y) ? pixel_at(whole, x, y) : clear;
            wrong += !(pixel_at(part, x, y) == want);
            kept += inside(x, y) && !(want == clear);
        }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(kept, 10000); // the rectangles hold much of the picture

    draw();
    frame_target_resolve_rects(&target, rects, 0);
    state_left();
    EXPECT_EQ(screenshot_read(800, 600), std::vector<rgba>(800 * 600, clear));

    std::vector<resolve_rect> too_many(k_resolve_rects_most + 1, resolve_rect{0, 0, 8, 8});
    draw();
    frame_target_resolve_rects(&target, too_many.data(), static_cast<uint32_t>(too_many.size()));
    state_left();
    EXPECT_EQ(screenshot_read(800, 600), whole);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A target given a new size draws and resolves at it, and reading it back
// gives what its resolve puts into the window, to the byte; a size beyond
// the driver's textures deletes it, and an empty target reads nothing.
TEST(GlFrameTarget, FollowsANewSizeAndReadsBackWhatItResolves)
{
    renderer_session session;
    ASSERT_TRUE(session.load());
    frame_target target{};
    ASSERT_EQ(frame_target_create(&target, 800, 600), 1);
    ASSERT_EQ(frame_target_resize(&target, 640, 400), 1);
    EXPECT_EQ(target.width, 640);
    EXPECT_EQ(target.height, 400);
    const GLuint program = compile_program(k_edges_vertex, k_edges_fragment);
    GLuint vertex_array = 0;
    glGenVertexArrays(1, &vertex_array);
    frame_target_begin(&target);
    glViewport(0, 0, 640, 400);
    glClear(GL_COLOR_BUFFER_BIT);
    glUseProgram(program);
    glBindVertexArray(vertex_array);
    glDrawArrays(GL_TRIANGLES, 0, 6);
    frame_target_resolve(&target);
    const std::vector<rgba> window = screenshot_read(640, 400);

    std::vector<rgba> read(640 * 400);
    ASSERT_EQ(frame_target_read(&target, reinterpret_cast<uint8_t*>(read.data())), 1);
    EXPECT_EQ(get_integer(GL_FRAMEBUFFER_BINDING), 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    int differing = 0;
    for (size_t i = 0; i < read.size(); ++i) {
        differing += read[i] == window[i] ? 0 : 1;
    }
    EXPECT_EQ(differing, 0);
    // The triangles fill the smaller picture as they filled the larger.
    EXPECT_GT(read[static_cast<size_t>(80) * 640 + 160].r, 150);

    const GLint max_size = get_integer(GL_MAX_TEXTURE_SIZE);
    EXPECT_EQ(frame_target_resize(&target, max_size + 1, 400), 0);
    EXPECT_EQ(target.framebuffer, 0u);
    EXPECT_EQ(frame_target_read(&target, reinterpret_cast<uint8_t*>(read.data())), 0);
    // An empty target is made afresh at a size it can hold.
    ASSERT_EQ(frame_target_resize(&target, 320, 200), 1);
    EXPECT_NE(target.framebuffer, 0u);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    glDeleteVertexArrays(1, &vertex_array);
    glDeleteProgram(program);
    frame_target_destroy(&target);
}

TEST(GlFrameTarget, RefusesSizesItCannotHold)
{
    renderer_session session;
    ASSERT_TRUE(session.load());
    const GLint max_size = get_integer(GL_MAX_TEXTURE_SIZE);
    const struct {
        int32_t width, height, samples;
    } cases[] = {{0, 600, 4},   {800, -1, 4}, {max_size + 1, 600, 4}, {800, max_size + 1, 4},
                 {800, 600, 0}, {800, 600, 1}, {800, 600, 3},         {800, 600, 16}};
    for (const auto& c : cases) {
        frame_target target{7, 7, 7, 7, 7, 7, 7, 7, true};
        EXPECT_EQ(frame_target_create_sampled(&target, c.width, c.height, c.samples), 0)
            << c.width << "x" << c.height << ", " << c.samples << " samples";
        EXPECT_EQ(target.framebuffer, 0u);
        EXPECT_EQ(target.colour, 0u);
        EXPECT_EQ(target.resolve, 0u);
        EXPECT_EQ(target.corners, 0u);
        EXPECT_FALSE(target.top_row_first);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // Without a target, frames go straight to the window.
    const frame_target none{};
    frame_target_begin(&none);
    frame_target_resolve(&none);
    EXPECT_EQ(get_integer(GL_FRAMEBUFFER_BINDING), 0);
}

}
