/* Screen operations. Each element knows the screen holding it, so it can be
 * taken out when it is destroyed on its own. */
#include "screen.h"

#include <stdlib.h>

#include "tarrow/memory.h" /* memory_malloc */

screen* screen_create()
{
    screen* s = static_cast<screen*>(memory_malloc(sizeof(screen)));
    if (s == nullptr) {
        llog_critical_use_no_memory("malloc() failed in [menu] screen_create() - not enough memory");
        return nullptr;
    }
    screen_init_screen(s);
    return s;
}

void screen_init_screen(screen* s) { map_init_map(s); }

int screen_add_element(screen* s, element* e)
{
    if (map_insert(s, e->id, e) == 0) {
        return 0;
    }
    e->screen = s;
    return 1;
}

void screen_show(screen* s)
{
    for (uint32_t i = 0; i < s->count; ++i) {
        element_show(static_cast<element*>(s->data[i].value));
    }
}

void screen_hide(screen* s)
{
    for (uint32_t i = 0; i < s->count; ++i) {
        element_hide(static_cast<element*>(s->data[i].value));
    }
}

void screen_destroy(screen* s)
{
    /* Ascending id: always the first entry, taken out before it goes. */
    while (s->count > 0) {
        element* e = static_cast<element*>(s->data[0].value);
        map_erase(s, e->id);
        e->screen = nullptr;
        element_destroy(e);
    }
    map_clear_free(s);
    free(s);
}
