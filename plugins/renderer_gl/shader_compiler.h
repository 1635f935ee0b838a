/* Giving back what the GL's shader compiler keeps between compiles, once a
 * program's shaders are linked. Shared with the benchmark's floor and limit
 * (bench/peers/), which link programs as the renderer does. */
#ifndef RENDERER_GL_SHADER_COMPILER_H
#define RENDERER_GL_SHADER_COMPILER_H

/* Tells the GL that no shader is compiled for a while, then hands the
 * process's freed heap pages back to the system. A later compile still
 * works; the GL then sets its compiler up again. Does nothing where the GL
 * has no glReleaseShaderCompiler; needs a current context. */
void shader_compiler_release(void);

#endif
