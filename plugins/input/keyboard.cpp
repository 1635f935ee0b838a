/* Keyboard listeners of the input plugin: a bound key fires its action at
 * once; the frame (frame.cpp) fires the repeats of a held direction. */
#include "keyboard.h"

#include <stdint.h>

#include "frame.h"
#include "glob.h"
#include "plugin_arguments.h"

void on_key_press(event* e, void** argv)
{
    uint32_t key = 0;
    glob* record = e != nullptr ? glob_get(e->owner->game) : nullptr;
    if (record != nullptr && argument_read(e, argv, 0, key)) {
        keys_press(record->keys, record->bindings, key, input_clock(), fire_action, record);
    }
}

void on_key_release(event* e, void** argv)
{
    uint32_t key = 0;
    glob* record = e != nullptr ? glob_get(e->owner->game) : nullptr;
    if (record != nullptr && argument_read(e, argv, 0, key)) {
        keys_release(record->keys, key);
    }
}
