/* Creates the renderer's events in their fixed order; failures leave the
 * handle null and are not reported. */
#include "events.h"


event* evt_close_window = nullptr;
event* evt_key_press = nullptr;
event* evt_key_release = nullptr;
event* evt_mouse_move = nullptr;
event* evt_mouse_button_press = nullptr;
event* evt_mouse_button_release = nullptr;
event* evt_mouse_scroll = nullptr;

namespace {

struct event_row {
    const char* name;
    int32_t argument_count;
    const char* argument_types[2];
    event** handle;
};

const event_row k_events[] = {
    {"renderer_gl.close_window", 0, {}, &evt_close_window},
    {"renderer_gl.key_press", 1, {"uint32_t"}, &evt_key_press},
    {"renderer_gl.key_release", 1, {"uint32_t"}, &evt_key_release},
    {"renderer_gl.mouse_move", 2, {"double", "double"}, &evt_mouse_move},
    {"renderer_gl.mouse_button_press", 1, {"uint32_t"}, &evt_mouse_button_press},
    {"renderer_gl.mouse_button_release", 1, {"uint32_t"}, &evt_mouse_button_release},
    {"renderer_gl.mouse_scroll", 2, {"uint32_t", "uint32_t"}, &evt_mouse_scroll},
};

}

void register_events(plugin* p)
{
    for (const event_row& row : k_events) {
        *row.handle = event_create_with_signature(p, row.name, row.argument_count, row.argument_types);
    }
}

void events_bind(game* g)
{
    for (const event_row& row : k_events) {
        *row.handle = g != nullptr ? event_get(g, row.name) : nullptr;
    }
}

void forget_events(const game* g, game* fallback)
{
    for (const event_row& row : k_events) {
        if (*row.handle != nullptr && (*row.handle)->owner->game == g) {
            *row.handle = fallback != nullptr && fallback != g ? event_get(fallback, row.name) : nullptr;
        }
    }
}

void events_fire(event* evt, void** argv)
{
    if (evt != nullptr) {
        event_fire(evt, argv);
    }
}
