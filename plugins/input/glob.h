/* The input plugin's per-game record and the key it is filed under in the
 * game's plugin-globals map. */
#ifndef INPUT_GLOB_H
#define INPUT_GLOB_H

#include <stdint.h>

#include "actions.h"
#include "bindings.h"
#include "quenby/quenby.h"

#define INPUT_NAME "input"

/* The most gamepads polled (GLFW's joystick slots). */
inline constexpr int k_pad_slots = 16;

/* The input plugin's state for one game (allocated zero-filled). */
struct glob {
    struct plugin* plugin;
    /* This game's events, fired for input seen in this game; null where
     * another plugin holds the name. */
    event* evt_mouse_clicked;
    event* evt_mouse_press;
    event* evt_mouse_release;
    event* evt_mouse_move;
    event* evt_up;
    event* evt_down;
    event* evt_left;
    event* evt_right;
    event* evt_action;
    event* evt_cancel;
    event* evt_mouse_press_at;
    event* evt_mouse_release_at;
    event* evt_mouse_move_to;
    /* Read from the game's "input" settings at start. */
    input_bindings bindings;
    key_mapper keys;
    pad_tracker pads[k_pad_slots];
    /* Between plugin_start and plugin_stop: only then is the frame's poll run. */
    bool started;
};

/* The record's event of a game action ("input.up" .. "input.cancel"). */
event* glob_action_event(const glob* record, input_action a);

/* glob_create, glob_destroy, glob_get; global_hash is 0 again once no game
 * holds a record. */
#include "plugin_glob.h"

#endif
