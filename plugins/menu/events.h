/* The menu plugin's event "menu.button_clicked" and its click listener. */
#ifndef MENU_EVENTS_H
#define MENU_EVENTS_H

#include "quenby/quenby.h"

/* Creates "menu.button_clicked" (one "uint32_t": the clicked button's id)
 * and keeps its handle in the game's record; null when another plugin holds
 * the name. False (reported) when memory ran out. */
bool register_events(plugin* p);
/* Registers on_frame on "render" (live reload), on_mouse_clicked on
 * "input.mouse_clicked", and the navigation listeners: the renderer's
 * "mouse_move", "mouse_button_press", "mouse_button_release" (pointer,
 * hover, the press a release pairs with) and "key_press"/"key_release"
 * (Tab, Shift), and the input plugin's "up", "down", "left", "right",
 * "action", "cancel" and "mouse_move"; a missing event is not detected.
 * False (reported) when memory ran out. */
bool register_event_listeners(plugin* p);

#endif
