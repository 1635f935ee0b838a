/* The menu plugin's one event and its one listener. */
#include "events.h"

#include "button.h"
#include "glob.h"
#include "plugin_rows.h"
#include "reload.h"

namespace {

/* Declares the id every firing carries. */
const event_row<glob> k_events[] = {
    {"menu.button_clicked", {"uint32_t"}, nullptr, &glob::evt_button_clicked},
};

/* The frame listener (live reload) comes first: when memory runs out for the
 * click listener, the one left behind does nothing without a started record,
 * and no click is ever taken by a plugin that did not start. */
const listener_row k_listeners[] = {{"render", on_frame}, {"input.mouse_clicked", on_mouse_clicked}};

}

bool register_events(plugin* p) { return event_rows_register(p, k_events, glob_get(p->game)); }

bool register_event_listeners(plugin* p) { return listener_rows_register(p, k_listeners); }
