/* The menu plugin's per-game record, the key it is filed under, and the
 * fourteen renderer services through which every button is drawn. */
#ifndef MENU_GLOB_H
#define MENU_GLOB_H

#include <stdint.h>

#include "quenby/quenby.h"
#include "tarrow/map.h"

#define MENU_NAME "menu"

/* Handles of the renderer services, in the order they are looked up. */
struct renderer_services {
    service* shapes_2d_begin;
    service* shapes_2d_end;
    service* shapes_2d_destroy;
    service* line_2d;
    service* box_2d;
    service* shapes_2d_show;
    service* shapes_2d_hide;
    service* text_group_create;
    service* text_group_destroy;
    service* text_group_load_character_set;
    service* text_create;
    service* text_destroy;
    service* text_show;
    service* text_hide;
    /* Optional: "renderer_gl.text_group_set_fallback", null when the renderer
     * has none. */
    service* text_group_set_fallback;
};

struct click_dispatch;

struct glob {
    struct game* game;
    struct plugin* plugin;
    uint32_t next_element_id;
    uint32_t text_group_id;
    map buttons; /* element id -> button, every live button of the game */
    uint32_t last_menu_id;
    map menus; /* menu id -> menu */
    renderer_services renderer;
    event* evt_button_clicked; /* "menu.button_clicked", or null */
    /* 1 between a successful plugin_start and plugin_stop. */
    uint8_t started;
    /* The innermost bound-service call of a click, or null (see button.cpp). */
    click_dispatch* dispatch;
};

/* glob_create (with empty maps), glob_destroy (what the record held must be
 * gone), glob_get; global_hash is 0 again once no game holds a record. */
#include "plugin_glob.h"

/* Looks the fourteen renderer services up in the plugin's game, in order;
 * 0 at the first one missing (the later ones stay null), else 1. */
int get_required_services(plugin* p);
/* The name of the first required service whose handle in the record is
 * null (after a failed get_required_services: the one missing), or null. */
const char* first_missing_service(const glob* record);
/* Looks up the renderer services the menu uses when they are there: the
 * fallback font of its text group. */
void get_optional_services(plugin* p);

/* Calls a renderer service through its exec function; a missing service
 * does nothing. */
void renderer_call(service* svc, void* result, void** argv);

#endif
