/* The text-id table behind the text services. */
#include "text_wrapper.h"

#include <stdlib.h>

#include "glob.h"
#include "tarrow/memory.h" /* memory_malloc */
#include "text.h"
#include "text_group.h"
#include "utf8.h"

// Keeps the table that turns the text ids handed to callers into text objects, and does the work
// of the text services on them. Creating a text enters it under a fresh id; later calls look the
// id up and pass the object to the text functions. Strings arriving as UTF-8 go through one
// scratch buffer shared by all texts, which only ever grows until the table is released.
map g_texts = {sizeof(map_entry), 0, 0, nullptr};

namespace {
uint32_t guid = 1;

/* Where UTF-8 strings are decoded before they replace a text's string. */
wchar_t* g_scratch = nullptr;
size_t g_scratch_capacity = 0;
}

void text_wrapper_init(void) { map_init_map(&g_texts); }

void text_wrapper_deinit(void)
{
    map_clear_free(&g_texts);
    free(g_scratch);
    // Pointer and capacity are reset together: a capacity left over would make the next decode
    // write through null.
    g_scratch = nullptr;
    g_scratch_capacity = 0;
}

uint32_t text_wrapper_create(glob* record, uint32_t group_id, uint8_t centered, float x, float y,
                             const wchar_t* string)
{
    text* t = text_create(record, text_group_get(group_id), centered, x, y, string);
    const uint32_t id = guid++;
    /* A text that no id could reach would be drawn but never shown, hidden
     * or destroyed by its owner: without room for the id it goes again. */
    if (t != nullptr && map_insert(&g_texts, id, t) == 0) {
        plugin_report_no_memory(RENDERER_GL_NAME, "text_create");
        text_destroy(t);
    }
    return id;
}

void text_wrapper_destroy(uint32_t text_id)
{
    // The id goes first, so it no longer finds the text while that is being destroyed.
    text* t = static_cast<text*>(map_erase(&g_texts, text_id));
    if (t != nullptr) {
        text_destroy(t);
    }
}

text* text_wrapper_get(uint32_t text_id) { return static_cast<text*>(map_find(&g_texts, text_id)); }

void text_wrapper_forget(const text* t)
{
    if (t != nullptr) {
        map_erase_element(&g_texts, const_cast<text*>(t));
    }
}

void text_wrapper_set_string_utf8(uint32_t text_id, const char* string)
{
    text* t = text_wrapper_get(text_id);
    if (t == nullptr) {
        return;
    }
    const size_t needed = utf8_length(string) + 1;
    if (needed > g_scratch_capacity) {
        // Half as much again plus 8 spares regrowth: 20 needed elements give 20 + 10 + 8 = 38.
        const size_t capacity = needed + needed / 2 + 8;
        wchar_t* grown = static_cast<wchar_t*>(memory_malloc(capacity * sizeof(wchar_t)));
        if (grown == nullptr) {
            plugin_report_no_memory(RENDERER_GL_NAME, "text_set_string_utf8");
            return;
        }
        // Nothing is copied over, since the decode below overwrites the buffer; freeing only now
        // keeps the old one usable when allocation fails.
        free(g_scratch);
        g_scratch = grown;
        g_scratch_capacity = capacity;
    }
    utf8_decode_into(string, g_scratch, g_scratch_capacity);
    text_set_string(t, g_scratch);
}

void text_wrapper_set_size(uint32_t text_id, float points)
{
    text* t = text_wrapper_get(text_id);
    if (t != nullptr && t->group != nullptr && t->group->size != 0) {
        // With a group of size 24, 36 points give scale 1.5.
        text_set_scale(t, points / static_cast<float>(t->group->size));
    }
}
