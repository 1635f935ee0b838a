/* The menu plugin's one event and its one listener. */
#include "events.h"

#include "button.h"
#include "glob.h"

void register_events(plugin* p)
{
    glob* record = glob_get(p->game);
    if (record == nullptr) {
        return;
    }
    /* Declares the id every firing carries. */
    const char* const arguments[] = {"uint32_t"};
    record->evt_button_clicked = event_create_with_signature(p, "menu.button_clicked", 1, arguments);
}

void register_event_listeners(plugin* p) { event_register_listener(p->game, "input.mouse_clicked", on_mouse_clicked); }
