/* Buttons: a white box outline with an optional centred caption, hit-tested
 * on every click; a click fires "menu.button_clicked" and calls the service
 * bound to the button. */
#ifndef MENU_BUTTON_H
#define MENU_BUTTON_H

#include <stdint.h>
#include <wchar.h>

#include "element.h"

struct button {
    element base;
    wchar_t* text; /* owned copy of the caption as code points (decoded from UTF-8), or null */
    uint32_t text_id;
    uint32_t shape_collection_id;
};

/* Sets up the buttons map and the text group all captions are drawn with. */
void button_init(glob* record);
/* Destroys the text group, then every button left, then the map. */
void button_deinit(glob* record);
/* A new visible button filed in the record's buttons map; text may be null.
 * Null, reported, when memory runs out: nothing of it is left then. */
button* button_create(glob* record, const char* text, float x, float y, float width, float height);
/* Destroys the button: out of the buttons map and out of the screen holding
 * it, renderer objects destroyed, action arguments released. */
void button_destroy(button* b);
/* Destroys every button of the record (highest id first). */
void button_destroy_all(glob* record);
/* With a visible button: that button if it contains the point, else null.
 * Without one (null or hidden): the visible button with the smallest id
 * containing the point, or null. */
button* button_collision(glob* record, button* b, float x, float y);
/* Releases what a button owns; the element destructor of every button. */
void button_destructor(element* e);
/* Listener on "input.mouse_clicked" (char mask, double x, double y). */
void on_mouse_clicked(event* e, void** argv);

#endif
