/* A test plugin whose start fails after it registered a "render" listener:
 * the framework must roll back and drop the listener with the module. */
#include <stddef.h> /* NULL */

#include "quenby/plugin_module.h"

static plugin* g_self = NULL;

static void on_render(event* evt, void** argv)
{
    (void)argv;
    LLOG(LLOG_ERROR, evt->owner->game, "start_fails", "render reached a plugin that failed to start");
}

TARROW_API plugin* plugin_init(game* g)
{
    LLOG(LLOG_PROGRESS, g, "start_fails", "init");
    g_self = plugin_create(g, "start_fails", "test", "Tarrow", "Fails to start", NULL);
    return g_self;
}

TARROW_API int plugin_start(game* g)
{
    LLOG(LLOG_PROGRESS, g, "start_fails", "start");
    event_register_listener(g, "render", on_render);
    return 0;
}

TARROW_API void plugin_stop(game* g) { llog(LLOG_PROGRESS, g, "start_fails", 1, "stop"); }

TARROW_API void plugin_deinit(game* g)
{
    LLOG(LLOG_PROGRESS, g, "start_fails", "deinit");
    plugin_destroy(g_self);
    g_self = NULL;
}

__attribute__((destructor)) static void on_unload(void) { llog(LLOG_PROGRESS, NULL, "start_fails", 1, "unload"); }
