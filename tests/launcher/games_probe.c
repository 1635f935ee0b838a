/* A test plugin for the launcher program: when stopped it logs which games
 * the launcher set up, so a run shows whether a client game was made. */
#include <stddef.h> /* NULL */

#include "quenby/plugin_module.h"

static plugin* g_self = NULL;

TARROW_API plugin* plugin_init(game* g)
{
    g_self = plugin_create(g, "games_probe", "test", "Tarrow", "Reports the games at stop", NULL);
    return g_self;
}

TARROW_API int plugin_start(game* g)
{
    (void)g;
    return 1;
}

TARROW_API void plugin_stop(game* g)
{
    game* client = game_get("localclient");
    const char* seen = client == NULL                ? "no client game"
                       : game_get_host(client) == g ? "client game joined"
                                                    : "client game alone";
    LLOG(LLOG_PROGRESS, g, "games_probe", seen);
}

TARROW_API void plugin_deinit(game* g)
{
    (void)g;
    plugin_destroy(g_self);
    g_self = NULL;
}
