/* A test plugin for the launcher program that sends its own process a signal
 * from plugin_start (SIGNAL_NAME, set at build time, names the signal and the
 * plugin's module), as a user pressing Ctrl+C during start-up would. */
#include <signal.h>
#include <stddef.h> /* NULL */

#include "quenby/plugin_module.h"

#ifndef SIGNAL_NAME
#error "SIGNAL_NAME is SIGINT or SIGTERM"
#endif

static plugin* g_self = NULL;

TARROW_API plugin* plugin_init(game* g)
{
    g_self = plugin_create(g, PLUGIN_NAME, "test", "Tarrow", "Signals its process at start", NULL);
    return g_self;
}

TARROW_API int plugin_start(game* g)
{
    LLOG(LLOG_PROGRESS, g, PLUGIN_NAME, "raising ", SIGNAL_NAME == SIGINT ? "SIGINT" : "SIGTERM");
    raise(SIGNAL_NAME);
    return 1;
}

TARROW_API void plugin_stop(game* g) { (void)g; }

TARROW_API void plugin_deinit(game* g)
{
    (void)g;
    plugin_destroy(g_self);
    g_self = NULL;
}
