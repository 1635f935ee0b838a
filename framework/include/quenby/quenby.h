/* libquenby, the engine framework: games, plugin modules, the registry of
 * named services and events, the frame loop and logging.
 *
 * Records begin with the fields plugins read directly; the framework keeps
 * the rest of its state behind them. */
#ifndef QUENBY_H
#define QUENBY_H

#include <stdbool.h>
#include <stdint.h>

#include "tarrow/dynamic_call.h"
#include "tarrow/export.h"
#include "tarrow/map.h"
#include "tarrow/ptree.h"
#include "tarrow/unordered_vector.h"

TARROW_BEGIN_C

typedef struct game game;
typedef struct plugin plugin;
typedef struct service service;
typedef struct event event;

/* exec(service, result slot or null, argument vector). A string argument's
 * entry is the string itself, every other entry points to the value. */
typedef void (*service_func)(service* svc, void* result, void** argv);
/* listener(event, argument vector or null) */
typedef void (*event_listener_func)(event* evt, void** argv);

enum game_mode {
    GAME_MODE_CLIENT = 1,
    GAME_MODE_HOST = 2
};

enum llog_level {
    LLOG_PROGRESS = 0,
    LLOG_WARNING = 1,
    LLOG_ERROR = 2,
    LLOG_FATAL = 3
};

struct game {
    map plugin_globals; /* per-game plugin records, keyed by hash of the plugin name */
    const char* name;
};

struct plugin {
    game* game;
    const char* name;
};

struct service {
    plugin* owner;
    service_func exec;
    call_type_info* type_info;
    const char* name;
};

typedef struct event_listener {
    event_listener_func listener;
} event_listener;

struct event {
    plugin* owner;
    unordered_vector listeners; /* of event_listener */
    call_type_info* type_info;
    const char* name;
};

/* Games */
TARROW_API void game_init(void);
TARROW_API void game_deinit(void);
TARROW_API game* game_create(const char* name, uint32_t mode);
TARROW_API int game_connect(game* g, const char* host_name);
TARROW_API void game_destroy(game* g);
/* Asks the game to end: games_run_all stops rendering it after this frame. */
TARROW_API void game_end(game* g);

/* Plugin modules */
TARROW_API bool load_plugins_from_yaml(game* g, ptree* node);
/* Runs every game until all have ended, then stops and unloads their plugins. */
TARROW_API void games_run_all(void);
/* Frames per second of games_run_all; 0 renders as fast as possible. */
TARROW_API void games_set_frame_rate(uint32_t frames_per_second);

/* Plugin records */
TARROW_API plugin* plugin_create(game* g, const char* name, const char* category, const char* author,
                                 const char* description, const char* web_address);
TARROW_API void plugin_set_programming_language(plugin* p, uint32_t language);
TARROW_API void plugin_set_version(plugin* p, uint32_t major, uint32_t minor, uint32_t patch);
TARROW_API void plugin_destroy(plugin* p);

/* Services and events. On refusal (null) the caller keeps and frees the
 * type information; once accepted the framework owns it. */
TARROW_API service* service_create(plugin* owner, const char* name, service_func exec, call_type_info* type_info);
TARROW_API service* service_get(game* g, const char* name);
TARROW_API event* event_create(plugin* owner, const char* name, call_type_info* type_info);
TARROW_API event* event_get(game* g, const char* name);
TARROW_API int event_register_listener(game* g, const char* event_name, event_listener_func listener);
/* Calls every listener in list order. */
TARROW_API void event_fire(event* evt, void** argv);

/* Logging: one line of the pieces joined, on standard error. */
TARROW_API void llog(uint32_t level, const game* g, const char* plugin_name, uint32_t piece_count, ...);
TARROW_API void llog_critical_use_no_memory(const char* message);

TARROW_END_C

#endif
