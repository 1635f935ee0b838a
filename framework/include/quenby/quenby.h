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
 * the 25th argument (a piece) lands where the count goes, so the call does
 * not compile as C++ and warns in C (-Wint-conversion, an error with -Werror). */
#define TARROW_COUNT_PIECES(...)                                                                                 \
    TARROW_PIECE_N_(__VA_ARGS__, 24u, 23u, 22u, 21u, 20u, 19u, 18u, 17u, 16u, 15u, 14u, 13u, 12u, 11u, 10u, 9u, 8u, \
                    7u, 6u, 5u, 4u, 3u, 2u, 1u, )
#define TARROW_PIECE_N_(p1, p2, p3, p4, p5, p6, p7, p8, p9, p10, p11, p12, p13, p14, p15, p16, p17, p18, p19, p20, \
                        p21, p22, p23, p24, n, ...)                                                              \
    n

TARROW_BEGIN_C

/* The framework owns every record below; nothing is locked, so call it from
 * one thread only. How long a pointer to a record stays valid:
 * - game: from game_create until game_destroy (inside a frame, until the
 *   frame is over) or game_deinit; games_run_all does not destroy games.
 * - plugin: until plugin_destroy or its game goes; a record a module made and
 *   left behind is destroyed (with a warning) when the module leaves the game.
 * - service, event: until their owning plugin record is destroyed, which
 *   destroys them; there is no call that destroys one alone. So a plugin may
 *   keep those of a plugin initialised before it until its own plugin_deinit:
 *   plugins are deinitialised in the reverse of their init order.
 * - the name and type_info of a record live as long as the record. */
typedef struct game game;
typedef struct plugin plugin;
typedef struct service service;
typedef struct event event;

/* exec(service, result slot or null, argument vector). A string argument's
 * entry is the string itself, every other entry points to the value. A
 * service with a result stores it only when the slot is not null; the game is
 * svc->owner->game. */
typedef void (*service_func)(service* svc, void* result, void** argv);
/* listener(event, argument vector or null), called by event_fire. The vector
 * points into the firing plugin's state: valid only during the call. */
typedef void (*event_listener_func)(event* evt, void** argv);

/* How a game takes part in a session; game_create accepts only these. */
enum game_mode {
    GAME_MODE_CLIENT = 1, /* joins a host game (game_connect) */
    GAME_MODE_HOST = 2
};

/* What a plugin is written in, as plugin_set_programming_language records
 * it. The framework only keeps the value. */
enum plugin_language {
    PLUGIN_LANGUAGE_UNKNOWN = 0,
    PLUGIN_LANGUAGE_NATIVE = 1 /* C or C++, built against the C ABI */
};

/* llog levels; a level above LLOG_FATAL is written with the tag "log". */
enum llog_level {
    LLOG_PROGRESS = 0, /* "[progress]": work done */
    LLOG_WARNING = 1,  /* "[warning]": something is off, work goes on */
    LLOG_ERROR = 2,    /* "[error]": an operation failed */
    LLOG_FATAL = 3     /* "[fatal]": a failure that stops start-up */
};

struct game {
    map plugin_globals; /* per-game plugin records, keyed by hash of the plugin name */
    const char* name;   /* the framework's copy of the name given to game_create */
};

struct plugin {
    struct game* game; /* the game the record belongs to */
    const char* name;  /* the framework's copy of the name given to plugin_create */
};

struct service {
    plugin* owner;             /* the plugin that registered it */
    service_func exec;         /* call as svc->exec(svc, result or null, argv) */
    call_type_info* type_info; /* the signature, owned by the framework */
    const char* name;          /* the framework's copy of the dotted name */
};

typedef struct event_listener {
    event_listener_func listener;
    /* Load address of the object holding the listener's code: listeners of a
     * module are dropped when the module is unloaded. */
    const void* module;
} event_listener;

