/* The GLFW hints the renderer's window is made with, shared with the
 * benchmark floor (bench/peers/glfw_floor.cpp) so that it measures the
 * same window. */
#ifndef RENDERER_GL_WINDOW_HINTS_H
#define RENDERER_GL_WINDOW_HINTS_H

/* An OpenGL 3.3 core, forward-compatible context, not resizable (the
 * window's settings may ask otherwise, window.cpp), with
 * single-sampled buffers (the frames' 4 samples are the frame target's)
 * and no depth or stencil buffer. Needs glfwInit done. */
void window_hints_set(void);

#endif
