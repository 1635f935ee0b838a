/* A stand-in for the menu plugin: its "menu.load" logs the file it is given. */
#include "plain_plugin.h"

static void menu_load(service* svc, void* result, void** argv)
{
    LLOG(LLOG_PROGRESS, svc->owner->game, "menu_stub", "menu.load ", (const char*)argv[0]);
    if (result != NULL) {
        *(uint32_t*)result = 1;
    }
}

TARROW_API plugin* plugin_init(game* g)
{
    g_self = plugin_create(g, "menu_stub", "test", "Tarrow", "Loads no menu", NULL);
    const char* const one_string[] = {"const char*"};
    service_create_with_signature(g_self, "menu.load", menu_load, "uint32_t", 1, one_string);
    return g_self;
}

PLAIN_PLUGIN_START

PLAIN_PLUGIN_STOP_AND_DEINIT
