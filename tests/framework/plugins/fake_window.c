/* A stand-in for the renderer's window: it creates "renderer_gl.close_window"
 * and fires it from its second frame on, as a window does once closed. */
#include "plain_plugin.h"

static event* evt_close_window = NULL;
static uint32_t g_frames = 0;

static void on_render(event* evt, void** argv)
{
    (void)argv;
    if (++g_frames >= 2) {
        LLOG(LLOG_PROGRESS, evt->owner->game, "fake_window", "close requested");
        event_fire(evt_close_window, NULL);
    }
}

TARROW_API plugin* plugin_init(game* g)
{
    g_frames = 0;
    g_self = plugin_create(g, "fake_window", "test", "Tarrow", "Asks to close", NULL);
    evt_close_window = event_create_with_signature(g_self, "renderer_gl.close_window", 0, NULL);
    return g_self;
}

TARROW_API int plugin_start(game* g) { return event_register_listener(g, "render", on_render); }

PLAIN_PLUGIN_STOP_AND_DEINIT