struct event {
    plugin* owner;              /* the plugin that registered it */
    unordered_vector listeners; /* of event_listener, in registration (firing) order; plugins only read it */
    call_type_info* type_info;  /* the signature, owned by the framework */
    const char* name;           /* the framework's copy of the dotted name */
};

/* Games */
/* Prepares the list of games; call once before the first game_create. */
TARROW_API void game_init(void);
/* Stops, deinitialises and unloads the plugins of every game left, then
 * destroys the games and forgets the plugin directory. Refused (logged)
 * inside a frame. */
TARROW_API void game_deinit(void);
/* Null for a null or empty name, a name already taken, an unknown mode or
 * no memory (the last three logged). Every game owns a plugin record "quenby"
 * with the event "render" (fired once per frame) and the service "game.quit"
 * (ends it). The name is copied. */
TARROW_API game* game_create(const char* name, uint32_t mode);
/* Links the game to another game of this process by name: 1 when found, 0
 * when not (or when it is the game itself). A connected game ends when the
 * game it joined ends, at once if that has ended already. */
TARROW_API int game_connect(game* g, const char* host_name);
/* Stops, deinitialises and unloads the game's plugins and destroys it.
 * Called inside a frame it only ends the game; the loop destroys it once
 * the frame is over. An unknown game does nothing. */
TARROW_API void game_destroy(game* g);
/* Asks the game, and the games connected to it, to end: games_run_all renders
 * them no more, not even later in the frame under way. */
TARROW_API void game_end(game* g);

/* Plugin modules. node is a YAML sequence of module names; each name is
 * loaded from <plugin folder>/<name>.so (see plugins_set_directory). All or nothing: every module is
 * opened and resolved, then all are initialised in list order, then started
 * in list order; on the first failure (logged with the module's name and the
 * reason) the ones done are stopped, deinitialised and unloaded in reverse
 * order and the call returns false. After a successful load, if the game has
 * the event "renderer_gl.close_window", a framework listener on it ends
 * every game: closing the window ends the program. A name with '/' or a
 * leading '.', or one the game already loaded, fails; an empty list loads
 * nothing and succeeds; a failed call leaves the plugins of earlier calls. */
TARROW_API bool load_plugins_from_yaml(game* g, ptree* node);
/* As load_plugins_from_yaml, but stops after plugin_init: the listed plugins are opened, checked and
 * initialised in list order and never started (no window opens; nothing listens for the close-window
 * event), for tools that list what plugins offer. All or nothing; false (logged) as there. The game's
 * plugins are deinitialised and closed in reverse order by game_destroy or game_deinit. */
TARROW_API bool plugins_init_from_yaml(game* g, ptree* node);
/* Runs every game until all have ended (SIGINT and SIGTERM end them all), then stops and unloads
 * their plugins; the games stay. Returns at once (logged) when already running. */
TARROW_API void games_run_all(void);
/* Catches SIGINT and SIGTERM from now on, as games_run_all does, so one that arrives during start-up ends the loop
 * at its first step instead of the process; returns the signal caught since the first call, 0 for none. */
TARROW_API int games_catch_signals(void);
/* Frames per second of games_run_all; 0 renders as fast as possible. */
TARROW_API void games_set_frame_rate(uint32_t frames_per_second);

/* Plugin records. plugin_create copies the texts and yields null for a
 * name the game already has; plugin_destroy also destroys the plugin's
 * services and events (with their listeners). */
/* A new plugin record of the game (category to web_address may be null); null also for an unknown
 * game, a null or empty name, or no memory. One made by a module goes with it if left behind. */
TARROW_API plugin* plugin_create(game* g, const char* name, const char* category, const char* author,
                                 const char* description, const char* web_address);
/* Records a plugin_language value for the plugin; an unknown record is ignored. */
TARROW_API void plugin_set_programming_language(plugin* p, uint32_t language);
/* Records the plugin's version; an unknown record is ignored. */
TARROW_API void plugin_set_version(plugin* p, uint32_t major, uint32_t minor, uint32_t patch);
/* Destroys the record and what it owns; an unknown record does nothing, and the game's own
 * "quenby" record is refused (logged). */
