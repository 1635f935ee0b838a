/* Element operations: what the renderer holds for an element is reached
 * only through the ids kept in its two lists. */
#include "element.h"

#include <stdlib.h>

#include "tarrow/map.h"

namespace {

void call_with_id(service* svc, uint32_t id)
{
    void* argv[] = {&id};
    renderer_call(svc, nullptr, argv);
}

/* Shows or hides every shape collection, then every text. */
void set_visibility(element* e, service* shapes_service, service* text_service)
{
    for (uint32_t i = 0; i < e->shapes.count; ++i) {
        call_with_id(shapes_service, static_cast<const uint32_t*>(e->shapes.data)[i]);
    }
    for (uint32_t i = 0; i < e->texts.count; ++i) {
        call_with_id(text_service, static_cast<const text_ref*>(e->texts.data)[i].text_id);
    }
}

}

void element_init(glob* record) { record->next_element_id = 1; }

void element_constructor(glob* record, element* e, element_destructor_func destructor, float x, float y, float width,
                         float height)
{
    unordered_vector_init_vector(&e->texts, sizeof(text_ref));
    unordered_vector_init_vector(&e->shapes, sizeof(uint32_t));
    e->id = record->next_element_id++;
    e->record = record;
    e->destructor = destructor;
    e->x = x;
    e->y = y;
    e->width = width;
    e->height = height;
    e->visible = 1;
}

text_ref* element_add_text(element* e, uint32_t text_group_id, uint32_t text_id)
{
    text_ref* ref = static_cast<text_ref*>(unordered_vector_push_emplace(&e->texts));
    if (ref != nullptr) {
        *ref = {text_group_id, text_id};
    }
    return ref;
}

uint32_t* element_add_shapes(element* e, uint32_t shape_collection_id)
{
    uint32_t* id = static_cast<uint32_t*>(unordered_vector_push_emplace(&e->shapes));
    if (id != nullptr) {
        *id = shape_collection_id;
    }
    return id;
}

void element_show(element* e)
{
    set_visibility(e, e->record->renderer.shapes_2d_show, e->record->renderer.text_show);
    e->visible = 1;
    if (e->on_visibility != nullptr) {
        e->on_visibility(e);
    }
}

void element_hide(element* e)
{
    set_visibility(e, e->record->renderer.shapes_2d_hide, e->record->renderer.text_hide);
    e->visible = 0;
    if (e->on_visibility != nullptr) {
        e->on_visibility(e);
    }
}

void element_destructor(element* e)
{
    if (e->screen != nullptr) {
        map_erase(e->screen, e->id);
        e->screen = nullptr;
    }
    const renderer_services& renderer = e->record->renderer;
    for (uint32_t i = 0; i < e->shapes.count; ++i) {
        call_with_id(renderer.shapes_2d_destroy, static_cast<const uint32_t*>(e->shapes.data)[i]);
    }
    for (uint32_t i = 0; i < e->texts.count; ++i) {
        text_ref ref = static_cast<const text_ref*>(e->texts.data)[i];
        void* argv[] = {&ref.text_group_id, &ref.text_id};
        renderer_call(renderer.text_destroy, nullptr, argv);
    }
    unordered_vector_clear_free(&e->shapes);
    unordered_vector_clear_free(&e->texts);
}

void element_destroy(element* e)
{
    if (e->destructor != nullptr) {
        e->destructor(e);
    }
    element_destructor(e);
    free(e);
}
