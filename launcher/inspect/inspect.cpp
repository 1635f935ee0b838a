// The inspector's run: the listed plugins loaded by the framework up to
// plugin_init, listed, then unloaded with the game.
#include "inspect.h"

#include "init.h" // init_read_settings, g_settings_doc
#include "listing.h"
#include "quenby/quenby.h"
#include "tarrow/yaml.h"

int inspect_run(inspect_format format, FILE* out)
{
    game* g = game_create("localhost", GAME_MODE_HOST);
    if (g == nullptr) {
        LLOG(LLOG_FATAL, nullptr, INSPECT_NAME, "Failed to create game");
        return 1;
    }
    ptree* list = nullptr;
    const bool loaded = init_read_settings(g, &list) == settings_status::listed && plugins_init_from_yaml(g, list);
    if (loaded) {
        const listing l = listing_of(g);
        if (format == inspect_format::json) {
            listing_write_json(l, out);
        } else {
            listing_write_text(l, out);
        }
        fflush(out);
    }
    game_destroy(g); /* plugin_deinit in reverse order, then the modules are closed */
    yaml_destroy(g_settings_doc);
    g_settings_doc = nullptr;
    return loaded ? 0 : 1;
}
