/* GL helpers: the vertex array set-up the drawing passes share, and
 * diagnostics for debugging sessions (the plugin does not call those). */
#ifndef RENDERER_GL_GLUTILS_H
#define RENDERER_GL_GLUTILS_H

#include <stddef.h>
#include <stdint.h>

/* Creates and binds a vertex array, then a vertex buffer on GL_ARRAY_BUFFER
 * and an index buffer on GL_ELEMENT_ARRAY_BUFFER, each filled with its bytes
 * (GL_STATIC_DRAW) unless its data is null. Vertices are stride bytes of
 * floats: attribute 0 two of them at offset 0, attribute 1 second_count of
 * them at second_offset. The vertex array is left bound. */
void glutils_create_vertex_array(uint32_t* vao, uint32_t* vbo, uint32_t* ibo, uint32_t stride, int32_t second_count,
                                 size_t second_offset, const void* vertices, size_t vertex_bytes, const void* indices,
                                 size_t index_bytes);
/* Deletes what glutils_create_vertex_array made. */
void glutils_delete_vertex_array(uint32_t* vao, uint32_t* vbo, uint32_t* ibo);

/* Fills bytes bytes from offset of the buffer bound to GL_ARRAY_BUFFER with
 * write(out, context): straight into its store, mapped with the range's old
 * contents given up (all of the store's with whole_store, for a caller that
 * draws nothing beyond what it writes), or through a block of its own where
 * the driver cannot map the store or loses it while mapped. 0 without
 * memory for that block (the buffer then holds what it held); reports
 * nothing. */
int glutils_fill_vertex_buffer(intptr_t offset, intptr_t bytes, bool whole_store,
                               void (*write)(void* out, void* context), void* context);

/* GL_MAX_TEXTURE_SIZE, the longest side a texture may have; 0 when the GL
 * gives none. */
uint32_t glutils_largest_texture();

/* Writes the pending GL error, if any, with file and line to standard
 * error; 1 when there was one, else 0. */
int printOglError(const char* file, int line);
/* Writes the message and a newline to standard error. */
void z_error(const char* message);

#endif
