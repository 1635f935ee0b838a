/* The input plugin's ten events and its listeners on the renderer's events. */
#ifndef INPUT_EVENTS_H
#define INPUT_EVENTS_H

#include "quenby/quenby.h"

/* Handles of the last game that initialised the plugin; null where creation
 * failed. Only "input.mouse_clicked" is ever fired. */
extern event* evt_mouse_clicked;
extern event* evt_mouse_press;
extern event* evt_mouse_release;
extern event* evt_mouse_move;
extern event* evt_up;
extern event* evt_down;
extern event* evt_left;
extern event* evt_right;
extern event* evt_action;
extern event* evt_cancel;

/* Creates the ten events for the plugin's game; a failed one stays null. */
void register_events(plugin* p);
/* Registers the mouse and key listeners on the renderer's events of the
 * plugin's game; a missing renderer event is not detected. */
void register_event_listeners(plugin* p);
/* Forgets the module-wide handles that belong to the game (before its
 * events go away with its plugin record). */
void forget_events(const game* g);

#endif
