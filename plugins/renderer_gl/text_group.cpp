/* The text-group registry and membership: which text objects a group owns,
 * and the quads of the visible ones gathered into one buffer. */
#include "text_group.h"

#include <stdlib.h>

#include "glob.h"
#include "tarrow/memory.h" /* memory_calloc */
#include "text.h"
#include "text_layout.h"
#include "text_wrapper.h"

map g_text_groups = {sizeof(map_entry), 0, 0, nullptr};

namespace {

uint32_t guid = 1;

text** texts_of(const text_group* group) { return static_cast<text**>(group->texts.data); }

/* Appends the text's vertices, and its indices shifted by base; 0 without
 * memory. One element at a time, so the buffers grow by doubling: a first
 * gather of many texts stays linear. */
int append_text(text_group* group, const text* t, uint16_t base)
{
    const text_vertex* vertices = static_cast<const text_vertex*>(t->vertices.data);
    for (uint32_t i = 0; i < t->vertices.count; ++i) {
        if (ordered_vector_push(&group->vertices, &vertices[i]) == 0) {
            return 0;
        }
    }
    const uint16_t* source = static_cast<const uint16_t*>(t->indices.data);
    for (uint32_t i = 0; i < t->indices.count; ++i) {
        const uint16_t index = static_cast<uint16_t>(source[i] + base);
        if (ordered_vector_push(&group->indices, &index) == 0) {
            return 0;
        }
    }
    return 1;
}

}

void text_group_list_init(void) { map_init_map(&g_text_groups); }

void text_group_list_release(void) { map_clear_free(&g_text_groups); }

text_group* text_group_alloc(game* log_game)
{
    text_group* group = static_cast<text_group*>(memory_calloc(1, sizeof(text_group)));
    if (group == nullptr) {
        llog_critical_use_no_memory("malloc() failed in [renderer_gl] text_group_create() - not enough memory");
        return nullptr;
    }
    map_init_map(&group->glyphs);
    unordered_vector_init_vector(&group->texts, sizeof(text*));
    ordered_vector_init_vector(&group->vertices, sizeof(text_vertex));
    ordered_vector_init_vector(&group->indices, sizeof(uint16_t));
    group->log_game = log_game;
    return group;
}

uint32_t text_group_register(text_group* group)
{
    if (map_insert(&g_text_groups, guid, group) == 0) {
        return 0;
    }
    return guid++;
}

text_group* text_group_unregister(uint32_t id) { return static_cast<text_group*>(map_erase(&g_text_groups, id)); }

text_group* text_group_get(uint32_t id) { return static_cast<text_group*>(map_find(&g_text_groups, id)); }

void text_group_add_text_object(text_group* group, text* t)
{
    text** items = texts_of(group);
    for (uint32_t i = 0; i < group->texts.count; ++i) {
        if (items[i] == t) {
            return;
        }
    }
    if (unordered_vector_push(&group->texts, &t) == 0) {
        return;
    }
    t->group = group;
    group->dirty = 1;
}

void text_group_remove_text_object(text_group* group, text* t)
{
    text** items = texts_of(group);
    for (uint32_t i = 0; i < group->texts.count; ++i) {
        if (items[i] == t) {
            unordered_vector_erase_index(&group->texts, i);
            break;
        }
    }
    group->dirty = 1;
}

void text_group_inform_updated_text_object(text_group* group) { group->dirty = 1; }

void text_group_release_glyphs(text_group* group)
{
    for (uint32_t i = 0; i < group->glyphs.count; ++i) {
        free(group->glyphs.data[i].value);
    }
    map_clear_free(&group->glyphs);
}

void text_group_destroy_texts(text_group* group)
{
    text** items = texts_of(group);
    for (uint32_t i = 0; i < group->texts.count; ++i) {
        items[i]->group = nullptr; /* so that it does not leave the group */
        text_wrapper_forget(items[i]);
        text_destroy(items[i]);
    }
    unordered_vector_clear_free(&group->texts);
}

void text_group_gather(text_group* group)
{
    ordered_vector_clear(&group->vertices);
    ordered_vector_clear(&group->indices);
    bool cut = false;
    bool short_of_memory = false;
    text** items = texts_of(group);
    for (uint32_t i = 0; i < group->texts.count; ++i) {
        const text* t = items[i];
        if (t->visible == 0) {
            continue;
        }
        const uint32_t base = group->vertices.count;
        if (t->vertices.count > TEXT_MAX_VERTICES - base) {
            cut = true;
            continue;
        }
        const uint32_t index_base = group->indices.count;
        if (append_text(group, t, static_cast<uint16_t>(base)) == 0) {
            group->vertices.count = base;
            group->indices.count = index_base;
            short_of_memory = true;
        }
    }
    if (cut && group->full_reported == 0) {
        LLOG(LLOG_ERROR, group->log_game, RENDERER_GL_NAME,
             "Text group full: its visible texts pass 65536 vertices, the texts beyond are not drawn");
    }
    group->full_reported = cut ? 1 : 0;
    if (short_of_memory && group->short_reported == 0) {
        plugin_report_no_memory(RENDERER_GL_NAME, "text_draw");
    }
    group->short_reported = short_of_memory ? 1 : 0;
    group->dirty = short_of_memory ? 1 : 0;
}
