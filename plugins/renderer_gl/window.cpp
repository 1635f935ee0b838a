/* Opens and closes the plugin's window: an 800 by 600 OpenGL 3.3 core,
 * forward-compatible context, not resizable, whose frames are drawn with 4
 * samples into the frame target and resolved into the window. */
#include "window.h"

#include <GL/glew.h> /* before GLFW, which would pull in gl.h */
#include <GLFW/glfw3.h>

#include "frame_target.h"
#include "glob.h"
#include "input.h"
#include "window_hints.h"

namespace {

frame_target g_frame_target{};

/* The window's own buffers are single-sampled; the 4 samples live in the
 * frame target (see frame_target.h). Without one, frames are drawn
 * straight into the window. */
void make_frame_target(glob* record, GLFWwindow* window)
{
    int width = 0;
    int height = 0;
    glfwGetFramebufferSize(window, &width, &height);
    if (frame_target_create(&g_frame_target, width, height) == 0) {
        LLOG(LLOG_WARNING, record->game, RENDERER_GL_NAME,
             "No 4-sample frame buffer: frames are drawn without multisampling");
    }
}

}

int window_init(glob* record)
{
    g_window.width = 0;
    g_window.height = 0;
    g_window.window = nullptr;

    window_hints_set();

    /* Stored before the window exists, so the size reads 800 by 600 even
     * when creation fails; deliberate. */
    g_window.width = 800;
    g_window.height = 600;
    GLFWwindow* window = glfwCreateWindow(800, 600, "Tarrow", nullptr, nullptr);
    if (window == nullptr) {
        LLOG(LLOG_ERROR, record->game, RENDERER_GL_NAME,
             "Failed to open glfw window. If you have an Intel GPU, they are not 3.3 compatible.");
        return 0;
    }
    glfwMakeContextCurrent(window);

    glewExperimental = GL_TRUE;
    if (glewInit() != GLEW_OK) {
        /* The window stays open until glfwTerminate. The line break ending
         * the message is part of the message, not a slip. */
        LLOG(LLOG_ERROR, record->game, RENDERER_GL_NAME, "Failed to initialise GLEW\n");
        return 0;
    }

    make_frame_target(record, window);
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
        frame_target_destroy(&g_frame_target);
        glfwDestroyWindow(g_window.window);
        /* A frame after the stop must not reach the closed window. */
        g_window.window = nullptr;
    }
}

void window_begin_frame(void) { frame_target_begin(&g_frame_target); }

void window_present(void)
{
    frame_target_resolve(&g_frame_target);
    glfwSwapBuffers(g_window.window);
}
