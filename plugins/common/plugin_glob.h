/* The per-game record functions every plugin offers under the same names,
 * over its own record: a plugin's glob.h includes this once its struct glob
 * is complete, and its glob.cpp defines global_hash and g_records. */
#ifndef PLUGIN_COMMON_PLUGIN_GLOB_H
#define PLUGIN_COMMON_PLUGIN_GLOB_H

#include <stdint.h>

#include "plugin_record.h"
#include "quenby/quenby.h"

/* The key of the plugin's records in every game's plugin-globals map: the
 * hash of the plugin name while set (g_records.lifetime says until when). */
extern uint32_t global_hash;
/* The plugin's records in all games. */
extern per_game<glob> g_records;

/* Allocates the zero-filled record, sets it up and files it in the game;
 * null (reported) when the game has one already or on allocation failure. */
inline glob* glob_create(game* g) { return per_game_create(g_records, g); }
/* Takes the game's record out and frees it; nothing when it has none. */
inline void glob_destroy(game* g) { per_game_destroy(g_records, g); }
/* The game's record, or null. */
inline glob* glob_get(const game* g) { return per_game_find(g_records, g); }

#endif
