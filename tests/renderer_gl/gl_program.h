// A program linked from GLSL sources, for the tests that draw on the
// renderer's context with programs of their own.
#ifndef TESTS_RENDERER_GL_GL_PROGRAM_H
#define TESTS_RENDERER_GL_GL_PROGRAM_H

#include <GL/glew.h>

#include <utility>

namespace tarrow_test {

// The program of a vertex and a fragment shader, linked or not (its
// GL_LINK_STATUS tells); the caller deletes it.
inline GLuint compile_program(const char* vertex_source, const char* fragment_source)
{
    const GLuint program = glCreateProgram();
    const std::pair<GLenum, const char*> stages[] = {{GL_VERTEX_SHADER, vertex_source},
                                                      {GL_FRAGMENT_SHADER, fragment_source}};
    for (auto [kind, source] : stages) {
        const GLuint shader = glCreateShader(kind);
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        glAttachShader(program, shader);
        glDeleteShader(shader);
    }
    glLinkProgram(program);
    return program;
}

} // namespace tarrow_test

#endif
