// The frame target on the renderer's own context: what it makes, what it
// refuses, that a refused target leaves nothing behind, and the state a
// resolve leaves for the next pass.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include "frame_target.h"
#include "gl_harness.h"

namespace {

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
    EXPECT_FALSE(glIsProgram(made.resolve));
    EXPECT_FALSE(glIsVertexArray(made.vertex_array));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(GlFrameTarget, RefusesSizesItCannotHold)
{
    renderer_session session;
    ASSERT_TRUE(session.load());
    const GLint max_size = get_integer(GL_MAX_TEXTURE_SIZE);
    const struct {
        int32_t width, height;
    } cases[] = {{0, 600}, {800, -1}, {max_size + 1, 600}, {800, max_size + 1}};
    for (const auto& c : cases) {
        frame_target target{7, 7, 7, 7, 7, 7, true};
        EXPECT_EQ(frame_target_create(&target, c.width, c.height), 0) << c.width << "x" << c.height;
        EXPECT_EQ(target.framebuffer, 0u);
        EXPECT_EQ(target.colour, 0u);
        EXPECT_EQ(target.resolve, 0u);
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
