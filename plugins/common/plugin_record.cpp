/* The per-game record's key and messages, shared by every plugin's
 * records; the typed create, find and destroy are in the header. */
#include "plugin_record.h"

#include <stdio.h>
#include <string.h>

#include "tarrow/hash.h"

bool per_game_claim_key(const char* plugin_name, uint32_t* key, game* g)
{
    if (*key == 0) {
        *key = hash_jenkins_oaat(plugin_name, static_cast<int32_t>(strlen(plugin_name)));
    }
    if (map_key_exists(&g->plugin_globals, *key)) {
        LLOG(LLOG_ERROR, g, plugin_name, "The plugin is already initialised for this game");
        return false;
    }
    return true;
}

bool per_game_file(const char* plugin_name, uint32_t key, game* g, void* record)
{
    if (map_insert(&g->plugin_globals, key, record) == 0) {
        plugin_report_no_memory(plugin_name, "glob_create");
        return false;
    }
    return true;
}

void plugin_report_no_memory(const char* plugin_name, const char* function)
{
    /* Built on the stack: there may be no memory for anything else. */
    char message[160];
    snprintf(message, sizeof message, "malloc() failed in [%s] %s() - not enough memory", plugin_name, function);
    llog_critical_use_no_memory(message);
}
