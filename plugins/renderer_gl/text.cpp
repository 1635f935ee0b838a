/* Text objects: creation lays the string out with the group's glyph table;
 * the other operations only change flags and mark the group for rebuild. */
#include "text.h"

#include <stdlib.h>

#include "glob.h"
#include "tarrow/memory.h" /* memory_calloc */
#include "tarrow/string.h"
#include "tarrow_cxx/scope_guard.h"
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
    text* t = static_cast<text*>(memory_calloc(1, sizeof(text)));
    if (t == nullptr) {
        plugin_report_no_memory(RENDERER_GL_NAME, "text_create");
        return nullptr;
    }
    ordered_vector_init_vector(&t->vertices, sizeof(text_vertex));
    ordered_vector_init_vector(&t->indices, sizeof(uint16_t));
    /* A text is made whole or not at all: a half-laid-out one is taken out
     * of its group again. */
    tarrow::scope_guard discard([t] {
        plugin_report_no_memory(RENDERER_GL_NAME, "text_create");
        text_destroy(t);
    });
    t->string = malloc_wstring(string != nullptr ? string : L"");
    if (t->string == nullptr) {
        return nullptr;
    }
    t->x = x;
    t->y = y;
    t->centered = centered;
    t->visible = 1;

    text_group_add_text_object(group, t);
    if (t->group == nullptr) {
        return nullptr;
    }
    if (text_layout(&group->glyphs, t->string, x, y, centered, window_width(), &t->vertices, &t->indices,
                    record->game) == 0) {
        return nullptr;
    }
    text_group_inform_updated_text_object(group);
    discard.dismiss();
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
