/* The input plugin's bindings: which keys and gamepad buttons give which game
 * action, how held directions repeat and how far the stick must lean, read
 * from the "input" section of the settings with the defaults for anything
 * missing or refused. Plain data and no GLFW calls, so tests build tables. */
#ifndef INPUT_BINDINGS_H
#define INPUT_BINDINGS_H

#include <stddef.h>
#include <stdint.h>

#include "tarrow/ptree.h"

/* The game actions, in the order of their events "input.up" to "input.cancel". */
enum input_action : uint8_t {
    ACTION_UP = 0,
    ACTION_DOWN,
    ACTION_LEFT,
    ACTION_RIGHT,
    ACTION_ACTION,
    ACTION_CANCEL,
    ACTION_COUNT,
    ACTION_NONE = 0xFF
};

/* The four directions repeat while held; action and cancel fire once a press. */
inline bool action_repeats(input_action a) { return a <= ACTION_RIGHT; }

/* Which stick leans the directions, if any. */
enum pad_stick : uint8_t { STICK_LEFT = 0, STICK_RIGHT = 1, STICK_NONE = 2 };

/* The most keys (or pad buttons) one action takes. */
inline constexpr size_t k_binding_limit = 8;

/* The codes bound to each action: GLFW key codes for keys, GLFW gamepad
 * button numbers (0 A .. 14 d-pad left) for pads. */
struct action_codes {
    uint16_t code[ACTION_COUNT][k_binding_limit];
    uint8_t count[ACTION_COUNT];
};

/* One game's bindings: the key and pad button codes of each action, the stick
 * and the timing of repeats. Plain data, copied by value. */
struct input_bindings {
    action_codes keys;
    action_codes pad_buttons;
    pad_stick stick;
    double dead_zone;       /* stick lean (0..1, length of the stick vector) at and below which it is centred */
    double repeat_delay;    /* seconds from a press to its first repeat */
    double repeat_interval; /* seconds between repeats */
};

/* The bindings a game gets without an "input" section. */
input_bindings bindings_defaults(void);

/* Receives one warning line about the settings (no trailing line break). */
typedef void (*bindings_warn_func)(void* context, const char* message);

/* The bindings of an "input" section (null: the defaults). Every value that
 * is refused (an unknown key or button name, a list where a number goes, a
 * number out of range, an unknown setting key) is warned about once, naming
 * the setting and the value, and that setting keeps its default. A key bound
 * in the section leaves the actions that only have it by default; a key the
 * section binds to two actions stays with the first (warned). Allocates
 * nothing. */
input_bindings bindings_from_settings(ptree* section, bindings_warn_func warn, void* context);

/* The action a key code gives, or ACTION_NONE. */
input_action bindings_key_action(const input_bindings& b, uint32_t key);

/* The GLFW key code of a key name ("Up", "w", "KP_Enter", "F5"; case does
 * not count), or -1 for none. */
int32_t key_code_of_name(const char* name);
/* The GLFW gamepad button number of a button name ("A", "dpad_up"), or -1. */
int32_t pad_button_of_name(const char* name);

/* The names of the actions as the settings and events spell them ("up" .. "cancel"). */
const char* action_name(input_action a);

#endif
