/* The four exports every plugin module provides; the framework resolves all
 * of them before calling any. A fifth, optional one names the plugin API
 * version the module was built against. */
#ifndef QUENBY_PLUGIN_MODULE_H
#define QUENBY_PLUGIN_MODULE_H

#include "quenby/quenby.h"
#include "quenby/version.h" /* TARROW_PLUGIN_API_VERSION_MAJOR, _MINOR */

TARROW_BEGIN_C

/* Each is called with the game, on the loop thread, once per game that lists
 * the module (a module listed by several games is loaded once and shares its
 * module-wide state among them). load_plugins_from_yaml calls plugin_init for
 * every listed module, then plugin_start for each; unloading stops in the
 * reverse of the start order, then deinitialises in the reverse of the init
 * order, then closes the modules. */

/* Creates and files the per-game record, creates the plugin record, registers
 * services and events; returns the plugin record, one it made for this game
 * (null: failure). plugin_deinit does not follow a failure: undo first. */
TARROW_API plugin* plugin_init(game* g);
/* Resolves needed services and registers listeners; 1 on success, 0 on failure (after which
 * plugin_stop is not called, but plugin_deinit is). */
TARROW_API int plugin_start(game* g);
/* Stops the plugin; called only after its plugin_start succeeded, before any plugin_deinit. */
TARROW_API void plugin_stop(game* g);
/* Destroys the plugin record, then removes and frees the per-game record. Called for every
 * plugin whose plugin_init succeeded, also when a later step of its load failed. */
TARROW_API void plugin_deinit(game* g);

/* Optional: {major, minor} of the plugin API the module was built against,
 * read after the module passed the trust checks and before plugin_init. A
 * module built for another major version is refused (logged with both
 * versions); a module without it loads as before. Define it with
 * QUENBY_PLUGIN_API_VERSION_EXPORT(); in one source file of the module. */
TARROW_API extern const uint32_t plugin_api_version[2];
#ifdef __cplusplus
#define QUENBY_PLUGIN_API_LINKAGE_ extern "C" /* a namespace-scope const would be internal */
#else
#define QUENBY_PLUGIN_API_LINKAGE_
#endif
#define QUENBY_PLUGIN_API_VERSION_EXPORT()                                   \
    QUENBY_PLUGIN_API_LINKAGE_ TARROW_API const uint32_t plugin_api_version[2] = { \
        TARROW_PLUGIN_API_VERSION_MAJOR, TARROW_PLUGIN_API_VERSION_MINOR}

TARROW_END_C

#endif
