/* GLSL programs built from a pair of source files <base>.vsh and <base>.fsh
 * found in the asset folders. */
#ifndef RENDERER_GL_SHADER_H
#define RENDERER_GL_SHADER_H

#include <stdint.h>

struct glob;

/* The linked program (the caller deletes it with glDeleteProgram). Load,
 * compile and link failures are logged for glob's game; the program name
 * is returned even then, 0 (reported) when the file names cannot be made
 * for lack of memory. Needs a current GL context. */
uint32_t shader_load(glob* record, const char* base);
uint32_t load_shader_pair(glob* record, const char* vertex_file, const char* fragment_file);
/* 1 when the program linked; a pass whose program did not link draws
 * nothing rather than draw with whatever program is current. */
int shader_linked(uint32_t program);
/* 1 when the program was linked from a vertex shader Tarrow's fx folder
 * ships, which places every vertex where the renderer put it; 0 for any
 * other (a mod's shader may put its geometry anywhere). */
int shader_vertex_is_stock(uint32_t program);

#endif