TARROW_API void plugin_destroy(plugin* p);

/* Services and events. A name the game already has, a null or empty name,
 * a null exec or null type information is refused (null): the caller keeps
 * and frees the type information. Once accepted the framework owns it and
 * frees it with the service or event. */
/* Registers a service of the owner's game under name (copied); refused also for an unknown owner
 * or no memory (a taken name is logged). The framework never checks exec against the type info. */
TARROW_API service* service_create(plugin* owner, const char* name, service_func exec, call_type_info* type_info);
/* The game's service of exactly that name, or null. */
TARROW_API service* service_get(game* g, const char* name);
/* Registers an event of the owner's game under name (copied), with no listeners; refused as for
 * service_create. */
TARROW_API event* event_create(plugin* owner, const char* name, call_type_info* type_info);
/* The game's event of exactly that name, or null. */
TARROW_API event* event_get(game* g, const char* name);
/* The same, with the signature given as type names: the type information is
 * built here, handed over on acceptance and destroyed on refusal, so a
 * plugin registers a table of services or events without bookkeeping.
 * Null when the type information cannot be built or the record is refused. */
/* service_create with the type information of return_type and the argument_count argument_types. */
TARROW_API service* service_create_with_signature(plugin* owner, const char* name, service_func exec,
                                                  const char* return_type, int32_t argument_count,
                                                  const char* const* argument_types);
/* event_create with the type information of "void" and the argument_count argument_types. */
TARROW_API event* event_create_with_signature(plugin* owner, const char* name, int32_t argument_count,
                                              const char* const* argument_types);
/* 1 when added (or already registered), 0 when the game has no such event,
 * the listener is null or memory runs out. The listener is called until the
 * event is destroyed or the module holding its code is unloaded from the
 * game; there is no call to remove it. */
TARROW_API int event_register_listener(game* g, const char* event_name, event_listener_func listener);
/* Calls every listener in list order with argv (null does nothing). A
 * listener registered while the event fires is first called at its next
 * firing; an event must not be destroyed by one of its own listeners. */
TARROW_API void event_fire(event* evt, void** argv);

/* Enumeration, for tools that list a game's interface (the records are as service_get and event_get give
 * them). The visitor must not create or destroy plugins, services or events while it runs. */
/* Called once per service with the context given to services_for_each. */
typedef void (*service_visit_func)(service* svc, void* context);
/* Called once per event with the context given to events_for_each. */
typedef void (*event_visit_func)(event* evt, void* context);
/* Calls visit for every service of the game in registry order (plugins in creation order, each plugin's
 * services in creation order); the number visited, 0 for an unknown game or a null visit. */
TARROW_API uint32_t services_for_each(game* g, service_visit_func visit, void* context);
/* Calls visit for every event of the game in registry order, as services_for_each; the number visited, 0
 * for an unknown game or a null visit. */
TARROW_API uint32_t events_for_each(game* g, event_visit_func visit, void* context);

/* Logging: one line "[level] game/plugin: pieces" on standard error (a null
 * game or plugin name is left out, a null piece counts as empty), the level
 * coloured when standard error is a terminal. */
/* The pieces are piece_count const char*; a message ending in a line break gets no second one.
 * Never fails: without memory a long line is cut. Prefer LLOG, which counts the pieces. */
TARROW_API void llog(uint32_t level, const game* g, const char* plugin_name, uint32_t piece_count, ...);
/* llog with the piece count counted by the preprocessor, so it cannot drift
 * from the pieces: LLOG(LLOG_ERROR, g, "menu", "File \"", name, "\" is bad").
 * One to 24 pieces; more do not compile. */
#define LLOG(level, g, plugin_name, ...) \
    llog((level), (g), (plugin_name), TARROW_COUNT_PIECES(__VA_ARGS__), __VA_ARGS__)
/* Writes "[critical] message" on standard error without allocating (the line is cut at about 500
 * bytes): the way to report that memory ran out. */
