/* Buttons: a white box outline with an optional centred caption, hit-tested
 * on every click; a click fires "menu.button_clicked" and calls the service
 * bound to the button. */
#ifndef MENU_BUTTON_H
#define MENU_BUTTON_H

#include <stdint.h>
#include <wchar.h>

#include "element.h"
#include "style.h"

struct button {
    element base;
    wchar_t* text; /* owned copy of the caption as code points (decoded from UTF-8), or null */
    uint32_t text_id;
    uint32_t shape_collection_id;
    char* name;      /* owned copy of the file's "name" key, or null */
    uint32_t order;  /* place in file order within its screen */
    button_style style;                 /* its state looks */
    uint32_t state_shapes[STATE_COUNT]; /* one collection per state once first shown, or 0 */
    uint8_t state_shown; /* the state drawn, STATE_COUNT for none */
    uint8_t focused;     /* the focus of its menu's active screen */
};

/* Sets up the buttons map and the text group all captions are drawn with. */
void button_init(glob* record);
/* Destroys the text group, then every button left, then the map. */
void button_deinit(glob* record);
/* A new visible button filed in the record's buttons map; text may be null.
 * Null, reported, when memory runs out: nothing of it is left then. */
button* button_create(glob* record, const char* text, float x, float y, float width, float height);
/* As button_create, with the state looks of style (each drawn when its
 * state first comes, then shown and hidden). */
button* button_create_styled(glob* record, const char* text, float x, float y, float width, float height,
                             const button_style& style);
/* Shows the look of the button's state (pressed over hover over focus),
 * drawing it the first time, and hides the others; nothing drawn while the
 * button is hidden. */
void button_refresh_state(button* b);
/* The button of that id redrawn, if it is live. */
void button_refresh_id(glob* record, uint32_t id);
/* What a click on the button does: "menu.button_clicked" with its id, then
 * its bound service if the button is still there. An id not live does
 * nothing. */
void button_activate(glob* record, uint32_t id);
/* Calls a bound service with its argument vector, which may be released
 * (binding_release) during the call: it then goes once the call returns. */
void binding_call(glob* record, service* svc, void** arguments);
/* Releases a binding's argument vector now, or after the call using it. */
void binding_release(glob* record, service* svc, void** arguments);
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
/* Listener on "input.mouse_clicked" (char mask, double x, double y). Once a
 * press was seen (nav.h), a release clicks only the button the primary
 * press was on, and only when it lands on it; before that every release is
 * hit-tested on its own. */
void on_mouse_clicked(event* e, void** argv);

#endif
