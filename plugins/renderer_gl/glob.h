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

/* hash_jenkins_oaat of "renderer_gl", set by the first glob_create. */
extern uint32_t global_hash;

/* Allocates the record and files it in the game; null (reported as out of
 * memory) when it cannot be allocated or filed. */
glob* glob_create(game* g);
/* Removes the game's record and frees it; global_hash keeps its value. */
void glob_destroy(game* g);
/* The game's record, or null. */
glob* glob_get(const game* g);

#endif
