/* Giving back what a start leaves behind: the memory the GL's shader
 * compiler keeps between compiles, once the programs are linked, and the
 * heap pages the start freed, once the first frame is out. Shared with the
 * benchmark's floor and limit (bench/peers/), which start as the renderer
 * does. */
#ifndef RENDERER_GL_SHADER_COMPILER_H
#define RENDERER_GL_SHADER_COMPILER_H

/* Tells the GL that no shader is compiled for a while; Mesa then frees its
 * compiler's built-in functions, and the next allocations reuse that heap.
 * A later compile still works: the GL sets its compiler up again. Does
 * nothing where the GL has no glReleaseShaderCompiler; needs a current
 * context. */
void shader_compiler_release(void);

/* Hands the process's freed heap pages back to the system (malloc_trim),
 * which otherwise keeps them resident. Takes a few milliseconds: meant for
 * once, after the first frame is presented. */
void freed_heap_give_back(void);

#endif
