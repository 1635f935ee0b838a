/* The menu plugin's per-game record and the lookup of the renderer services
 * it draws with. */
#include "glob.h"

uint32_t global_hash = 0;

namespace {

void setup(glob* record, game* g)
{
    record->game = g;
    map_init_map(&record->buttons);
    map_init_map(&record->menus);
}

void release(glob* record)
{
    map_clear_free(&record->buttons);
    map_clear_free(&record->menus);
}

struct required_service {
    const char* name;
    service* renderer_services::*handle;
};

/* "renderer_gl.line_2d" is required although no button draws a line: a
 * renderer without it does not start the menu. */
const required_service k_required[] = {
    {"renderer_gl.shapes_2d_begin", &renderer_services::shapes_2d_begin},
    {"renderer_gl.shapes_2d_end", &renderer_services::shapes_2d_end},
    {"renderer_gl.shapes_2d_destroy", &renderer_services::shapes_2d_destroy},
    {"renderer_gl.line_2d", &renderer_services::line_2d},
    {"renderer_gl.box_2d", &renderer_services::box_2d},
    {"renderer_gl.shapes_2d_show", &renderer_services::shapes_2d_show},
    {"renderer_gl.shapes_2d_hide", &renderer_services::shapes_2d_hide},
    {"renderer_gl.text_group_create", &renderer_services::text_group_create},
    {"renderer_gl.text_group_destroy", &renderer_services::text_group_destroy},
    {"renderer_gl.text_group_load_character_set", &renderer_services::text_group_load_character_set},
    {"renderer_gl.text_create", &renderer_services::text_create},
    {"renderer_gl.text_destroy", &renderer_services::text_destroy},
    {"renderer_gl.text_show", &renderer_services::text_show},
    {"renderer_gl.text_hide", &renderer_services::text_hide},
};

/* The renderer services looked up when they exist (glob.h says what each gives). */
struct optional_service {
    const char* name;
    service* optional_services::*handle;
};

const optional_service k_optional[] = {
    {"renderer_gl.fill_box_2d", &optional_services::fill_box_2d},
    {"renderer_gl.fill_rounded_box_2d", &optional_services::fill_rounded_box_2d},
    {"renderer_gl.window_width", &optional_services::window_width},
    {"renderer_gl.window_height", &optional_services::window_height},
    {"renderer_gl.text_create_utf8", &optional_services::text_create_utf8},
    {"renderer_gl.text_set_colour", &optional_services::text_set_colour},
    {"renderer_gl.text_set_size", &optional_services::text_set_size},
    {"renderer_gl.sprite_create", &optional_services::sprite_create},
    {"renderer_gl.sprite_set_position", &optional_services::sprite_set_position},
    {"renderer_gl.sprite_set_size", &optional_services::sprite_set_size},
    {"renderer_gl.sprite_show", &optional_services::sprite_show},
    {"renderer_gl.sprite_hide", &optional_services::sprite_hide},
    {"renderer_gl.sprite_destroy", &optional_services::sprite_destroy},
};

}

/* The key is reset only when the last record goes, so the records of other
 * games stay reachable. */
per_game<glob> g_records = {MENU_NAME, &global_hash, key_lifetime::reset_with_last_record, setup, release};

int get_required_services(plugin* p)
{
    glob* record = glob_get(p->game);
    if (record == nullptr) {
        return 0;
    }
    record->renderer = renderer_services{};
    for (const required_service& row : k_required) {
        service* found = service_get(record->game, row.name);
        record->renderer.*row.handle = found;
        if (found == nullptr) {
            return 0;
        }
    }
    return 1;
}

const char* first_missing_service(const glob* record)
{
    for (const required_service& row : k_required) {
        if (record->renderer.*row.handle == nullptr) {
            return row.name;
        }
    }
    return nullptr;
}

void get_optional_services(plugin* p)
{
    glob* record = glob_get(p->game);
    if (record == nullptr) {
        return;
    }
    record->optional = optional_services{};
    for (const optional_service& row : k_optional) {
        record->optional.*row.handle = service_get(record->game, row.name);
    }
    record->renderer.text_group_set_fallback = service_get(record->game, "renderer_gl.text_group_set_fallback");
}

void renderer_call(service* svc, void* result, void** argv)
{
    if (svc != nullptr) {
        svc->exec(svc, result, argv);
    }
}
