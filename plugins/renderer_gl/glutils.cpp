/* Vertex array set-up shared by the drawing passes, and GL error reporting
 * to standard error. */
#include "glutils.h"

#include <GL/glew.h>
#include <GL/glu.h> /* gluErrorString */
#include <stdio.h>
#include <stdlib.h>

#include "tarrow/memory.h" /* memory_malloc */

void glutils_create_vertex_array(uint32_t* vao, uint32_t* vbo, uint32_t* ibo, uint32_t stride, int32_t second_count,
                                 size_t second_offset, const void* vertices, size_t vertex_bytes, const void* indices,
                                 size_t index_bytes)
{
    glGenVertexArrays(1, vao);
    glBindVertexArray(*vao);
    glGenBuffers(1, vbo);
    glBindBuffer(GL_ARRAY_BUFFER, *vbo);
    if (vertices != nullptr) {
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertex_bytes), vertices, GL_STATIC_DRAW);
    }
    glEnableVertexAttribArray(0);
    // The attribute records the buffer bound to GL_ARRAY_BUFFER at this call, so vbo must be bound
    // first; the null pointer means byte offset 0 in it.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(stride), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, second_count, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(stride),
                          reinterpret_cast<const void*>(second_offset));
    glGenBuffers(1, ibo);
    // The vertex array itself keeps this binding, so it must still be bound here for later indexed
    // draws to find the indices.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, *ibo);
    if (indices != nullptr) {
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(index_bytes), indices, GL_STATIC_DRAW);
    }
}

void glutils_delete_vertex_array(uint32_t* vao, uint32_t* vbo, uint32_t* ibo)
{
    // GL ignores the name 0, so deleting again after the names are zeroed below does nothing.
    glDeleteBuffers(1, ibo);
    glDeleteBuffers(1, vbo);
    glDeleteVertexArrays(1, vao);
    *vao = *vbo = *ibo = 0;
}

uint32_t glutils_largest_texture()
{
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    return largest > 0 ? static_cast<uint32_t>(largest) : 0;
}

int glutils_fill_vertex_buffer(intptr_t offset, intptr_t bytes, bool whole_store,
                               void (*write)(void* out, void* context), void* context)
{
    // With whole_store the bytes outside the range become undefined too; without it they keep
    // their values.
    const GLbitfield give_up = whole_store ? GL_MAP_INVALIDATE_BUFFER_BIT : GL_MAP_INVALIDATE_RANGE_BIT;
    void* mapped = glMapBufferRange(GL_ARRAY_BUFFER, offset, bytes, GL_MAP_WRITE_BIT | give_up);
    if (mapped != nullptr) {
        write(mapped, context);
        // GL_FALSE means the store's contents are undefined, so control falls through to the copy
        // below. write may thus run twice for one call and must give the same bytes from context
        // each time.
        if (glUnmapBuffer(GL_ARRAY_BUFFER) != GL_FALSE) {
            return 1;
        }
        /* The store was lost while mapped (GL may say so): write it again. */
    }
    void* block = memory_malloc(static_cast<size_t>(bytes));
    if (block == nullptr) {
        return 0;
    }
    write(block, context);
    // GL copies the block before this call returns, so it can be freed at once.
    glBufferSubData(GL_ARRAY_BUFFER, offset, bytes, block);
    free(block);
    return 1;
}

int printOglError(const char* file, int line)
{
    // Reading an error also clears it, and one call takes a single error: if several are pending,
    // the others stay for later calls.
    const GLenum error = glGetError();
    if (error == GL_NO_ERROR) {
        return 0;
    }
    fprintf(stderr, "glError in file %s @ line %d: %s\n ", file, line,
            reinterpret_cast<const char*>(gluErrorString(error)));
    return 1;
}

void z_error(const char* message) { fprintf(stderr, "%s\n", message); }
