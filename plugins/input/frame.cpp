/* The frame of the input plugin: keyboard repeats and gamepad polling, once
 * per "render" (after the renderer's poll when it was started first). */
#include "frame.h"

#include "glob.h"
#include "tarrow/platform.h" /* get_time_in_microseconds */

double input_clock(void) { return static_cast<double>(get_time_in_microseconds()) / 1e6; }

void fire_action(void* record, input_action a)
{
    event_fire(glob_action_event(static_cast<glob*>(record), a), nullptr);
}

void on_frame(event* e, void**)
{
    glob* record = e != nullptr ? glob_get(e->owner->game) : nullptr;
    if (record != nullptr && record->started) {
        actions_frame(record->keys, record->pads, k_pad_slots, record->bindings, input_clock(), pad_poll_glfw,
                      fire_action, record);
    }
}
