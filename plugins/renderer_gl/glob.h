/* The renderer plugin's per-game record and the key it is filed under in
 * the game's plugin-globals map. */
#ifndef RENDERER_GL_GLOB_H
#define RENDERER_GL_GLOB_H

#include <stdint.h>

#include "quenby/quenby.h"

#define RENDERER_GL_NAME "renderer_gl"

struct glob {
    struct plugin* plugin; /* null until plugin_init stores it */
    struct game* game;     /* the game the record belongs to; named in log lines */
};

/* glob_create, glob_destroy, glob_get; global_hash is set by the first
 * glob_create and kept. */
#include "plugin_glob.h"

#endif
