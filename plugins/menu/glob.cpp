/* The menu plugin's per-game record and the lookup of the renderer services
 * it draws with. */
#include "glob.h"

#include <stdlib.h>

#include "tarrow/hash.h"

uint32_t global_hash = 0;

namespace {

/* Records alive in all games: the key is reset only when the last one goes,
 * so the records of other games stay reachable. */
uint32_t g_records = 0;

struct required_service {
    const char* name;
    service* renderer_services::*handle;
};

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

}

glob* glob_create(game* g)
{
    global_hash = hash_jenkins_oaat("menu", 4);
    if (map_key_exists(&g->plugin_globals, global_hash)) {
        LLOG(LLOG_ERROR, g, "menu", "The plugin is already initialised for this game");
        return nullptr;
    }
    glob* record = static_cast<glob*>(calloc(1, sizeof(glob)));
    if (record == nullptr) {
        llog_critical_use_no_memory("malloc() failed in [menu] glob_create() - not enough memory");
        return nullptr;
    }
    record->game = g;
    map_init_map(&record->buttons);
    map_init_map(&record->menus);
    if (map_insert(&g->plugin_globals, global_hash, record) == 0) {
        llog_critical_use_no_memory("malloc() failed in [menu] glob_create() - not enough memory");
        free(record);
        return nullptr;
    }
    ++g_records;
    return record;
}

void glob_destroy(game* g)
{
    glob* record = static_cast<glob*>(map_erase(&g->plugin_globals, global_hash));
    if (record == nullptr) {
        return;
    }
    map_clear_free(&record->buttons);
    map_clear_free(&record->menus);
    free(record);
    if (--g_records == 0) {
        global_hash = 0;
    }
}

glob* glob_get(const game* g)
{
    if (g == nullptr || global_hash == 0) {
        return nullptr;
    }
    return static_cast<glob*>(map_find(&g->plugin_globals, global_hash));
}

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

void get_optional_services(plugin*) {}

void renderer_call(service* svc, void* result, void** argv)
{
    if (svc != nullptr) {
        svc->exec(svc, result, argv);
    }
}
