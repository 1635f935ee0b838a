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

/* Renderer services the menu uses when they exist: without the fills no
 * state (focus, hover, pressed) is drawn; without the window size outlines
 * are spaced for 800 by 600 pixels; labels and images as below. */
struct optional_services {
    service* fill_box_2d;
    service* fill_rounded_box_2d;
    service* window_width;
    service* window_height;
    /* Labels: UTF-8 text with its own colour and size (without them a label
     * is drawn through text_create in the font's size and colour). */
    service* text_create_utf8;
    service* text_set_colour;
    service* text_set_size;
    /* Images: without any of these, a screen's images are skipped. */
    service* sprite_create;
    service* sprite_set_position;
    service* sprite_set_size;
    service* sprite_show;
    service* sprite_hide;
    service* sprite_destroy;
};

/* The pointer and the keys as the menu saw them last (see nav.h). */
struct nav_input {
    double pointer_x, pointer_y; /* window space; valid once pointer_known */
    uint8_t pointer_known;
    uint8_t primary_held;  /* mouse button 0 is down */
    uint8_t press_seen;    /* some press was seen: releases pair with presses */
    uint8_t keys_used;     /* a navigation key was used: the focus is drawn */
    uint8_t shift_held;
    uint32_t pressed_id;   /* the button the primary press was on, or 0 */
    uint32_t hover_id;     /* the button under the pointer, or 0 */
};

struct click_dispatch;
struct file_watch;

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
    /* The watch on the loaded menus' files (reload.h), or null. */
    file_watch* watch;
    /* 1 once the kernel refused a watch (logged): no menu is watched then. */
    uint8_t watch_refused;
    optional_services optional;
    nav_input nav;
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
/* Looks the optional renderer services up (the fills, the window size, the
 * text group's fallback font); a missing one stays null. */
void get_optional_services(plugin* p);

/* Calls a renderer service through its exec function; a missing service
 * does nothing. */
void renderer_call(service* svc, void* result, void** argv);

#endif
