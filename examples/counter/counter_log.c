/* counter_log: a second example plugin that only listens. It registers a
 * listener on "counter.changed" (an event of another plugin, found by name)
 * and logs every count it hears. */
#include <stdio.h> /* snprintf */

#include "quenby/plugin_module.h"

static plugin* g_self = NULL; /* this example supports one game at a time */

/* argv[0] points to the new count; valid only during the call. */
static void on_changed(event* evt, void** argv)
{
    if (argv == NULL || argv[0] == NULL) {
        return;
    }
    char number[16];
    snprintf(number, sizeof number, "%u", (unsigned)*(const uint32_t*)argv[0]);
    LLOG(LLOG_PROGRESS, evt->owner->game, "counter_log", "Heard ", evt->name, ": ", number);
}

TARROW_API plugin* plugin_init(game* g)
{
    g_self = plugin_create(g, "counter_log", "example", "A Tarrow plugin author", "Logs the counter", NULL);
    return g_self;
}

/* Every plugin has been initialised before any starts, so the event exists
 * now whichever order the settings list the two plugins in. */
TARROW_API int plugin_start(game* g)
{
    if (!event_register_listener(g, "counter.changed", on_changed)) {
        LLOG(LLOG_ERROR, g, "counter_log", "There is no event \"counter.changed\": list the counter plugin too");
        return 0;
    }
    return 1;
}

TARROW_API void plugin_stop(game* g) { (void)g; }

TARROW_API void plugin_deinit(game* g)
{
    (void)g;
    plugin_destroy(g_self);
    g_self = NULL;
}
