/* Text objects: creation lays the string out with the group's layout; the
 * other operations change the text's fields and mark it and its group, and
 * the group lays changed texts out again when it gathers them. */
#include "text.h"

#include <stdint.h>
#include <stdlib.h>
#include <wchar.h> /* wcslen, wcscmp, wmemmove */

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

/* Marks the text for a new layout and its group for a rebuild. */
void restale(text* t)
{
    t->stale = 1;
    mark(t);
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
    ordered_vector_init_vector(&t->pages, sizeof(uint32_t));
    t->colour = 0xFFFFFFFFu;
    t->scale = 1.0f;
    t->log_game = record->game;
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
    t->string_capacity = static_cast<uint32_t>(wcslen(t->string) + 1);
    t->x = x;
    t->y = y;
    t->centered = centered;
    t->visible = 1;

    text_group_add_text_object(group, t);
    if (t->group == nullptr) {
        return nullptr;
    }
    if (text_lay_out(t) == 0) {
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
    ordered_vector_clear_free(&t->pages);
    free_string(t->string);
    free(t);
}

int text_set_string(text* t, const wchar_t* string)
{
    if (string == nullptr) {
        string = L"";
    }
    const size_t needed = wcslen(string) + 1;
    if (needed > t->string_capacity) {
        /* Grows to the new length and some: a counter that gains a digit
         * now and then does not allocate each time. */
        const size_t capacity = needed + needed / 2 + 8;
        wchar_t* grown = static_cast<wchar_t*>(memory_malloc(capacity * sizeof(wchar_t)));
        if (grown == nullptr || capacity > UINT32_MAX) {
            free(grown);
            plugin_report_no_memory(RENDERER_GL_NAME, "text_set_string");
            return 0;
        }
        free_string(t->string);
        t->string = grown;
        t->string_capacity = static_cast<uint32_t>(capacity);
    }
    if (wcscmp(t->string, string) != 0) {
        wmemmove(t->string, string, needed);
        restale(t);
    }
    return 1;
}

void text_set_position(text* t, float x, float y)
{
    if (t->x != x || t->y != y) {
        t->x = x;
        t->y = y;
        restale(t);
    }
}

void text_set_colour(text* t, uint32_t colour)
{
    if (t->colour != colour) {
        t->colour = colour;
        mark(t);
    }
}

void text_set_scale(text* t, float scale)
{
    if (!(scale > 0.0f) || scale > 1e6f || scale == t->scale) {
        return;
    }
    t->scale = scale;
    restale(t);
}

int text_lay_out(text* t)
{
    ordered_vector_clear(&t->vertices);
    ordered_vector_clear(&t->indices);
    ordered_vector_clear(&t->pages);
    t->stale = 0;
    text_group* group = t->group;
    if (group == nullptr) {
        return 1;
    }
    if (group->lay_out != nullptr) {
        return group->lay_out(group, t);
    }
    return text_layout_scaled(&group->glyphs, t->string, t->x, t->y, t->centered, t->scale, window_width(),
                              window_height(), &t->vertices, &t->indices, &t->pages, t->log_game);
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
