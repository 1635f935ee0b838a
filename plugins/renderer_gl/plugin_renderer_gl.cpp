/* The renderer plugin's module entry points and its frame: start brings up
 * GLFW, the window and the drawing passes in a fixed order, stop takes them
 * down in the reverse order, and each "render" event draws one frame. */
#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include "2d.h"
#include "events.h"
#include "glob.h"
#include "quenby/plugin_module.h"
#include "services.h"
#include "sprite.h"
#include "text_manager.h"
#include "text_wrapper.h"
#include "window.h"

namespace {

/* The game whose start brought the renderer up: the window is one per
 * process, so only one game at a time can have it. */
game* g_running_game = nullptr;

void on_render(event* evt, void** argv)
{
    (void)argv;
    /* The listener stays registered after a stop, also in a game that no
     * longer has the window. */
    if (!g_renderer_running || g_window.window == nullptr || evt == nullptr || evt->owner->game != g_running_game) {
        return;
    }
    window_begin_frame();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    draw_2d();
    sprite_draw();
    text_draw();
    window_present();
    glfwPollEvents();
    if (glfwWindowShouldClose(g_window.window)) {
        events_fire(evt_close_window, nullptr);
    }
}

void register_event_listeners(plugin* p) { event_register_listener(p->game, "render", on_render); }

/* The start-up steps in order; each one done is undone, in reverse, when a
 * later one fails, so a failed start leaves no window or GL objects. */
int start(glob* record)
{
    if (glfwInit() == GLFW_FALSE) {
        LLOG(LLOG_ERROR, record->game, RENDERER_GL_NAME, "Failed to initialise glfw");
        return 0;
    }
    if (window_init(record) == 0) {
        glfwTerminate();
        return 0;
    }
    glGetError();
    init_2d(record);
    if (text_manager_init(record) == 0) {
        text_manager_deinit();
        deinit_2d();
        window_deinit();
        glfwTerminate();
        return 0;
    }
    text_wrapper_init();
    sprite_init(record);
    return 1;
}

}

extern "C" {

TARROW_API plugin* plugin_init(game* g)
{
    glob* record = glob_create(g);
    if (record == nullptr) {
        return nullptr;
    }
    plugin* p = plugin_create(g, RENDERER_GL_NAME, "graphics", "The Tarrow developers", "The rendering backend for Tarrow",
                              "https://tarrow.invalid/");
    if (p == nullptr) {
        glob_destroy(g);
        return nullptr;
    }
    record->plugin = p;
    plugin_set_programming_language(p, PLUGIN_LANGUAGE_NATIVE);
    plugin_set_version(p, 0, 0, 1);
    register_services(p);
    register_events(p);
    if (g_renderer_running) {
        events_bind(g_running_game); /* the open window keeps reporting to its own game */
    }
    return p;
}

TARROW_API int plugin_start(game* g)
{
    glob* record = glob_get(g);
    if (record == nullptr) {
        return 0;
    }
    if (g_renderer_running) {
        LLOG(LLOG_ERROR, g, RENDERER_GL_NAME, "The renderer is already running for another game");
        return 0;
    }
    if (start(record) == 0) {
        return 0;
    }
    g_renderer_running = true;
    g_running_game = g;
    events_bind(g);
    register_event_listeners(record->plugin);
    uint32_t id = 0;
    sprite_create(record, "menu/join/join.png", 1, 1, 1, &id);
    return 1;
}

TARROW_API void plugin_stop(game* g)
{
    if (!g_renderer_running || g != g_running_game) {
        return;
    }
    sprite_deinit();
    text_wrapper_deinit();
    text_manager_deinit();
    deinit_2d();
    window_deinit();
    glfwTerminate();
    g_renderer_running = false;
    g_running_game = nullptr;
}

TARROW_API void plugin_deinit(game* g)
{
    glob* record = glob_get(g);
    if (record == nullptr) {
        return;
    }
    forget_events(g, g_running_game); /* before their records go with the plugin */
    plugin_destroy(record->plugin);
    glob_destroy(g);
}
}
