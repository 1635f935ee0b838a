/* A test plugin whose "render" listener re-enters the framework while the
 * event fires: every firing it registers a second listener (which must
 * first run at the next firing), and on the third it ends its game. */
#include <stdio.h> /* snprintf */

#include "plain_plugin.h"

static uint32_t g_firings = 0;

static void say(game* g, const char* who)
{
    char count[16];
    snprintf(count, sizeof count, "%u", g_firings);
    LLOG(LLOG_PROGRESS, g, "reenter", who, " ", count);
}

static void second(event* evt, void** argv)
{
    (void)argv;
    say(evt->owner->game, "second");
}

static void first(event* evt, void** argv)
{
    (void)argv;
    game* g = evt->owner->game;
    ++g_firings;
    say(g, "first");
    event_register_listener(g, "render", second);
    if (g_firings == 3) {
        game_end(g);
    }
}

TARROW_API plugin* plugin_init(game* g)
{
    g_firings = 0;
    g_self = plugin_create(g, "reenter", "test", "Tarrow", "Re-enters while firing", NULL);
    return g_self;
}

TARROW_API int plugin_start(game* g) { return event_register_listener(g, "render", first); }

PLAIN_PLUGIN_STOP_AND_DEINIT