TARROW_API void llog_critical_use_no_memory(const char* message);

/* Where modules are loaded from: an ordered list of folders, the first one
 * holding <name>.so wins (and must pass the trust checks, or the load fails).
 * The list is the folders set here, then those of the environment variable
 * TARROW_PLUGIN_PATH (colon-separated, empty parts skipped), then the
 * default <executable dir>/../lib/tarrow. A module found in none is reported
 * with every folder tried. */
/* Replaces the folders set with path (copied; with or without a final '/'); null forgets them. 1, or 0
 * without memory (the old ones stay). */
TARROW_API int plugins_set_directory(const char* path);
/* Appends path (copied) to the folders set, searched after those before it; 1, or 0 for a null or
 * empty path or without memory. */
TARROW_API int plugins_add_directory(const char* path);
/* The first folder set, else the default ("lib/tarrow" when the executable cannot be found); valid until
 * the next plugins_set_directory or game_deinit. */
TARROW_API const char* plugins_get_directory(void);

/* Asset folders: every file a plugin opens for a menu file or a service
 * call (menus, fonts, images, shaders) is looked for inside them only. By
 * default they are the game's own folder (the working directory at their
 * first use, where the launcher runs) and the engine's installed one
 * (<executable dir>/../share/tarrow, when it exists), in that order. */
/* Adds a folder (absolute or relative to the working directory) after the others; 1, or 0 when it is
 * no folder (logged) or memory runs out. */
TARROW_API int assets_add_folder(const char* path);
/* Makes path (absolute or relative to the working directory) the game's own folder of the defaults in place of
 * the working directory, also when they were taken already; 1, or 0 when it is no folder (logged) or memory runs
 * out (nothing changes). */
TARROW_API int assets_set_game_folder(const char* path);
/* Forgets every folder, the default ones too: only the folders added afterwards are asked. */
TARROW_API void assets_clear_folders(void);
/* The path to open for name: in the first folder holding it, else where the first would (an open fails there as
 * for any missing file); a new string (free_string), or null for a null name, without memory (reported) or when
 * refused (logged for g and plugin_name with the name and why: absolute outside the folders, ".." or a link
 * leading out, not a regular file), which the name's and its links' text alone decide, never a file outside. */
TARROW_API char* assets_resolve(const game* g, const char* plugin_name, const char* name);

/* Game settings: texts a host program (the launcher, from its settings
 * file) files with a game for its plugins to read, such as "start_image". */
/* Sets key to a copy of value for the game, replacing an earlier value; 1, or 0 for an unknown game,
 * a null or empty key, a null value or no memory (the old value stays). */
TARROW_API int game_set_setting(game* g, const char* key, const char* value);
/* The game's value of key, or null when it has none; owned by the framework, valid until the key is
 * set again or the game is destroyed. */
TARROW_API const char* game_get_setting(const game* g, const char* key);
/* Files a copy of a whole section of the settings file (a YAML node with its children, such as
 * "input") under key, replacing an earlier one; a null node forgets it. 1, or 0 for an unknown game, a
 * null or empty key or no memory (reported; the old section stays). Texts and sections are apart. */
TARROW_API int game_set_setting_node(game* g, const char* key, const ptree* node);
/* The game's section filed under key, or null when it has none; owned by the framework (read it, do not
 * change it), valid until the key is filed again or the game is destroyed. */
TARROW_API ptree* game_get_setting_node(const game* g, const char* key);

/* Lookups: null when there is none. */
/* The game of that name. */
TARROW_API game* game_get(const char* name);
/* The game g joined with game_connect (null once that game is destroyed). */
TARROW_API game* game_get_host(const game* g);
/* The game's plugin record of that name. */
TARROW_API plugin* plugin_get(game* g, const char* name);
/* 1 once the game has ended (or for a game that does not exist). */
TARROW_API int game_has_ended(const game* g);
/* The rate set by games_set_frame_rate (60 by default). */
TARROW_API uint32_t games_get_frame_rate(void);

TARROW_END_C

#endif
