/* The four exports every plugin module provides; the framework resolves all
 * of them before calling any. */
#ifndef QUENBY_PLUGIN_MODULE_H
#define QUENBY_PLUGIN_MODULE_H

#include "quenby/quenby.h"

TARROW_BEGIN_C

/* Creates and files the per-game record, creates the plugin record, registers
 * services and events; returns the plugin record (null: failure). */
TARROW_API plugin* plugin_init(game* g);
/* Resolves needed services and registers listeners; 1 on success, 0 on failure. */
TARROW_API int plugin_start(game* g);
TARROW_API void plugin_stop(game* g);
/* Destroys the plugin record, then removes and frees the per-game record. */
TARROW_API void plugin_deinit(game* g);

TARROW_END_C

#endif
