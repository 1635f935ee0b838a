/* per_game.h: the per-game record of an example module, shared by the
 * counter and its view. Each record begins with the plugin record it made
 * and is filed in the game's plugin-globals map under the hash of the plugin
 * name. Header-only (static functions). Plain C99. */
#ifndef COUNTER_PER_GAME_H
#define COUNTER_PER_GAME_H

#include <stdlib.h>
#include <string.h>

#include "quenby/quenby.h"
#include "tarrow/hash.h"

/* The map key of a plugin name. */
static uint32_t per_game_key(const char* name) { return hash_jenkins_oaat(name, (int32_t)strlen(name)); }

/* The game's record filed under the plugin name, or null. */
static void* per_game_find(game* g, const char* name) { return map_find(&g->plugin_globals, per_game_key(name)); }

/* A zero-filled record of size bytes (at least a plugin*, its first field,
 * set to the new plugin record, version 1.0.0), filed for the game; null when
 * memory runs out (reported) or the record is refused, with nothing left
 * behind. Undo with per_game_destroy. */
static void* per_game_create(game* g, const char* name, const char* description, size_t size)
{
    void* record = calloc(1, size);
    if (record == NULL) {
        llog_critical_use_no_memory("malloc() failed in an example plugin's plugin_init() - not enough memory");
        return NULL;
    }
    if (!map_insert(&g->plugin_globals, per_game_key(name), record)) {
        free(record);
        return NULL;
    }
    plugin* self = plugin_create(g, name, "example", "A Tarrow plugin author", description, NULL);
    if (self == NULL) {
        map_erase(&g->plugin_globals, per_game_key(name));
        free(record);
        return NULL;
    }
    plugin_set_programming_language(self, PLUGIN_LANGUAGE_NATIVE);
    plugin_set_version(self, 1, 0, 0);
    memcpy(record, &self, sizeof self);
    return record;
}

/* Destroys the record's plugin record (and its services and events), then
 * removes and frees the record; a game without one does nothing. */
static void per_game_destroy(game* g, const char* name)
{
    void* record = per_game_find(g, name);
    if (record == NULL) {
        return;
    }
    plugin* self = NULL;
    memcpy(&self, record, sizeof self);
    plugin_destroy(self);
    map_erase(&g->plugin_globals, per_game_key(name));
    free(record);
}

#endif
