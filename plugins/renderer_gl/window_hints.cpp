/* The renderer window's GLFW hints; see window_hints.h. */
#include "window_hints.h"

#include <GLFW/glfw3.h>
#include <stdlib.h> /* getenv, setenv, unsetenv */

void window_hints_set(void)
{
    glfwWindowHint(GLFW_SAMPLES, 0);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GL_TRUE);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_RESIZABLE, GL_FALSE);
    /* Nothing tests depth or stencil: without those buffers clearing the
     * depth part of the frame costs nothing. */
    glfwWindowHint(GLFW_DEPTH_BITS, 0);
    glfwWindowHint(GLFW_STENCIL_BITS, 0);
}

int window_glfw_init(void)
{
    const bool named = getenv("XCOMPOSEFILE") != nullptr;
    if (!named) {
        setenv("XCOMPOSEFILE", "/dev/null", 0);
    }
    const int started = glfwInit();
    if (!named) {
        unsetenv("XCOMPOSEFILE");
    }
    return started;
}
