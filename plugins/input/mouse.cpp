/* Turns the renderer's raw mouse events into the input plugin's mouse
 * events: the position and held-buttons mask are kept here and handed out by
 * pointer. */
#include "mouse.h"

#include <stdint.h>

#include "glob.h"
#include "plugin_arguments.h"

mouse_state g_mouse = {0.0, 0.0, 0};

namespace {

/* The 8-bit mask bit of a button, or 0 for numbers the mask cannot hold. */
uint8_t button_bit(uint32_t button) { return button < 8 ? static_cast<uint8_t>(1u << button) : 0; }

/* The record of the game the event belongs to, or null. */
const glob* record_of(const event* e) { return e != nullptr ? glob_get(e->owner->game) : nullptr; }

/* The plain event (no arguments), then its companion with the button (or
 * none for a move), the mask and the position. */
void fire_pair(event* plain, event* detailed, uint32_t* button)
{
    event_fire(plain, nullptr);
    if (button != nullptr) {
        void* argv[] = {button, &g_mouse.buttons, &g_mouse.x, &g_mouse.y};
        event_fire(detailed, argv);
    } else {
        void* argv[] = {&g_mouse.buttons, &g_mouse.x, &g_mouse.y};
        event_fire(detailed, argv);
    }
}

}

void on_mouse_move(event* e, void** argv)
{
    double x = 0.0, y = 0.0;
    if (!arguments_read(e, argv, x, y)) {
        return;
    }
    g_mouse.x = x;
    g_mouse.y = y;
    const glob* record = record_of(e);
    if (record != nullptr) {
        fire_pair(record->evt_mouse_move, record->evt_mouse_move_to, nullptr);
    }
}

void on_mouse_button_press(event* e, void** argv)
{
    uint32_t button = 0;
    if (!argument_read(e, argv, 0, button)) {
        return;
    }
    g_mouse.buttons = static_cast<char>(static_cast<uint8_t>(g_mouse.buttons) | button_bit(button));
    const glob* record = record_of(e);
    if (record != nullptr) {
        fire_pair(record->evt_mouse_press, record->evt_mouse_press_at, &button);
    }
}

void on_mouse_button_release(event* e, void** argv)
{
    /* The click carries the mask after this release: the buttons still held,
     * so a plain click delivers 0. */
    uint32_t button = 0;
    const bool read = argument_read(e, argv, 0, button);
    if (read) {
        g_mouse.buttons = static_cast<char>(static_cast<uint8_t>(g_mouse.buttons) & ~button_bit(button));
    }
    /* Fire the events of the game the release happened in: the module-wide
     * handles belong to whichever game initialised the plugin last. A release
     * without its press still fires. */
    const glob* record = record_of(e);
    if (record == nullptr) {
        return;
    }
    void* clicked_argv[] = {&g_mouse.buttons, &g_mouse.x, &g_mouse.y};
    event_fire(record->evt_mouse_clicked, clicked_argv);
    if (read) {
        fire_pair(record->evt_mouse_release, record->evt_mouse_release_at, &button);
    }
}
