/* The element: the generic visible item of a menu, a set of renderer shape
 * collections and texts with a position, a size, a visibility flag and an
 * optional bound service. Buttons are built on it. */
#ifndef MENU_ELEMENT_H
#define MENU_ELEMENT_H

#include <stdint.h>

#include "glob.h"
#include "tarrow/unordered_vector.h"

struct element;
typedef void (*element_destructor_func)(element* e);

struct text_ref {
    uint32_t text_group_id;
    uint32_t text_id;
};

struct element {
    uint8_t visible; /* only visible elements are hit-tested */
    uint32_t id;
    glob* record;
    unordered_vector texts;  /* of text_ref */
    unordered_vector shapes; /* of uint32_t shape collection ids */
    float x, y;              /* centre, window space */
    float width, height;     /* full extent */
    service* action_service; /* called when clicked, or null */
    void** action_arguments; /* built against action_service's type info */
    element_destructor_func destructor;
    /* The screen holding the element, or null; kept by screen_add_element so
     * an element destroyed on its own leaves no dangling entry behind. */
    map* screen;
    /* Called after element_show and element_hide, or null; buttons redraw
     * their state with it. */
    void (*on_visibility)(element* e);
};

/* Sets the record's next element id to 1. */
void element_init(glob* record);
/* Sets up a zero-filled element: empty lists, the next id, visible. */
void element_constructor(glob* record, element* e, element_destructor_func destructor, float x, float y, float width,
                         float height);
/* Appends a text reference or a shape collection id; the new entry, which
 * the caller may still fill in (valid until the list changes), or null
 * when the list cannot grow. */
text_ref* element_add_text(element* e, uint32_t text_group_id, uint32_t text_id);
uint32_t* element_add_shapes(element* e, uint32_t shape_collection_id);
void element_show(element* e);
void element_hide(element* e);
/* Takes the element out of its screen, destroys its shape collections and
 * texts in the renderer and releases the lists; the record stays. */
void element_destructor(element* e);
/* The derived destructor, element_destructor, then frees the record. */
void element_destroy(element* e);

#endif
