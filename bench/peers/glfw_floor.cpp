/* The floor under Tarrow's renderer: a GLFW window with the same hints
 * (800x600, 3.3 core, 4 samples, no depth or stencil buffer), GLEW
 * initialised the same way, and frames that only clear and present. Draws
 * nothing of the scene; bench/run shows it beside the peers as a reference
 * for start-up and per-frame cost. */
#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <stdio.h>

#include "scene.h"

int main(int argc, char** argv)
{
    bench::scene_config config;
    if (!bench::scene_parse_args(argc, argv, config)) {
        return 2;
    }
    if (glfwInit() == GLFW_FALSE) {
        return 1;
    }
    glfwWindowHint(GLFW_SAMPLES, static_cast<int>(config.samples));
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GL_TRUE);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_RESIZABLE, GL_FALSE);
    glfwWindowHint(GLFW_DEPTH_BITS, 0);
    glfwWindowHint(GLFW_STENCIL_BITS, 0);
    GLFWwindow* window = glfwCreateWindow(bench::k_window_width, bench::k_window_height, "Tarrow bench: GLFW floor",
                                          nullptr, nullptr);
    if (window == nullptr) {
        glfwTerminate();
        return 1;
    }
    glfwMakeContextCurrent(window);
    glewExperimental = GL_TRUE;
    if (glewInit() != GLEW_OK) {
        glfwTerminate();
        return 1;
    }
    glClearColor(0.0f, 0.0f, 0.4f, 0.0f);

    bench::frame_meter meter(config);
    while (!meter.done()) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glfwSwapBuffers(window);
        glfwPollEvents();
        meter.frame_presented();
    }
    meter.report("glfw-floor");
    glfwDestroyWindow(window);
    glfwTerminate();
    return 0;
}
