/* The framework's own view of its records: each public record is the first
 * member of a larger one that holds the state plugins never see, and the
 * helpers the framework's units share. Not installed. */
#ifndef QUENBY_INTERNAL_H
#define QUENBY_INTERNAL_H

#include <stdint.h>

#include "quenby/quenby.h"
#include "tarrow_cxx/scope_guard.h"
#include "tarrow/ordered_vector.h"

/* Name used for the framework's own log lines and for the built-in plugin
 * record every game owns. */
#define QUENBY_NAME "quenby"

/* One module file, opened once and shared by every game that lists it. */
struct module_file {
    char* path;
    void* handle;
    uint32_t users; /* loaded_plugin entries using it, across games */
    const void* base;
    plugin* (*init)(game*);
    int (*start)(game*);
    void (*stop)(game*);
    void (*deinit)(game*);
};

struct plugin_state {
    plugin pub;
    char* name;
    char* category;
    char* author;
    char* description;
    char* web_address;
    uint32_t language;
    uint32_t version[3];
    /* The module whose entry point was running when the record was made,
     * or null; its leftovers are destroyed when that module leaves the game. */
    module_file* module;
    ordered_vector services; /* of service_state*, in creation order */
    ordered_vector events;   /* of event_state*, in creation order */
};

struct service_state {
    service pub;
    service_state* next_same_hash; /* other names of this game with the same hash */
};

struct event_state {
    event pub;
    event_state* next_same_hash;
};

/* One module listed for one game. */
struct loaded_plugin {
    char* name; /* as listed in the settings */
    module_file* module;
    plugin_state* record; /* returned by plugin_init; null until then */
    uint64_t init_order;  /* process-wide sequence numbers, 0: not done */
    uint64_t start_order;
};

/* One setting of a game: a key and its text, both owned. */
struct game_setting {
    char* key;
    char* value; /* or null when only a section was filed under the key */
    ptree* node; /* the copied section of game_set_setting_node, or null */
};

struct game_state {
    game pub;
    uint32_t mode;
    bool ended;
    bool destroy_pending; /* game_destroy called inside a frame */
    game_state* host;     /* set by game_connect; a client ends with its host */
    plugin_state* builtin;
    event* evt_render;
    ordered_vector plugins; /* of plugin_state*, in creation order */
    ordered_vector loaded;  /* of loaded_plugin, in load order */
    map services;           /* name hash -> service_state* chain */
    map events;             /* name hash -> event_state* chain */
    ordered_vector settings; /* of game_setting, in the order first set */
};

namespace quenby {

using tarrow::scope_guard;

/* Every live game, in creation order (of game_state*). */
extern ordered_vector g_games;
/* True while games_run_all is inside a frame: destruction is deferred. */
extern bool g_in_frame;

/* The live record behind a public pointer, or null for a null or stale one. */
game_state* live_game(const game* g);
plugin_state* live_plugin(const plugin* p);
inline game_state* state_of(game* g) { return reinterpret_cast<game_state*>(g); }

/* Helpers (helpers.cpp) */
/* Whether a record name can be used: not null and not empty. */
inline bool valid_name(const char* name) { return name != nullptr && name[0] != '\0'; }
/* The key a name is filed under in the registry maps (never the reserved key). */
uint32_t name_key(const char* name);
/* Logs that an allocation of the named function failed, without allocating. */
void report_no_memory(const char* function);
/* A heap copy of text, or null (logged) when it cannot be allocated. */
char* copy_text(const char* text, const char* function);
/* Appends a pointer to a vector of pointers; false (logged) on failure. */
bool push_pointer(ordered_vector* vector, void* pointer, const char* function);
/* Removes the first occurrence of pointer, keeping the order of the rest. */
void erase_pointer(ordered_vector* vector, const void* pointer);

/* Plugin records (plugin.cpp) */
/* The framework's own record of a new game; null (logged) without memory. */
plugin_state* builtin_plugin_create(game_state* gs);
/* Destroys the record with its services and events and takes it off its game. */
void plugin_state_destroy(plugin_state* ps);
/* Destroys the records of gs that the module made and left behind. */
void destroy_records_of_module(game_state* gs, const module_file* module);

/* Services and events (registry.cpp) */
/* Destroys the plugin's services and events, newest first, and their storage. */
void destroy_services_and_events(plugin_state* ps);
/* Removes from every event of gs the listeners whose code lies in the
 * loaded object starting at base. */
void purge_listeners(game_state* gs, const void* base);

/* Module files (modules.cpp) */
/* The module named name in the plugin directory, opened and resolved, or the
 * one already open there (one more user); null (logged) on failure. A module
 * file, its folder or the plugin folder that someone other than the user or
 * root could have written is refused before it is opened. */
module_file* module_acquire(game_state* gs, const char* name);
/* Lets one user go; the last one purges the module's listeners from every
 * game and closes it. */
void module_release(module_file* m);
/* Drops the module table and the plugin directory (after the last game). */
void modules_deinit();

/* Loader (loader.cpp) */
/* The module whose entry point is running, for tagging new plugin records. */
extern module_file* g_running_module;
/* Logs why a listed plugin could not be loaded: reason, then detail. */
void load_failed(game_state* gs, const char* name, const char* reason, const char* detail = nullptr);
/* Stops, deinitialises and unloads the plugins of one game (null: of every
 * game): stops in reverse start order, then deinitialises in reverse init
 * order across all of them, then unloads every module. */
void unload_plugins(game_state* only);

/* Games (game.cpp) */
/* Destroys the game's plugin records and storage and takes it off g_games;
 * its plugins must be unloaded already. */
void game_state_free(game_state* gs);

}

#endif
