/* The input plugin's per-game record and the key it is filed under in the
 * game's plugin-globals map. */
#ifndef INPUT_GLOB_H
#define INPUT_GLOB_H

#include <stdint.h>

#include "quenby/quenby.h"

struct glob {
    struct plugin* plugin;
    /* This game's "input.mouse_clicked", fired for releases seen in this game. */
    event* evt_mouse_clicked;
};

/* hash_jenkins_oaat of "input" while a record exists, else 0. */
extern uint32_t global_hash;

/* Allocates the zero-filled record and files it in the game; null (reported
 * as out of memory) when it cannot be allocated or filed. */
glob* glob_create(game* g);
/* Removes the game's record and frees it. */
void glob_destroy(game* g);
/* The game's record, or null. */
glob* glob_get(const game* g);

#endif
