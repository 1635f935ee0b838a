/* The text-id table behind the text services. */
#include "text_wrapper.h"

#include "glob.h"
#include "text.h"
#include "text_group.h"

map g_texts = {sizeof(map_entry), 0, 0, nullptr};

namespace {
uint32_t guid = 1;
}

void text_wrapper_init(void) { map_init_map(&g_texts); }

void text_wrapper_deinit(void) { map_clear_free(&g_texts); }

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
