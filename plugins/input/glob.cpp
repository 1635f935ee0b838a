/* The input plugin's per-game record: created at plugin_init, filed in the
 * game under the hash of the plugin name, removed at plugin_deinit. */
#include "glob.h"

#include <stdlib.h>

#include "tarrow/hash.h"
#include "tarrow/map.h"

uint32_t global_hash = 0;

namespace {
/* Records alive in all games: the key is reset only when the last one goes,
 * so the records of other games stay reachable. */
uint32_t g_records = 0;
}

glob* glob_create(game* g)
{
    global_hash = hash_jenkins_oaat("input", 5);
    if (map_key_exists(&g->plugin_globals, global_hash)) {
        LLOG(LLOG_ERROR, g, "input", "The plugin is already initialised for this game");
        return nullptr;
    }
    glob* record = static_cast<glob*>(calloc(1, sizeof(glob)));
    if (record == nullptr) {
        llog_critical_use_no_memory("malloc() failed in [input] glob_create() - not enough memory");
        return nullptr;
    }
    if (map_insert(&g->plugin_globals, global_hash, record) == 0) {
        llog_critical_use_no_memory("malloc() failed in [input] glob_create() - not enough memory");
        free(record);
        return nullptr;
    }
    ++g_records;
    return record;
}

void glob_destroy(game* g)
{
    glob* record = static_cast<glob*>(map_erase(&g->plugin_globals, global_hash));
    if (record == nullptr) {
        return;
    }
    free(record);
    if (--g_records == 0) {
        global_hash = 0;
    }
}

glob* glob_get(const game* g)
{
    if (g == nullptr || global_hash == 0) {
        return nullptr;
    }
    return static_cast<glob*>(map_find(&g->plugin_globals, global_hash));
}
