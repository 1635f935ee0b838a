/* See shader_compiler.h. Mesa keeps the GLSL compiler's built-in functions
 * (6.5 MiB of heap under llvmpipe) from the first compile of a process to
 * the end of its context; glReleaseShaderCompiler frees them. */
#include "shader_compiler.h"

#include <GL/glew.h>
#include <malloc.h> /* malloc_trim */

void shader_compiler_release(void)
{
    if (glReleaseShaderCompiler != nullptr) { /* it comes with GL 4.1 or ARB_ES2_compatibility */
        glReleaseShaderCompiler();
    }
}

/* The freed blocks lie among the heap's others, where glibc keeps their
 * pages: the compiler's, and what building the first scene and compiling
 * its draws freed. After the first frame, so that the trim does not delay
 * it. */
void freed_heap_give_back(void) { malloc_trim(0); }
