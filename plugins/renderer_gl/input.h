/* GLFW input callbacks that turn the window's raw input into the
 * renderer's events. */
#ifndef RENDERER_GL_INPUT_H
#define RENDERER_GL_INPUT_H

struct GLFWwindow;

void key_callback(GLFWwindow* window, int key, int scancode, int action, int mods);
void mouse_position_callback(GLFWwindow* window, double xpos, double ypos);
void mouse_button_callback(GLFWwindow* window, int button, int action, int mods);
void scroll_callback(GLFWwindow* window, double xoffset, double yoffset);

#endif
