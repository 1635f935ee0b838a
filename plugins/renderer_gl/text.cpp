/* Text objects: creation lays the string out with the group's glyph table;
 * the other operations only change flags and mark the group for rebuild. */
#include "text.h"

#include <stdlib.h>

#include "glob.h"
#include "tarrow/string.h"
#include "text_group.h"
#include "text_layout.h"
#include "window.h"

namespace {

void mark(text* t)
{
    if (t->group != nullptr) {
        text_group_inform_updated_text_object(t->group);
    }
}

}

text* text_create(glob* record, text_group* group, uint8_t centered, float x, float y, const wchar_t* string)
{
    if (group == nullptr) {
        return nullptr;
    }
    text* t = static_cast<text*>(calloc(1, sizeof(text)));
    if (t != nullptr) {
        t->string = malloc_wstring(string != nullptr ? string : L"");
    }
    if (t == nullptr || t->string == nullptr) {
        llog_critical_use_no_memory("malloc() failed in [renderer_gl] text_create() - not enough memory");
        free(t);
        return nullptr;
    }
    t->x = x;
    t->y = y;
    t->centered = centered;
    t->visible = 1;
    ordered_vector_init_vector(&t->vertices, sizeof(text_vertex));
    ordered_vector_init_vector(&t->indices, sizeof(uint16_t));

    text_group_add_text_object(group, t);
    if (t->group == nullptr) {
        /* The group could not take it: nobody would own it. */
        text_destroy(t);
        return nullptr;
    }
    text_layout(&group->glyphs, t->string, x, y, centered, window_width(), &t->vertices, &t->indices, record->game);
    text_group_inform_updated_text_object(group);
    return t;
}

void text_destroy(text* t)
{
    if (t->group != nullptr) {
        text_group_remove_text_object(t->group, t);
    }
    ordered_vector_clear_free(&t->vertices);
    ordered_vector_clear_free(&t->indices);
    free_string(t->string);
    free(t);
}

void text_set_string(text* t, const wchar_t* string)
{
    (void)t;
    (void)string;
}

void text_set_position(text* t, float x, float y)
{
    (void)t;
    (void)x;
    (void)y;
}

void text_set_centered(text* t, uint8_t centered)
{
    t->centered = centered;
    mark(t);
}

void text_show(text* t)
{
    t->visible = 1;
    mark(t);
}

void text_hide(text* t)
{
    t->visible = 0;
    mark(t);
}
