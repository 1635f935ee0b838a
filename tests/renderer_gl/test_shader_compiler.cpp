// The shader compiler's memory on the renderer's own context: the start gives
// it back once the renderer's programs are linked, and programs compiled
// after that still link and draw.
#include <GL/glew.h>
#include <gtest/gtest.h>
#include <malloc.h> /* mallinfo2 */
#include <stdint.h>
#include <stdio.h> /* snprintf */

#include "gl_harness.h"
#include "gl_program.h"
#include "shader_compiler.h"

namespace {

using tarrow_test::compile_program;
using tarrow_test::renderer_session;

#ifndef TARROW_SANITIZED
constexpr size_t k_mib = 1024 * 1024;

size_t heap_in_use() { return mallinfo2().uordblks; }
#endif

// A triangle over the whole target in one colour (the red is the caller's,
// so each program is a new compile).
const char* const k_cover_vertex = R"(#version 330 core
void main()
{
    vec2 corner = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

struct flat_program {
    GLuint id = 0;
    bool linked = false;
};

flat_program link_flat(int red)
{
    char fragment[160];
    snprintf(fragment, sizeof fragment,
             "#version 330 core\nout vec4 colour;\nvoid main() { colour = vec4(%d.0 / 255.0, 0.5, 0.25, 1.0); }\n", red);
    flat_program p;
    p.id = compile_program(k_cover_vertex, fragment);
    GLint status = GL_FALSE;
    glGetProgramiv(p.id, GL_LINK_STATUS, &status);
    p.linked = status == GL_TRUE;
    return p;
}

// The red of what program draws into a texture of 4 x 4 pixels.
int red_drawn(GLuint program)
{
    GLuint texture = 0;
    GLuint framebuffer = 0;
    GLuint vertex_array = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    glGenVertexArrays(1, &vertex_array);
    glViewport(0, 0, 4, 4);
    glUseProgram(program);
    glBindVertexArray(vertex_array);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    uint8_t pixel[4] = {};
    glReadPixels(1, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    glBindVertexArray(0);
    glUseProgram(0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteVertexArrays(1, &vertex_array);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteTextures(1, &texture);
    return pixel[0];
}

// The first compile after the start sets the compiler up again (Mesa's
// built-in functions): megabytes more than the next compile costs, which
// a release gives back.
TEST(GlShaderCompiler, TheStartGivesTheCompilersHeapBack)
{
#ifdef TARROW_SANITIZED
    GTEST_SKIP() << "the sanitizers' allocator keeps a heap of its own";
#else
    renderer_session session;
    ASSERT_TRUE(session.load());
    const size_t at_start = heap_in_use();
    const flat_program first = link_flat(10);
    const size_t after_first = heap_in_use();
    const flat_program second = link_flat(20);
    const size_t after_second = heap_in_use();
    ASSERT_TRUE(first.linked && second.linked);
    EXPECT_GT(after_first - at_start, after_second - after_first + 2 * k_mib);

    shader_compiler_release();
    EXPECT_LT(heap_in_use() + 2 * k_mib, after_second);
    glDeleteProgram(first.id);
    glDeleteProgram(second.id);
#endif
}

TEST(GlShaderCompiler, ProgramsLinkedBeforeAndAfterAReleaseDraw)
{
    renderer_session session;
    ASSERT_TRUE(session.load());
    const flat_program before = link_flat(10);
    shader_compiler_release();
    const flat_program after = link_flat(30);
    ASSERT_TRUE(before.linked && after.linked);
    EXPECT_EQ(red_drawn(before.id), 10);
    EXPECT_EQ(red_drawn(after.id), 30);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    glDeleteProgram(before.id);
    glDeleteProgram(after.id);
}

}
