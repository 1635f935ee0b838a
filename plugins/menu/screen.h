/* Screens: sets of elements, keyed by element id, shown and hidden together.
 * A screen owns its elements. */
#ifndef MENU_SCREEN_H
#define MENU_SCREEN_H

#include "element.h"
#include "tarrow/map.h"

typedef map screen;

/* A new empty screen, or null (reported) when it cannot be allocated. */
screen* screen_create();
void screen_init_screen(screen* s);
/* Files the element under its id; 0 when the id is present or the map
 * cannot grow (the element then stays outside the screen). */
int screen_add_element(screen* s, element* e);
/* element_show / element_hide on each element, ascending id. */
void screen_show(screen* s);
void screen_hide(screen* s);
/* element_destroy on each element, ascending id, then frees the screen. */
void screen_destroy(screen* s);

#endif
