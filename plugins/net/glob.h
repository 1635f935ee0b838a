/* The net plugin's per-game record and the key it is filed under in the
 * game's plugin-globals map. */
#ifndef NET_GLOB_H
#define NET_GLOB_H

#include "quenby/quenby.h"

#define NET_NAME "net"

struct net_state;

/* The net plugin's state for one game (allocated zero-filled). */
struct glob {
    struct plugin* plugin;
    /* This game's events; null where another plugin holds the name. */
    event* evt_client_joined;
    event* evt_client_left;
    event* evt_connected;
    event* evt_disconnected;
    /* The role's state from plugin_start to plugin_stop (owned), else null. */
    net_state* state;
};

/* glob_create, glob_destroy, glob_get; global_hash is 0 again once no game
 * holds a record. */
#include "plugin_glob.h"

#endif
