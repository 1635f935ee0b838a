/* See shader_compiler.h. Mesa keeps the GLSL compiler's built-in functions
 * (6.5 MiB of heap under llvmpipe) from the first compile of a process to
 * the end of its context; glReleaseShaderCompiler frees them. */
#include "shader_compiler.h"

#include <GL/glew.h>
#include <malloc.h> /* malloc_trim */

void shader_compiler_release(void)
{
    if (glReleaseShaderCompiler == nullptr) {
        return; /* it comes with GL 4.1 or ARB_ES2_compatibility */
    }
    glReleaseShaderCompiler();
    /* The freed blocks lie among the heap's others, where glibc keeps them
     * resident: the trim returns their pages, so the memory is really
     * given back and what the frames allocate next is counted anew. */
    malloc_trim(0);
}
