/* A test plugin for the launcher program: at start it logs the game's
 * "start_image" and "menu_watch" settings, some of the renderer's settings and
 * where the asset folders put fx/probe.vsh, so a run shows which game folder
 * and asset folder the settings chose and what they filed for the renderer. */
#include "../framework/plugins/plain_plugin.h" /* g_self, PLAIN_PLUGIN_STOP_AND_DEINIT */
#include "tarrow/string.h"                      /* free_string */

#include <stddef.h> /* size_t */

TARROW_API plugin* plugin_init(game* g)
{
    g_self = plugin_create(g, "folder_probe", "test", "Tarrow", "Reports the game's folders at start", NULL);
    return g_self;
}

TARROW_API int plugin_start(game* g)
{
    const char* start_image = game_get_setting(g, "start_image");
    LLOG(LLOG_PROGRESS, g, "folder_probe", "start_image ", start_image != NULL ? start_image : "unset");
    const char* menu_watch = game_get_setting(g, "menu_watch");
    LLOG(LLOG_PROGRESS, g, "folder_probe", "menu_watch ", menu_watch != NULL ? menu_watch : "unset");
    /* The renderer's settings, when the launcher filed them. */
    const char* const filed[] = {"window.width",     "window.title",  "screenshot.folder",
                                 "renderer.samples", "renderer.skip_unchanged", "renderer.resolve_drawn", "settings_file",
                                 "game_folder"};
    for (size_t i = 0; i < sizeof filed / sizeof filed[0]; ++i) {
        const char* value = game_get_setting(g, filed[i]);
        if (value != NULL) {
            LLOG(LLOG_PROGRESS, g, "folder_probe", filed[i], " ", value);
        }
    }
    char* shader = assets_resolve(g, "folder_probe", "fx/probe.vsh");
    LLOG(LLOG_PROGRESS, g, "folder_probe", "fx/probe.vsh at ", shader != NULL ? shader : "nowhere");
    free_string(shader);
    return 1;
}

PLAIN_PLUGIN_STOP_AND_DEINIT
