/* Labels and images: a label's text and an image's sprite live in the
 * renderer; the element keeps their ids and hides or shows them with its
 * screen. */
#include "decor.h"

#include <stdlib.h>
#include <string.h>

#include "tarrow/memory.h" /* memory_calloc */
#include "tarrow/string.h"
#include "tarrow_cxx/scope_guard.h"
#include "utf8.h" /* utf8_to_wide */

namespace {

/* An image: the element and its sprite. */
struct image {
    element base;
    uint32_t sprite_id;
};

void report_no_memory(const char* where) { plugin_report_no_memory(MENU_NAME, where); }

void call_with_id(service* svc, uint32_t id)
{
    void* argv[] = {&id};
    renderer_call(svc, nullptr, argv);
}

/* A label owns nothing beyond its element's text; the destructor also marks
 * the element as a label (decor_is_label). */
void label_destructor(element* e) { e->on_visibility = nullptr; }

void image_destructor(element* e)
{
    image* i = reinterpret_cast<image*>(e);
    if (i->sprite_id != 0) {
        call_with_id(e->record->optional.sprite_destroy, i->sprite_id);
        i->sprite_id = 0;
    }
    e->on_visibility = nullptr;
}

void image_visibility(element* e)
{
    const image* i = reinterpret_cast<const image*>(e);
    const optional_services& optional = e->record->optional;
    call_with_id(e->visible != 0 ? optional.sprite_show : optional.sprite_hide, i->sprite_id);
}

}

bool decor_parse_align(const char* text, label_align* out)
{
    if (text == nullptr) {
        return false;
    }
    if (strcmp(text, "left") == 0) {
        *out = ALIGN_LEFT;
        return true;
    }
    if (strcmp(text, "centre") == 0 || strcmp(text, "center") == 0) {
        *out = ALIGN_CENTRE;
        return true;
    }
    return false;
}

element* label_create(glob* record, const label_spec& spec)
{
    const optional_services& optional = record->optional;
    /* Without the UTF-8 service the text goes wide, decoded before anything
     * is made (a bad sequence shows as U+FFFD). */
    wchar_t* wide = nullptr;
    if (optional.text_create_utf8 == nullptr && (wide = utf8_to_wide(spec.text)) == nullptr) {
        report_no_memory("label_create");
        return nullptr;
    }
    const tarrow::scope_guard release_wide([wide] { free_string(wide); });
    element* e = static_cast<element*>(memory_calloc(1, sizeof(element)));
    if (e == nullptr) {
        report_no_memory("label_create");
        return nullptr;
    }
    element_constructor(record, e, label_destructor, spec.x, spec.y, 0.0f, 0.0f);
    text_ref* ref = element_add_text(e, record->text_group_id, 0);
    if (ref == nullptr) {
        report_no_memory("label_create");
        element_destroy(e);
        return nullptr;
    }
    uint32_t group = record->text_group_id;
    char centred = spec.align == ALIGN_CENTRE ? 1 : 0;
    float x = spec.x;
    float y = spec.y;
    uint32_t id = 0;
    if (wide == nullptr) {
        void* argv[] = {&group, &centred, &x, &y, const_cast<char*>(spec.text)};
        renderer_call(optional.text_create_utf8, &id, argv);
    } else {
        void* argv[] = {&group, &centred, &x, &y, wide};
        renderer_call(record->renderer.text_create, &id, argv);
    }
    ref->text_id = id;
    if (id != 0 && spec.coloured && optional.text_set_colour != nullptr) {
        uint32_t colour = spec.colour;
        void* argv[] = {&id, &colour};
        renderer_call(optional.text_set_colour, nullptr, argv);
    }
    if (id != 0 && spec.points > 0.0f && optional.text_set_size != nullptr) {
        float points = spec.points;
        void* argv[] = {&id, &points};
        renderer_call(optional.text_set_size, nullptr, argv);
    }
    return e;
}

bool decor_images_supported(const glob* record)
{
    const optional_services& o = record->optional;
    return o.sprite_create != nullptr && o.sprite_set_position != nullptr && o.sprite_set_size != nullptr &&
           o.sprite_show != nullptr && o.sprite_hide != nullptr && o.sprite_destroy != nullptr;
}

element* image_create(glob* record, const image_spec& spec)
{
    const optional_services& optional = record->optional;
    uint32_t sprite_id = 0;
    uint16_t frames = 1; /* one picture: a single frame each way */
    void* create_argv[] = {const_cast<char*>(spec.file), &frames, &frames, &frames};
    renderer_call(optional.sprite_create, &sprite_id, create_argv);
    if (sprite_id == 0) {
        return nullptr;
    }
    image* i = static_cast<image*>(memory_calloc(1, sizeof(image)));
    if (i == nullptr) {
        report_no_memory("image_create");
        call_with_id(optional.sprite_destroy, sprite_id);
        return nullptr;
    }
    element_constructor(record, &i->base, image_destructor, spec.x, spec.y, spec.width, spec.height);
    i->sprite_id = sprite_id;
    i->base.on_visibility = image_visibility;
    float x = spec.x;
    float y = spec.y;
    float w = spec.width;
    float h = spec.height;
    void* position_argv[] = {&sprite_id, &x, &y};
    renderer_call(optional.sprite_set_position, nullptr, position_argv);
    void* size_argv[] = {&sprite_id, &w, &h};
    renderer_call(optional.sprite_set_size, nullptr, size_argv);
    return &i->base;
}

bool decor_is_label(const element* e) { return e->destructor == label_destructor; }

bool decor_is_image(const element* e) { return e->destructor == image_destructor; }
