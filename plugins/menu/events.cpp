/* The menu plugin's one event and its one listener. */
#include "events.h"

#include "button.h"
#include "glob.h"
#include "tarrow/dynamic_call.h"

void register_events(plugin* p)
{
    glob* record = glob_get(p->game);
    if (record == nullptr) {
        return;
    }
    record->evt_button_clicked = nullptr;
    /* Declares the id every firing carries. */
    const char* arguments[] = {"uint32_t"};
    call_type_info* info = dynamic_call_create_type_info("void", 1, arguments);
    if (info == nullptr) {
        return;
    }
    record->evt_button_clicked = event_create(p, "menu.button_clicked", info);
    if (record->evt_button_clicked == nullptr) {
        dynamic_call_destroy_type_info(info);
    }
}

void register_event_listeners(plugin* p) { event_register_listener(p->game, "input.mouse_clicked", on_mouse_clicked); }
