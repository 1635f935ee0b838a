/* The renderer plugin's per-game record: created at plugin_init, filed in
 * the game under the hash of the plugin name, removed at plugin_deinit. */
#include "glob.h"

#include <stdlib.h>

#include "tarrow/hash.h"
#include "tarrow/map.h"

uint32_t global_hash = 0;

glob* glob_create(game* g)
{
    if (global_hash == 0) {
        global_hash = hash_jenkins_oaat(RENDERER_GL_NAME, 11);
    }
    glob* record = static_cast<glob*>(calloc(1, sizeof(glob)));
    if (record == nullptr) {
        llog_critical_use_no_memory("malloc() failed in [renderer_gl] glob_create() - not enough memory");
        return nullptr;
    }
    record->game = g;
    if (map_insert(&g->plugin_globals, global_hash, record) == 0) {
        /* Either no memory or a record already filed for this game. */
        if (map_find(&g->plugin_globals, global_hash) == nullptr) {
            llog_critical_use_no_memory("malloc() failed in [renderer_gl] glob_create() - not enough memory");
        } else {
            LLOG(LLOG_ERROR, g, RENDERER_GL_NAME, "The plugin is already initialised for this game");
        }
        free(record);
        return nullptr;
    }
    return record;
}

void glob_destroy(game* g)
{
    free(map_erase(&g->plugin_globals, global_hash));
}

glob* glob_get(const game* g)
{
    if (g == nullptr || global_hash == 0) {
        return nullptr;
    }
    return static_cast<glob*>(map_find(&g->plugin_globals, global_hash));
}
