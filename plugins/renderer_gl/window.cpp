/* Opens and closes the plugin's window: an 800 by 600 OpenGL 3.3 core,
 * forward-compatible context with 4 samples, not resizable. */
#include "window.h"

#include <GL/glew.h> /* before GLFW, which would pull in gl.h */
#include <GLFW/glfw3.h>

#include "glob.h"
#include "input.h"

int window_init(glob* record)
{
    g_window.width = 0;
    g_window.height = 0;
    g_window.window = nullptr;

    glfwWindowHint(GLFW_SAMPLES, 4);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GL_TRUE);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_RESIZABLE, GL_FALSE);
    /* Nothing tests depth or stencil: without those buffers clearing the
     * depth part of the frame costs nothing. */
    glfwWindowHint(GLFW_DEPTH_BITS, 0);
    glfwWindowHint(GLFW_STENCIL_BITS, 0);

    g_window.width = 800;
    g_window.height = 600;
    GLFWwindow* window = glfwCreateWindow(800, 600, "Tarrow", nullptr, nullptr);
    if (window == nullptr) {
        llog(LLOG_ERROR, record->game, RENDERER_GL_NAME, 1,
             "Failed to open glfw window. If you have an Intel GPU, they are not 3.3 compatible.");
        return 0;
    }
    glfwMakeContextCurrent(window);

    glewExperimental = GL_TRUE;
    if (glewInit() != GLEW_OK) {
        /* The window stays open until glfwTerminate. */
        llog(LLOG_ERROR, record->game, RENDERER_GL_NAME, 1, "Failed to initialise GLEW\n");
        return 0;
    }

    glClearColor(0.0f, 0.0f, 0.4f, 0.0f);
    glfwSetInputMode(window, GLFW_STICKY_KEYS, GL_TRUE);

    glfwSetKeyCallback(window, key_callback);
    glfwSetCursorPosCallback(window, mouse_position_callback);
    glfwSetMouseButtonCallback(window, mouse_button_callback);
    glfwSetScrollCallback(window, scroll_callback);

    g_window.window = window;
    return 1;
}

void window_deinit(void)
{
    if (g_window.window != nullptr) {
        glfwDestroyWindow(g_window.window);
        /* A frame after the stop must not reach the closed window. */
        g_window.window = nullptr;
    }
}
