/* Turns the renderer's raw mouse events into "input.mouse_clicked": the
 * position and held-buttons mask are kept here and handed out by pointer. */
#include "mouse.h"

#include <stdint.h>

#include "glob.h"

mouse_state g_mouse = {0.0, 0.0, 0};

namespace {

/* The 8-bit mask bit of a button, or 0 for numbers the mask cannot hold. */
uint8_t button_bit(const void* argument)
{
    const uint32_t button = *static_cast<const uint32_t*>(argument);
    return button < 8 ? static_cast<uint8_t>(1u << button) : 0;
}

}

void on_mouse_move(event*, void** argv)
{
    if (argv == nullptr) {
        return;
    }
    g_mouse.x = *static_cast<const double*>(argv[0]);
    g_mouse.y = *static_cast<const double*>(argv[1]);
}

void on_mouse_button_press(event*, void** argv)
{
    if (argv == nullptr) {
        return;
    }
    g_mouse.buttons = static_cast<char>(static_cast<uint8_t>(g_mouse.buttons) | button_bit(argv[0]));
}

void on_mouse_button_release(event* e, void** argv)
{
    if (argv != nullptr) {
        g_mouse.buttons = static_cast<char>(static_cast<uint8_t>(g_mouse.buttons) & ~button_bit(argv[0]));
    }
    /* Fire the event of the game the release happened in: the module-wide
     * handle belongs to whichever game initialised the plugin last. */
    const glob* record = e != nullptr ? glob_get(e->owner->game) : nullptr;
    if (record == nullptr || record->evt_mouse_clicked == nullptr) {
        return;
    }
    void* clicked_argv[] = {&g_mouse.buttons, &g_mouse.x, &g_mouse.y};
    event_fire(record->evt_mouse_clicked, clicked_argv);
}
