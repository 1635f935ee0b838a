/* A test module that calls "menu.button_create" from its plugin_init, while
 * the menu plugin listed before it is initialised but not yet started. */
#include "../framework/plugins/plain_plugin.h" /* g_self, PLAIN_PLUGIN_START, PLAIN_PLUGIN_STOP_AND_DEINIT */

TARROW_API plugin* plugin_init(game* g)
{
    service* create = service_get(g, "menu.button_create");
    if (create != NULL) {
        uint32_t id = 7;
        float x = 0.0f, y = 0.0f, width = 0.1f, height = 0.1f;
        void* argv[] = {NULL, &x, &y, &width, &height};
        create->exec(create, &id, argv);
        LLOG(LLOG_PROGRESS, g, "early_caller", id == 0 ? "no button" : "a button");
    }
    g_self = plugin_create(g, "early_caller", "test", "Tarrow", "Calls the menu before it starts", NULL);
    return g_self;
}

PLAIN_PLUGIN_START
PLAIN_PLUGIN_STOP_AND_DEINIT
