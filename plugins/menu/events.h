/* The menu plugin's event "menu.button_clicked" and its click listener. */
#ifndef MENU_EVENTS_H
#define MENU_EVENTS_H

#include "quenby/quenby.h"

/* Creates "menu.button_clicked" (one "uint32_t": the clicked button's id)
 * and keeps its handle in the game's record; null when another plugin holds
 * the name. False (reported) when memory ran out. */
bool register_events(plugin* p);
/* Registers on_frame on "render" (live reload) and on_mouse_clicked on
 * "input.mouse_clicked"; a missing input plugin is not detected. False (reported) when memory ran out. */
bool register_event_listeners(plugin* p);

#endif
