/* A test plugin offering a "menu.load" that does not take a file name: the
 * launcher must not call it with one. */
#include "plain_plugin.h"

static void menu_load(service* svc, void* result, void** argv)
{
    (void)result;
    (void)argv;
    LLOG(LLOG_ERROR, svc->owner->game, "bad_menu", "called with the wrong arguments");
}

TARROW_API plugin* plugin_init(game* g)
{
    g_self = plugin_create(g, "bad_menu", "test", "Tarrow", "A menu.load of another signature", NULL);
    const char* types[] = {"uint32_t"};
    call_type_info* info = dynamic_call_create_type_info("void", 1, types);
    if (info != NULL && service_create(g_self, "menu.load", menu_load, info) == NULL) {
        dynamic_call_destroy_type_info(info);
    }
    return g_self;
}

PLAIN_PLUGIN_START

PLAIN_PLUGIN_STOP_AND_DEINIT
