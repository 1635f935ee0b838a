/* The input plugin's ten events and its listeners on the renderer's events. */
#ifndef INPUT_EVENTS_H
#define INPUT_EVENTS_H

#include "quenby/quenby.h"

/* Creates the ten events for the plugin's game; one another plugin holds
 * stays null. False (reported) when memory ran out. */
bool register_events(plugin* p);
/* Registers the mouse and key listeners on the renderer's events of the
 * plugin's game; a missing renderer event is not detected. False (reported)
 * when memory ran out. */
bool register_event_listeners(plugin* p);
/* Forgets the module-wide handles that belong to the game (before its
 * events go away with its plugin record). */
void forget_events(const game* g);

#endif
