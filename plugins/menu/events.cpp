/* The menu plugin's one event and its one listener. */
#include "events.h"

#include "button.h"
#include "glob.h"
#include "nav.h"
#include "plugin_arguments.h"
#include "plugin_rows.h"
#include "reload.h"

namespace {

/* Declares the id every firing carries. */
const event_row<glob> k_events[] = {
    {"menu.button_clicked", {"uint32_t"}, nullptr, &glob::evt_button_clicked},
};

/* GLFW's key codes, as "renderer_gl.key_press" carries them. */
constexpr uint32_t k_key_tab = 258;
constexpr uint32_t k_key_left_shift = 340;
constexpr uint32_t k_key_right_shift = 344;

/* The started record of the game whose event fired, or null. */
glob* started(const event* e)
{
    glob* record = e != nullptr ? glob_get(e->owner->game) : nullptr;
    return record != nullptr && record->started != 0 ? record : nullptr;
}

/* The input plugin's actions carry no arguments. */
template <void (*Action)(glob*)> void on_action(event* e, void**)
{
    if (glob* record = started(e); record != nullptr) {
        Action(record);
    }
}

template <nav_direction Direction> void on_direction(event* e, void**)
{
    if (glob* record = started(e); record != nullptr) {
        nav_move(record, Direction);
    }
}

void on_pointer_move(event* e, void** argv)
{
    double x = 0.0;
    double y = 0.0;
    if (glob* record = started(e); record != nullptr && arguments_read(e, argv, x, y)) {
        nav_pointer_move(record, x, y);
    }
}

template <void (*Handle)(glob*, uint32_t)> void on_number(event* e, void** argv)
{
    uint32_t number = 0;
    if (glob* record = started(e); record != nullptr && argument_read(e, argv, 0, number)) {
        Handle(record, number);
    }
}

void key_press(glob* record, uint32_t key)
{
    if (key == k_key_left_shift || key == k_key_right_shift) {
        record->nav.shift_held = 1;
    } else if (key == k_key_tab) {
        nav_tab_key(record, record->nav.shift_held != 0);
    }
}

void key_release(glob* record, uint32_t key)
{
    if (key == k_key_left_shift || key == k_key_right_shift) {
        record->nav.shift_held = 0;
    }
}

/* The click stays on "input.mouse_clicked" (every release); the press it
 * pairs with and the pointer come from the renderer, which reports them
 * whether or not the input plugin fires its own mouse events, so nothing is
 * counted twice. "input.mouse_move" (no arguments) only finds the hover
 * again at the last position the renderer gave. */
const listener_row k_listeners[] = {
    {"render", on_frame}, /* live reload */
    {"renderer_gl.mouse_move", on_pointer_move},
    {"renderer_gl.mouse_button_press", on_number<nav_button_press>},
    {"renderer_gl.mouse_button_release", on_number<nav_button_release>},
    {"renderer_gl.key_press", on_number<key_press>},
    {"renderer_gl.key_release", on_number<key_release>},
    {"input.mouse_move", on_action<nav_pointer_refresh>},
    {"input.up", on_direction<NAV_UP>},
    {"input.down", on_direction<NAV_DOWN>},
    {"input.left", on_direction<NAV_LEFT>},
    {"input.right", on_direction<NAV_RIGHT>},
    {"input.action", on_action<nav_action>},
    {"input.cancel", on_action<nav_cancel>},
    /* Last: a start refused for memory leaves no click listener behind; the
     * others do nothing while the plugin is not started. */
    {"input.mouse_clicked", on_mouse_clicked},
};

}

bool register_events(plugin* p) { return event_rows_register(p, k_events, glob_get(p->game)); }

bool register_event_listeners(plugin* p) { return listener_rows_register(p, k_listeners); }
