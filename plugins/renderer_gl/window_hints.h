/* How GLFW is started and the hints the renderer's window is made with,
 * shared with the benchmark's floor and limit (bench/peers/glfw_floor.cpp,
 * limit_scene.cpp) so that they measure the same window. */
#ifndef RENDERER_GL_WINDOW_HINTS_H
#define RENDERER_GL_WINDOW_HINTS_H

/* An OpenGL 3.3 core, forward-compatible context, not resizable (the
 * window's settings may ask otherwise, window.cpp), with
 * single-sampled buffers (the frames' 4 samples are the frame target's)
 * and no depth or stencil buffer. Needs glfwInit done. */
void window_hints_set(void);

/* glfwInit, without the X input method's compose table: the renderer takes
 * no text input, and a UTF-8 locale's table (thousands of sequences,
 * parsed when GLFW opens the input method) costs glfwInit about 9 of its
 * 14 ms. When the environment names no compose file (XCOMPOSEFILE), it
 * names an empty one for the call only. Returns glfwInit's result. */
int window_glfw_init(void);

#endif
