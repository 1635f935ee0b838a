/* The input plugin's per-game record and the key it is filed under in the
 * game's plugin-globals map. */
#ifndef INPUT_GLOB_H
#define INPUT_GLOB_H

#include <stdint.h>

#include "quenby/quenby.h"

#define INPUT_NAME "input"

struct glob {
    struct plugin* plugin;
    /* This game's "input.mouse_clicked", fired for releases seen in this game. */
    event* evt_mouse_clicked;
};

/* glob_create, glob_destroy, glob_get; global_hash is 0 again once no game
 * holds a record. */
#include "plugin_glob.h"

#endif
