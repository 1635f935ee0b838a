/* A plugin's per-game record: allocated zero-filled, filed in the game's
 * plugin-globals map under hash_jenkins_oaat of the plugin name (one key for
 * the module), found through the game, freed when the plugin leaves it. */
#ifndef PLUGIN_COMMON_PLUGIN_RECORD_H
#define PLUGIN_COMMON_PLUGIN_RECORD_H

#include <stdint.h>
#include <stdlib.h>

#include <type_traits>

#include "quenby/quenby.h"
#include "tarrow/map.h"
#include "tarrow/memory.h" /* memory_calloc: the allocation hook */

/* What happens to the key when the last record goes. */
enum class key_lifetime {
    kept,                  /* computed once, kept while the module is loaded */
    reset_with_last_record /* back to 0 once no game holds a record */
};

/* The description of one plugin's records, and the count of those alive. */
template <typename Record> struct per_game {
    const char* plugin_name;
    uint32_t* key; /* the plugin's global_hash */
    key_lifetime lifetime;
    void (*setup)(Record* record, game* g); /* fills a fresh record before it is filed; may be null */
    void (*release)(Record* record);        /* frees what a record holds before it is freed; may be null */
    uint32_t live = 0;                      /* records alive in all games */
};

/* Sets *key to the hash of the plugin name while it is 0. False (logged as
 * "The plugin is already initialised for this game") when g already has a
 * record under the key. */
bool per_game_claim_key(const char* plugin_name, uint32_t* key, game* g);
/* Files record in g under key; false, reported as out of memory, when the
 * map cannot take it. */
bool per_game_file(const char* plugin_name, uint32_t key, game* g, void* record);
/* Reports "malloc() failed in [<plugin name>] <function>() - not enough memory"; allocates nothing. */
void plugin_report_no_memory(const char* plugin_name, const char* function);

/* Creates, sets up and files g's record; null when g has one already or on
 * allocation failure (each reported, nothing filed). The game owns nothing:
 * per_game_destroy frees it. */
template <typename Record> Record* per_game_create(per_game<Record>& kind, game* g)
{
    static_assert(std::is_trivially_default_constructible_v<Record> && std::is_trivially_destructible_v<Record>,
                  "a per-game record is a plain record, allocated zero-filled");
    if (!per_game_claim_key(kind.plugin_name, kind.key, g)) {
        return nullptr;
    }
    Record* record = static_cast<Record*>(memory_calloc(1, sizeof(Record)));
    if (record == nullptr) {
        plugin_report_no_memory(kind.plugin_name, "glob_create");
        return nullptr;
    }
    if (kind.setup != nullptr) {
        kind.setup(record, g);
    }
    if (!per_game_file(kind.plugin_name, *kind.key, g, record)) {
        if (kind.release != nullptr) {
            kind.release(record);
        }
        free(record);
        return nullptr;
    }
    ++kind.live;
    return record;
}

/* g's record, or null (also for a null game). */
template <typename Record> Record* per_game_find(const per_game<Record>& kind, const game* g)
{
    if (g == nullptr || *kind.key == 0) {
        return nullptr;
    }
    return static_cast<Record*>(map_find(&g->plugin_globals, *kind.key));
}

/* Takes g's record out of the game, releases and frees it; nothing when g
 * has none. Records of other games stay filed. */
template <typename Record> void per_game_destroy(per_game<Record>& kind, game* g)
{
    if (g == nullptr || *kind.key == 0) {
        return;
    }
    Record* record = static_cast<Record*>(map_erase(&g->plugin_globals, *kind.key));
    if (record == nullptr) {
        return;
    }
    if (kind.release != nullptr) {
        kind.release(record);
    }
    free(record);
    if (--kind.live == 0 && kind.lifetime == key_lifetime::reset_with_last_record) {
        *kind.key = 0;
    }
}

#endif
