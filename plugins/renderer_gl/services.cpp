/* Service functions: each unpacks its argument vector (scalars by address,
 * strings as themselves), calls one operation and writes a uint32_t result
 * only when the caller passed a result slot. Renderer objects cross as ids. */
#include "services.h"

#include <string.h>
#include <wchar.h>

#include "2d.h"
#include "glob.h"
#include "sprite.h"
#include "text.h"
#include "text_manager.h"
#include "text_wrapper.h"
#include "window.h"

bool g_renderer_running = false;

namespace {

template <typename T> T scalar(void** argv, int i)
{
    T value;
    memcpy(&value, argv[i], sizeof value);
    return value;
}

void put(void* result, uint32_t value)
{
    if (result != nullptr) {
        memcpy(result, &value, sizeof value);
    }
}

glob* record_of(const service* svc) { return glob_get(svc->owner->game); }

/* Whether a service that touches GL objects may run: the renderer is
 * started and the caller passed its arguments. */
bool ready(void** argv, bool has_arguments) { return g_renderer_running && (argv != nullptr || !has_arguments); }

/* Calls operation with the uint32_t id in argument 0. */
void with_id(void** argv, void (*operation)(uint32_t))
{
    if (ready(argv, true)) {
        operation(scalar<uint32_t>(argv, 0));
    }
}

/* Calls operation on the text whose id is argument 0; unknown ids: nothing. */
void with_text(void** argv, void (*operation)(text*))
{
    text* t = argv != nullptr ? text_wrapper_get(scalar<uint32_t>(argv, 0)) : nullptr;
    if (t != nullptr) {
        operation(t);
    }
}

void window_width_wrapper(service*, void* result, void**) { put(result, window_width()); }

void window_height_wrapper(service*, void* result, void**) { put(result, window_height()); }

void shapes_2d_begin_wrapper(service*, void*, void** argv)
{
    if (ready(argv, false)) {
        shapes_2d_begin();
    }
}

void shapes_2d_end_wrapper(service*, void* result, void** argv) { put(result, ready(argv, false) ? shapes_2d_end() : 0); }

/* Services 5 and 6: x1, y1, x2, y2 and the colour word. */
void with_shape(void** argv, void (*operation)(float, float, float, float, uint32_t))
{
    if (ready(argv, true)) {
        operation(scalar<float>(argv, 0), scalar<float>(argv, 1), scalar<float>(argv, 2), scalar<float>(argv, 3),
                  scalar<uint32_t>(argv, 4));
    }
}

void line_2d_wrapper(service*, void*, void** argv) { with_shape(argv, line_2d); }

void box_2d_wrapper(service*, void*, void** argv) { with_shape(argv, box_2d); }

void shapes_2d_destroy_wrapper(service*, void*, void** argv) { with_id(argv, shapes_2d_destroy); }

void shapes_2d_show_wrapper(service*, void*, void** argv) { with_id(argv, shapes_show); }

void shapes_2d_hide_wrapper(service*, void*, void** argv) { with_id(argv, shapes_hide); }

void sprite_create_wrapper(service* svc, void* result, void** argv)
{
    uint32_t id = 0;
    glob* record = record_of(svc);
    if (ready(argv, true) && record != nullptr) {
        sprite_create(record, static_cast<const char*>(argv[0]), scalar<uint16_t>(argv, 1), scalar<uint16_t>(argv, 2),
                      scalar<uint16_t>(argv, 3), &id);
    }
    put(result, id);
}

void sprite_create_from_memory_wrapper(service* svc, void* result, void** argv)
{
    uint32_t id = 0;
    glob* record = record_of(svc);
    if (ready(argv, true) && record != nullptr) {
        sprite_create_from_memory(record, static_cast<const unsigned char*>(argv[0]), scalar<uint16_t>(argv, 1),
                                  scalar<uint16_t>(argv, 2), scalar<uint16_t>(argv, 3), scalar<uint16_t>(argv, 4),
                                  scalar<uint16_t>(argv, 5), &id);
    }
    put(result, id);
}

void destroy_sprite(uint32_t id)
{
    sprite* s = static_cast<sprite*>(map_find(&g_sprites, id));
    if (s != nullptr) {
        sprite_destroy(s);
    }
}

void sprite_destroy_wrapper(service*, void*, void** argv) { with_id(argv, destroy_sprite); }

void text_group_create_wrapper(service* svc, void* result, void** argv)
{
    uint32_t id = 0;
    glob* record = record_of(svc);
    if (ready(argv, true) && record != nullptr) {
        id = text_group_create(record, static_cast<const char*>(argv[0]), scalar<uint32_t>(argv, 1));
    }
    put(result, id);
}

void text_group_destroy_wrapper(service*, void*, void** argv) { with_id(argv, text_group_destroy); }

void text_group_load_character_set_wrapper(service* svc, void*, void** argv)
{
    glob* record = record_of(svc);
    if (ready(argv, true) && record != nullptr) {
        text_group_load_character_set(record, scalar<uint32_t>(argv, 0), static_cast<const wchar_t*>(argv[1]));
    }
}

void text_create_wrapper(service* svc, void* result, void** argv)
{
    uint32_t id = 0;
    glob* record = record_of(svc);
    if (ready(argv, true) && record != nullptr) {
        id = text_wrapper_create(record, scalar<uint32_t>(argv, 0), static_cast<uint8_t>(scalar<int8_t>(argv, 1)),
                                 scalar<float>(argv, 2), scalar<float>(argv, 3), static_cast<const wchar_t*>(argv[4]));
    }
    put(result, id);
}

void text_destroy_wrapper(service*, void*, void** argv)
{
    if (argv != nullptr) {
        /* The group id (argument 0) is not needed: the text id names the text. */
        text_wrapper_destroy(scalar<uint32_t>(argv, 1));
    }
}

void text_set_centered_wrapper(service*, void*, void** argv)
{
    text* t = argv != nullptr ? text_wrapper_get(scalar<uint32_t>(argv, 0)) : nullptr;
    if (t != nullptr) {
        text_set_centered(t, static_cast<uint8_t>(scalar<int8_t>(argv, 1)));
    }
}

/* Registered with their signatures; a text keeps its place and string. */
void text_set_position_wrapper(service*, void*, void**) {}

void text_set_string_wrapper(service*, void*, void**) {}

void text_show_wrapper(service*, void*, void** argv) { with_text(argv, text_show); }

void text_hide_wrapper(service*, void*, void** argv) { with_text(argv, text_hide); }

struct service_row {
    const char* name;
    const char* return_type;
    int32_t argument_count;
    const char* argument_types[6];
    service_func function;
};

const service_row k_services[] = {
    {"renderer_gl.window_width", "uint32_t", 0, {}, window_width_wrapper},
    {"renderer_gl.window_height", "uint32_t", 0, {}, window_height_wrapper},
    {"renderer_gl.shapes_2d_begin", "void", 0, {}, shapes_2d_begin_wrapper},
    {"renderer_gl.shapes_2d_end", "uint32_t", 0, {}, shapes_2d_end_wrapper},
    {"renderer_gl.line_2d", "void", 5, {"float", "float", "float", "float", "uint32_t"}, line_2d_wrapper},
    {"renderer_gl.box_2d", "void", 5, {"float", "float", "float", "float", "uint32_t"}, box_2d_wrapper},
    {"renderer_gl.shapes_2d_destroy", "void", 1, {"uint32_t"}, shapes_2d_destroy_wrapper},
    {"renderer_gl.shapes_2d_show", "void", 1, {"uint32_t"}, shapes_2d_show_wrapper},
    {"renderer_gl.shapes_2d_hide", "void", 1, {"uint32_t"}, shapes_2d_hide_wrapper},
    {"renderer_gl.sprite_create", "uint32_t", 4, {"char*", "uint16_t", "uint16_t", "uint16_t"}, sprite_create_wrapper},
    {"renderer_gl.sprite_create_from_memory",
     "uint32_t",
     6,
     {"unsigned char*", "uint16_t", "uint16_t", "uint16_t", "uint16_t", "uint16_t"},
     sprite_create_from_memory_wrapper},
    {"renderer_gl.sprite_destroy", "void", 1, {"uint32_t"}, sprite_destroy_wrapper},
    {"renderer_gl.text_group_create", "uint32_t", 2, {"const char*", "uint32_t"}, text_group_create_wrapper},
    {"renderer_gl.text_group_destroy", "void", 1, {"uint32_t"}, text_group_destroy_wrapper},
    {"renderer_gl.text_group_load_character_set",
     "void",
     2,
     {"uint32_t", "const wchar_t*"},
     text_group_load_character_set_wrapper},
    {"renderer_gl.text_create",
     "uint32_t",
     5,
     {"uint32_t", "char", "float", "float", "const wchar_t*"},
     text_create_wrapper},
    {"renderer_gl.text_destroy", "void", 2, {"uint32_t", "uint32_t"}, text_destroy_wrapper},
    {"renderer_gl.text_set_centered", "void", 2, {"uint32_t", "char"}, text_set_centered_wrapper},
    {"renderer_gl.text_set_position", "void", 3, {"uint32_t", "float", "float"}, text_set_position_wrapper},
    {"renderer_gl.text_set_string", "void", 1, {"const wchar_t*"}, text_set_string_wrapper},
    {"renderer_gl.text_show", "void", 1, {"uint32_t"}, text_show_wrapper},
    {"renderer_gl.text_hide", "void", 1, {"uint32_t"}, text_hide_wrapper},
};

}

void register_services(plugin* p)
{
    for (const service_row& row : k_services) {
        service_create_with_signature(p, row.name, row.function, row.return_type, row.argument_count,
                                      row.argument_types);
    }
}
