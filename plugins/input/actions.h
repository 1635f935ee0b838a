/* From held keys and recorded gamepad states to game actions: which action a
 * press gives, when a held direction repeats (by clock time, not frames), and
 * how the d-pad, the stick with its dead zone and the buttons of a pad map.
 * No GLFW calls and no events: the plugin feeds key codes, pad states and
 * the time in, and fires the events of the actions that come out. */
#ifndef INPUT_ACTIONS_H
#define INPUT_ACTIONS_H

#include <stdint.h>

#include "bindings.h"

/* Receives each action as it happens. */
typedef void (*action_sink)(void* context, input_action a);

/* The one held direction that repeats: the one pressed last, while held. */
struct repeat_timer {
    bool active;
    input_action action;
    int32_t source; /* the key code (keys) or the action (pads) that holds it */
    double next;    /* clock time of the next repeat, in seconds */
};

/* Arms the timer: first repeat repeat_delay after now. */
void repeat_start(repeat_timer& t, input_action a, int32_t source, double now, const input_bindings& b);
/* Whether a repeat is due at now; when it is, the next one is set an
 * interval later (and never in the past: at most one repeat per call, so a
 * stalled frame gives one repeat, not a burst). */
bool repeat_due(repeat_timer& t, double now, const input_bindings& b);

/* A game's keyboard: only the repeat timer, since every press fires at once. */
struct key_mapper {
    repeat_timer repeat;
};

/* A key went down at now: fires its action (nothing for an unbound key). A
 * direction starts repeating; any other bound key ends the repeat. */
void keys_press(key_mapper& k, const input_bindings& b, uint32_t key, double now, action_sink sink, void* context);
/* A key went up: the repeat it held ends. */
void keys_release(key_mapper& k, uint32_t key);
/* Once a frame: fires the held direction when its repeat is due. */
void keys_tick(key_mapper& k, const input_bindings& b, double now, action_sink sink, void* context);

/* The buttons and axes of one pad, as GLFW's gamepad mapping gives them
 * (GLFWgamepadstate): buttons 0 A .. 14 d-pad left, 1 pressed; axes 0, 1 the
 * left stick and 2, 3 the right one, x right and y down from -1 to 1. */
struct pad_sample {
    uint8_t buttons[15];
    float axes[6];
};

/* What one pad holds between frames. */
struct pad_tracker {
    bool seen;    /* connected at the last update */
    uint8_t held; /* bit n: action n held at the last update */
    repeat_timer repeat;
};

/* The actions a sample holds (bit n for action n): its bound buttons, and the
 * stick's direction once it leans past the dead zone (along its larger axis;
 * a NaN axis counts as centred). */
uint8_t pad_held_actions(const pad_sample& s, const input_bindings& b);
/* One frame of one pad at now (sample null: not connected, which forgets it).
 * Fires each action that became held since the last update, in action order;
 * a pad's first sample only records what is held already. The direction that
 * became held last repeats while it stays held. */
void pad_update(pad_tracker& t, const pad_sample* sample, const input_bindings& b, double now, action_sink sink,
                void* context);

/* Reads pad slot's state into out: false when no gamepad is there. */
typedef bool (*pad_poll_func)(int slot, pad_sample* out);

/* One frame at now: the keyboard's due repeat, then each of the slots pads
 * as poll reports them, in slot order. */
void actions_frame(key_mapper& k, pad_tracker* pads, int slots, const input_bindings& b, double now,
                   pad_poll_func poll, action_sink sink, void* context);

#endif
