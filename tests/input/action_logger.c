/* A test plugin for the end-to-end run: it logs every game action and mouse
 * press the input plugin fires, one progress line each ("fired input.up",
 * "fired input.mouse_press_at 1 0.00 0.00"), so a run's log shows what real
 * keys and clicks became. */
#include <stdint.h>
#include <stdio.h>

#include "../framework/plugins/plain_plugin.h" /* g_self, PLAIN_PLUGIN_STOP_AND_DEINIT */

static void on_action(event* e, void** argv)
{
    (void)argv;
    LLOG(LLOG_PROGRESS, e->owner->game, "action_logger", "fired ", e->name);
}

static void on_press_at(event* e, void** argv)
{
    char line[96];
    snprintf(line, sizeof line, "%u %.2f %.2f", (unsigned)*(const uint32_t*)argv[0], *(const double*)argv[2],
             *(const double*)argv[3]);
    LLOG(LLOG_PROGRESS, e->owner->game, "action_logger", "fired ", e->name, " ", line);
}

TARROW_API plugin* plugin_init(game* g)
{
    g_self = plugin_create(g, "action_logger", "test", "Tarrow", "Logs the input plugin's actions", NULL);
    return g_self;
}

TARROW_API int plugin_start(game* g)
{
    static const char* const actions[] = {"input.up",    "input.down",   "input.left",
                                          "input.right", "input.action", "input.cancel"};
    for (size_t i = 0; i < sizeof actions / sizeof actions[0]; ++i) {
        if (!event_register_listener(g, actions[i], on_action)) {
            return 0;
        }
    }
    return event_register_listener(g, "input.mouse_press_at", on_press_at);
}

PLAIN_PLUGIN_STOP_AND_DEINIT
