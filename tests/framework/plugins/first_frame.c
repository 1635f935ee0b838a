/* A test plugin that logs the first frame of its game, so a test driving a
 * program knows the run loop has begun. */
#include "plain_plugin.h"

static int g_seen = 0;

static void on_render(event* evt, void** argv)
{
    (void)argv;
    if (!g_seen) {
        g_seen = 1;
        LLOG(LLOG_PROGRESS, evt->owner->game, "first_frame", "first frame");
    }
}

TARROW_API plugin* plugin_init(game* g)
{
    g_seen = 0;
    g_self = plugin_create(g, "first_frame", "test", "Tarrow", "Reports the first frame", NULL);
    return g_self;
}

TARROW_API int plugin_start(game* g) { return event_register_listener(g, "render", on_render); }

PLAIN_PLUGIN_STOP_AND_DEINIT
