/* The floor under Tarrow's renderer: a GLFW window with the renderer's own
 * hints (window_hints.cpp: 3.3 core, single-sampled, no depth or stencil
 * buffer), 800x600, GLEW
 * initialised the same way, the renderer's own 4-sample frame target, and
 * frames that only clear and present (Tarrow's renderer resolves only the
 * cells a frame draws on: none). Draws nothing of the scene;
 * bench/run shows it beside the peers as a reference for start-up and
 * per-frame cost. With --write-sheet=FILE it only writes the
 * moving-sprites scene's sheet (for bench/run_moving), with
 * --write-image=FILE the menu scene's sprite image (for bench/run), with
 * --write-menu=FILE only a menu file of the grid's buttons (for
 * bench/run_workloads). */
#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <stdio.h>

#include "frame_target.h"
#include "scene.h"
#include "shader_compiler.h"
#include "window_hints.h"

int main(int argc, char** argv)
{
    bench::scene_config config;
    if (!bench::scene_parse_args(argc, argv, config)) {
        return 2;
    }
    if (config.write_sheet != nullptr) {
        return bench::scene_write_sheet(config.write_sheet) ? 0 : 1;
    }
    if (config.write_image != nullptr) {
        return bench::scene_write_image(config.write_image) ? 0 : 1;
    }
    if (config.write_menu != nullptr) {
        return bench::scene_write_menu(config.write_menu, config.buttons, config.menu_screens) ? 0 : 1;
    }
    if (window_glfw_init() == GLFW_FALSE) {
        return 1;
    }
    window_hints_set();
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
    frame_target target{};
    if (config.samples != 0 && config.samples != static_cast<uint32_t>(k_frame_target_samples)) {
        fprintf(stderr, "%s: draws with %d samples (Tarrow's frame target) or without multisampling\n", argv[0],
                k_frame_target_samples);
        return 2;
    }
    if (config.samples != 0) {
        int width = 0;
        int height = 0;
        glfwGetFramebufferSize(window, &width, &height);
        if (frame_target_create(&target, width, height) == 0) {
            glfwTerminate();
            return 1;
        }
        shader_compiler_release(); /* as Tarrow's renderer does once its programs are linked */
    }
    glClearColor(0.0f, 0.0f, 0.4f, 0.0f);

    bench::frame_meter meter(config);
    bool first_frame = true;
    while (!meter.done()) {
        frame_target_begin(&target);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        /* As Tarrow's renderer resolves only the cells a frame draws on:
         * none of them here, and the window is cleared. */
        frame_target_resolve_rects(&target, nullptr, 0);
        glfwSwapBuffers(window);
        if (first_frame) {
            freed_heap_give_back(); /* as Tarrow's renderer does after its first frame */
            first_frame = false;
        }
        glfwPollEvents();
        meter.frame_presented();
    }
    meter.report("glfw-floor");
    frame_target_destroy(&target);
    glfwDestroyWindow(window);
    glfwTerminate();
    return 0;
}
