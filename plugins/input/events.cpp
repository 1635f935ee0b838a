/* Creates the input plugin's events and hooks its listeners onto the
 * renderer's raw window events. */
#include "events.h"

#include "glob.h"
#include "keyboard.h"
#include "frame.h"
#include "mouse.h"
#include "plugin_rows.h"

namespace {

/* The module-wide handles: those of the last game that initialised the
 * plugin, null where creation failed. None is fired: input fires the
 * handles kept in the record of the game it happened in. */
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
event* evt_mouse_press_at = nullptr;
event* evt_mouse_release_at = nullptr;
event* evt_mouse_move_to = nullptr;

/* Every handle is kept in the per-game record as well. The last three carry
 * what the three mouse events before them cannot, their signature being
 * none: the button, the mask of buttons held and the position. */
const event_row<glob> k_events[] = {
    {"input.mouse_clicked", {"char", "double", "double"}, &evt_mouse_clicked, &glob::evt_mouse_clicked},
    {"input.mouse_press", {}, &evt_mouse_press, &glob::evt_mouse_press},
    {"input.mouse_release", {}, &evt_mouse_release, &glob::evt_mouse_release},
    {"input.mouse_move", {}, &evt_mouse_move, &glob::evt_mouse_move},
    {"input.up", {}, &evt_up, &glob::evt_up},
    {"input.down", {}, &evt_down, &glob::evt_down},
    {"input.left", {}, &evt_left, &glob::evt_left},
    {"input.right", {}, &evt_right, &glob::evt_right},
    {"input.action", {}, &evt_action, &glob::evt_action},
    {"input.cancel", {}, &evt_cancel, &glob::evt_cancel},
    {"input.mouse_press_at", {"uint32_t", "char", "double", "double"}, &evt_mouse_press_at,
     &glob::evt_mouse_press_at},
    {"input.mouse_release_at", {"uint32_t", "char", "double", "double"}, &evt_mouse_release_at,
     &glob::evt_mouse_release_at},
    {"input.mouse_move_to", {"char", "double", "double"}, &evt_mouse_move_to, &glob::evt_mouse_move_to},
};

const listener_row k_listeners[] = {
    {"renderer_gl.mouse_move", on_mouse_move},
    {"renderer_gl.mouse_button_press", on_mouse_button_press},
    {"renderer_gl.mouse_button_release", on_mouse_button_release},
    {"renderer_gl.key_press", on_key_press},
    {"renderer_gl.key_release", on_key_release},
    {"render", on_frame},
};

}

bool register_events(plugin* p) { return event_rows_register(p, k_events, glob_get(p->game)); }

bool register_event_listeners(plugin* p) { return listener_rows_register(p, k_listeners); }

void forget_events(const game* g) { event_rows_forget(k_events, g, nullptr); }
