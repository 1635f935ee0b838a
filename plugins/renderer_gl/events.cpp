/* Creates the renderer's events in their fixed order; failures leave the
 * handle null and are not reported. */
#include "events.h"

#include "plugin_rows.h"

namespace {

const event_row<> k_events[] = {
    {"renderer_gl.close_window", {}, &evt_close_window},
    {"renderer_gl.key_press", {"uint32_t"}, &evt_key_press},
    {"renderer_gl.key_release", {"uint32_t"}, &evt_key_release},
    {"renderer_gl.mouse_move", {"double", "double"}, &evt_mouse_move},
    {"renderer_gl.mouse_button_press", {"uint32_t"}, &evt_mouse_button_press},
    {"renderer_gl.mouse_button_release", {"uint32_t"}, &evt_mouse_button_release},
    {"renderer_gl.mouse_scroll", {"uint32_t", "uint32_t"}, &evt_mouse_scroll},
    /* The window's own, after the seven of the input. */
    {"renderer_gl.window_resized", {"uint32_t", "uint32_t"}, &evt_window_resized},
};

}

bool register_events(plugin* p) { return event_rows_register(p, k_events); }

void events_bind(game* g) { event_rows_bind(k_events, g); }

void forget_events(const game* g, game* fallback) { event_rows_forget(k_events, g, fallback); }

void events_fire(event* evt, void** argv)
{
    if (evt != nullptr) {
        event_fire(evt, argv);
    }
}
