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

/* The number of its 1 to 24 arguments, as an unsigned constant. With more,
 * the 25th argument (a piece) lands where the count goes and the call does
 * not compile. */
#define TARROW_COUNT_PIECES(...)                                                                                 \
    TARROW_PIECE_N_(__VA_ARGS__, 24u, 23u, 22u, 21u, 20u, 19u, 18u, 17u, 16u, 15u, 14u, 13u, 12u, 11u, 10u, 9u, 8u, \
                    7u, 6u, 5u, 4u, 3u, 2u, 1u, )
#define TARROW_PIECE_N_(p1, p2, p3, p4, p5, p6, p7, p8, p9, p10, p11, p12, p13, p14, p15, p16, p17, p18, p19, p20, \
                        p21, p22, p23, p24, n, ...)                                                              \
    n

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

/* What a plugin is written in, as plugin_set_programming_language records
 * it. The framework only keeps the value. */
enum plugin_language {
    PLUGIN_LANGUAGE_UNKNOWN = 0,
    PLUGIN_LANGUAGE_NATIVE = 1 /* C or C++, built against the C ABI */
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
    /* Load address of the object holding the listener's code: listeners of a
     * module are dropped when the module is unloaded. */
    const void* module;
} event_listener;

struct event {
    plugin* owner;
    unordered_vector listeners; /* of event_listener */
    call_type_info* type_info;
    const char* name;
};

/* Games */
TARROW_API void game_init(void);
/* Stops, deinitialises and unloads the plugins of every game left, then
 * destroys the games. Not to be called from inside a frame. */
TARROW_API void game_deinit(void);
/* Null for a null or empty name, a name already taken, an unknown mode or
 * no memory. Every game owns a plugin record "quenby" with the event
 * "render" (fired once per frame) and the service "game.quit" (ends it). */
TARROW_API game* game_create(const char* name, uint32_t mode);
/* Links the game to another game of this process by name: 1 when found, 0
 * when not (or when it is the game itself). A connected game ends when the
 * game it joined ends. */
TARROW_API int game_connect(game* g, const char* host_name);
/* Stops, deinitialises and unloads the game's plugins and destroys it.
 * Called inside a frame it only ends the game; the loop destroys it once
 * the frame is over. */
TARROW_API void game_destroy(game* g);
/* Asks the game to end: games_run_all stops rendering it after this frame. */
TARROW_API void game_end(game* g);

/* Plugin modules. node is a YAML sequence of module names; each name is
 * loaded from <plugin directory>/<name>.so. All or nothing: every module is
 * opened and resolved, then all are initialised in list order, then started
 * in list order; on the first failure (logged with the module's name and the
 * reason) the ones done are stopped, deinitialised and unloaded in reverse
 * order and the call returns false. After a successful load, if the game has
 * the event "renderer_gl.close_window", a framework listener on it ends
 * every game: closing the window ends the program. */
TARROW_API bool load_plugins_from_yaml(game* g, ptree* node);
/* Runs every game until all have ended, then stops and unloads their plugins. */
TARROW_API void games_run_all(void);
/* Frames per second of games_run_all; 0 renders as fast as possible. */
TARROW_API void games_set_frame_rate(uint32_t frames_per_second);

/* Plugin records. plugin_create copies the texts and yields null for a
 * name the game already has; plugin_destroy also destroys the plugin's
 * services and events (with their listeners). */
TARROW_API plugin* plugin_create(game* g, const char* name, const char* category, const char* author,
                                 const char* description, const char* web_address);
TARROW_API void plugin_set_programming_language(plugin* p, uint32_t language);
TARROW_API void plugin_set_version(plugin* p, uint32_t major, uint32_t minor, uint32_t patch);
TARROW_API void plugin_destroy(plugin* p);

/* Services and events. A name the game already has, a null or empty name,
 * a null exec or null type information is refused (null): the caller keeps
 * and frees the type information. Once accepted the framework owns it and
 * frees it with the service or event. */
TARROW_API service* service_create(plugin* owner, const char* name, service_func exec, call_type_info* type_info);
TARROW_API service* service_get(game* g, const char* name);
TARROW_API event* event_create(plugin* owner, const char* name, call_type_info* type_info);
TARROW_API event* event_get(game* g, const char* name);
/* The same, with the signature given as type names: the type information is
 * built here, handed over on acceptance and destroyed on refusal, so a
 * plugin registers a table of services or events without bookkeeping.
 * Events return "void". Null when the type information cannot be built or
 * the record is refused. */
TARROW_API service* service_create_with_signature(plugin* owner, const char* name, service_func exec,
                                                  const char* return_type, int32_t argument_count,
                                                  const char* const* argument_types);
TARROW_API event* event_create_with_signature(plugin* owner, const char* name, int32_t argument_count,
                                              const char* const* argument_types);
/* 1 when added (or already registered), 0 when the game has no such event. */
TARROW_API int event_register_listener(game* g, const char* event_name, event_listener_func listener);
/* Calls every listener in list order. A listener registered while the
 * event fires is first called at its next firing; an event must not be
 * destroyed by one of its own listeners. */
TARROW_API void event_fire(event* evt, void** argv);

/* Logging: one line "[level] game/plugin: pieces" on standard error (a null
 * game or plugin name is left out, a null piece counts as empty), the level
 * coloured when standard error is a terminal. */
TARROW_API void llog(uint32_t level, const game* g, const char* plugin_name, uint32_t piece_count, ...);
/* llog with the piece count counted by the preprocessor, so it cannot drift
 * from the pieces: LLOG(LLOG_ERROR, g, "menu", "File \"", name, "\" is bad").
 * One to 24 pieces; more do not compile. */
#define LLOG(level, g, plugin_name, ...) \
    llog((level), (g), (plugin_name), TARROW_COUNT_PIECES(__VA_ARGS__), __VA_ARGS__)
TARROW_API void llog_critical_use_no_memory(const char* message);

/* Where modules are loaded from. By default <executable dir>/../lib/tarrow;
 * a path replaces it (copied; 1, or 0 without memory), null restores the
 * default. The directory text stays valid until the next change. */
TARROW_API int plugins_set_directory(const char* path);
TARROW_API const char* plugins_get_directory(void);

/* Lookups: null when there is none. */
TARROW_API game* game_get(const char* name);
TARROW_API game* game_get_host(const game* g);
TARROW_API plugin* plugin_get(game* g, const char* name);
/* 1 once the game has ended (or for a game that does not exist). */
TARROW_API int game_has_ended(const game* g);
/* The rate set by games_set_frame_rate (60 by default). */
TARROW_API uint32_t games_get_frame_rate(void);

TARROW_END_C

#endif
