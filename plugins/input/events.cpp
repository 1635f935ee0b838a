/* Creates the input plugin's events and hooks its listeners onto the
 * renderer's raw window events. */
#include "events.h"

#include "glob.h"
#include "keyboard.h"
#include "mouse.h"

event* evt_mouse_clicked = nullptr;
event* evt_mouse_press = nullptr;
event* evt_mouse_release = nullptr;
event* evt_mouse_move = nullptr;
event* evt_up = nullptr;
event* evt_down = nullptr;
event* evt_left = nullptr;
event* evt_right = nullptr;
event* evt_action = nullptr;
event* evt_cancel = nullptr;

namespace {

struct event_row {
    const char* name;
    int32_t argument_count;
    const char* const* argument_types;
    event** handle;
};

const char* const k_clicked_arguments[] = {"char", "double", "double"};

const event_row k_events[] = {
    {"input.mouse_clicked", 3, k_clicked_arguments, &evt_mouse_clicked},
    {"input.mouse_press", 0, nullptr, &evt_mouse_press},
    {"input.mouse_release", 0, nullptr, &evt_mouse_release},
    {"input.mouse_move", 0, nullptr, &evt_mouse_move},
    {"input.up", 0, nullptr, &evt_up},
    {"input.down", 0, nullptr, &evt_down},
    {"input.left", 0, nullptr, &evt_left},
    {"input.right", 0, nullptr, &evt_right},
    {"input.action", 0, nullptr, &evt_action},
    {"input.cancel", 0, nullptr, &evt_cancel},
};

}

void register_events(plugin* p)
{
    for (const event_row& row : k_events) {
        *row.handle = event_create_with_signature(p, row.name, row.argument_count, row.argument_types);
    }
    glob* record = glob_get(p->game);
    if (record != nullptr) {
        record->evt_mouse_clicked = evt_mouse_clicked;
    }
}

void register_event_listeners(plugin* p)
{
    game* g = p->game;
    event_register_listener(g, "renderer_gl.mouse_move", on_mouse_move);
    event_register_listener(g, "renderer_gl.mouse_button_press", on_mouse_button_press);
    event_register_listener(g, "renderer_gl.mouse_button_release", on_mouse_button_release);
    event_register_listener(g, "renderer_gl.key_press", on_key_press);
    event_register_listener(g, "renderer_gl.key_release", on_key_release);
}

void forget_events(const game* g)
{
    for (const event_row& row : k_events) {
        if (*row.handle != nullptr && (*row.handle)->owner->game == g) {
            *row.handle = nullptr;
        }
    }
}
