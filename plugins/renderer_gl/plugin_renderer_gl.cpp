/* The renderer plugin's module entry points and its frame: start brings up
 * GLFW, the window and the drawing passes in the order of one step table,
 * stop takes them down in the reverse order, and each "render" event draws
 * one frame (or, when nothing drawn changed, leaves the last one shown). */
#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <string.h> /* strcmp */

#include "2d.h"
#include "events.h"
#include "glob.h"
#include "plugin_scaffold.h"
#include "quenby/plugin_module.h"
#include "services.h"
#include "shader_compiler.h"
#include "sprite.h"
#include "text_manager.h"
#include "text_wrapper.h"
#include "window.h"
#include "window_hints.h"

namespace {

/* The game whose start brought the renderer up: the window is one per
 * process, so only one game at a time can have it. */
game* g_running_game = nullptr;

/* The start's freed heap is given back after the first frame it draws. */
bool g_give_back_due = false;

void on_render(event* evt, void** argv)
{
    (void)argv;
    /* The listener stays registered after a stop, also in a game that no
     * longer has the window. */
    if (!g_renderer_running || g_window.window == nullptr || evt == nullptr || evt->owner->game != g_running_game) {
        return;
    }
    /* A frame with nothing new leaves the last one on screen. */
    if (window_frame_due(sprite_animated)) {
        window_begin_frame();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT); /* no depth buffer: its bit is harmless, and kept */
        draw_2d();
        sprite_draw();
        text_draw();
        window_present();
        if (g_give_back_due) {
            g_give_back_due = false;
            freed_heap_give_back();
        }
    }
    glfwPollEvents();
    /* Deliberate: the close flag is never cleared, so once the window asked
     * to close the event follows every frame; the window stays open until
     * the game stops rendering. */
    if (glfwWindowShouldClose(g_window.window)) {
        events_fire(evt_close_window, nullptr);
    }
}

const listener_row k_listeners[] = {{"render", on_render}};

/* A renderer that could not listen would never draw: without memory for the
 * listener the start fails. */
int register_event_listeners(glob* record) { return listener_rows_register(record->plugin, k_listeners) ? 1 : 0; }

int start_glfw(glob* record)
{
    if (window_glfw_init() == GLFW_FALSE) {
        LLOG(LLOG_ERROR, record->game, RENDERER_GL_NAME, "Failed to initialise glfw");
        return 0;
    }
    return 1;
}

/* Every program is linked by now (frame target, lines, text, sprites). */
void release_shader_compiler()
{
    shader_compiler_release();
    g_give_back_due = true;
}

/* Later GL error checks start clean. */
void discard_gl_error() { glGetError(); }

void mark_running(glob* record)
{
    g_renderer_running = true;
    g_running_game = record->game;
    events_bind(record->game);
}

void mark_stopped()
{
    g_renderer_running = false;
    g_running_game = nullptr;
}

/* Deliberate, though it looks like a leftover: every start loads this image
 * as a sprite and keeps no id. When the file loads the sprite takes an id
 * (later sprites count on from it) and is drawn like any other; a missing
 * file is only logged. sprite_deinit takes it down with the rest. A game
 * whose setting "start_image" is "false" starts without it. */
void load_join_image(glob* record)
{
    const char* wanted = game_get_setting(record->game, "start_image");
    if (wanted != nullptr && strcmp(wanted, "false") == 0) {
        return;
    }
    uint32_t id = 0;
    sprite_create(record, "menu/join/join.png", 1, 1, 1, &id);
}

using step = plugin_step<glob>;

/* The start order; a failed start and plugin_stop undo it from the bottom.
 * A failing window leaves its window to glfwTerminate (window.cpp). The
 * listener can fail only for lack of memory. */
const step k_start_order[] = {
    step::may_fail("glfw", start_glfw, glfwTerminate),
    step::may_fail("window", window_init, window_deinit),
    step::cannot_fail("gl error flag", discard_gl_error, nullptr),
    step::cannot_fail("2d shapes", init_2d, deinit_2d),
    step::may_fail("text manager", text_manager_init, text_manager_deinit),
    step::cannot_fail("text ids", text_wrapper_init, text_wrapper_deinit),
    step::cannot_fail("sprites", sprite_init, sprite_deinit),
    step::cannot_fail("shader compiler", release_shader_compiler, nullptr),
    step::cannot_fail("running", mark_running, mark_stopped),
    /* Not removed at stop: a stopped renderer's listener draws nothing. */
    step::may_fail("render listener", register_event_listeners, nullptr),
    step::cannot_fail("join image", load_join_image, nullptr),
};

const plugin_identity k_identity = {"graphics", "The Tarrow developers", "The rendering backend for Tarrow",
                                    "https://tarrow.invalid/", 0, 0, 1};

}

extern "C" {

QUENBY_PLUGIN_API_VERSION_EXPORT();

TARROW_API plugin* plugin_init(game* g)
{
    plugin* p = scaffold_plugin_init(g_records, g, k_identity, {register_services, register_events});
    if (p != nullptr && g_renderer_running) {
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
    return steps_start(k_start_order, record);
}

TARROW_API void plugin_stop(game* g)
{
    if (!g_renderer_running || g != g_running_game) {
        return;
    }
    steps_stop(k_start_order, glob_get(g));
}

TARROW_API void plugin_deinit(game* g)
{
    if (glob_get(g) != nullptr) {
        forget_events(g, g_running_game); /* before their records go with the plugin */
    }
    scaffold_plugin_deinit(g_records, g);
}
}
