/* A test plugin for the launcher program that sends its own process a signal
 * from plugin_start (SIGNAL_NAME, set at build time, names the signal and the
 * plugin's module), as a user pressing Ctrl+C during start-up would. */
#include <signal.h>

#include "../framework/plugins/plain_plugin.h" /* g_self, PLAIN_PLUGIN_STOP_AND_DEINIT */

#ifndef SIGNAL_NAME
#error "SIGNAL_NAME is SIGINT or SIGTERM"
#endif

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

PLAIN_PLUGIN_STOP_AND_DEINIT
