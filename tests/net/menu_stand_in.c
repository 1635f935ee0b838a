/* A stand-in for the menu plugin on a net client: "menu.set_active_screen"
 * with the menu's signature, which fires "stand_in.screen_shown" with the
 * menu and screen names it was given. Listed before net_module, it starts
 * first and logs "saw net.connected" when the net plugin's start fires it. */
#include <stddef.h>

#include "../framework/plugins/plain_plugin.h" /* g_self, PLAIN_PLUGIN_STOP_AND_DEINIT */

static const char* const k_types[] = {"const char*", "const char*"};

static void set_active_screen_wrapper(service* svc, void* result, void** argv)
{
    (void)result;
    event* e = event_get(svc->owner->game, "stand_in.screen_shown");
    if (e != NULL) {
        event_fire(e, argv);
    }
}

TARROW_API plugin* plugin_init(game* g)
{
    g_self = plugin_create(g, "menu_stand_in", "test", "Tarrow", "Records the screen a net client shows", NULL);
    if (g_self == NULL ||
        !service_create_with_signature(g_self, "menu.set_active_screen", set_active_screen_wrapper, "void", 2,
                                       k_types) ||
        !event_create_with_signature(g_self, "stand_in.screen_shown", 2, k_types)) {
        return NULL;
    }
    return g_self;
}

static void on_connected(event* e, void** argv)
{
    (void)argv;
    LLOG(LLOG_PROGRESS, e->owner->game, "menu_stand_in", "saw ", e->name);
}

TARROW_API int plugin_start(game* g) { return event_register_listener(g, "net.connected", on_connected); }

PLAIN_PLUGIN_STOP_AND_DEINIT
