// What the renderer's start leaves behind, on its own context: the shader
// compiler's memory is given back once the renderer's programs are linked,
// programs compiled after that still link and draw, and the heap's freed
// pages go back to the system after the first frame.
#include <GL/glew.h>
#include <gtest/gtest.h>
#include <malloc.h> /* mallinfo2 */
#include <stdint.h>
#include <stdio.h> /* snprintf */
#include <stdlib.h>
#include <string.h> /* memset */

#include <fstream>
#include <string>
#include <vector>

#include "gl_harness.h"
#include "gl_program.h"
#include "shader_compiler.h"

namespace {

using tarrow_test::compile_program;
using tarrow_test::renderer_session;

#ifndef TARROW_SANITIZED
constexpr size_t k_mib = 1024 * 1024;

size_t heap_in_use() { return mallinfo2().uordblks; }

// The process's resident memory now, in bytes.
size_t resident_bytes()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::stoul(line.substr(6)) * 1024;
        }
    }
    return 0;
}

// Leaves mib MiB of freed, touched heap behind, in blocks of 64 KiB (below
// the size glibc maps on its own) between blocks kept, so that they stay
// in the heap's bins and are not handed back when freed.
void leave_freed_heap(size_t mib, std::vector<void*>& kept)
{
    constexpr size_t k_block = 64 * 1024;
    std::vector<void*> freed;
    for (size_t i = 0; i < mib * 16; ++i) {
        freed.push_back(malloc(k_block));
        kept.push_back(malloc(k_block));
        memset(freed.back(), 1, k_block);
    }
    for (void* block : freed) {
        free(block);
    }
}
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

// The first frame hands the heap's freed pages back, once: 64 MiB left
// freed before it are no longer resident after it; 64 MiB more left freed
// before the second frame stay.
TEST(GlShaderCompiler, TheFirstFrameGivesTheFreedHeapBackOnce)
{
#ifdef TARROW_SANITIZED
    GTEST_SKIP() << "the sanitizers' allocator keeps a heap of its own";
#else
    renderer_session session;
    ASSERT_TRUE(session.load());
    std::vector<void*> kept;
    leave_freed_heap(64, kept);
    const size_t before_first = resident_bytes();
    session.render();
    const size_t after_first = resident_bytes();
    EXPECT_LT(after_first + 32 * k_mib, before_first) << "the first frame takes a few MiB of its own";
    leave_freed_heap(64, kept);
    const size_t before_second = resident_bytes();
    session.render();
    EXPECT_GT(resident_bytes() + 8 * k_mib, before_second);
    for (void* block : kept) {
        free(block);
    }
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
