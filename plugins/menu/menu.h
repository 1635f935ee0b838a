/* Menus: named sets of screens loaded from YAML files, at most one screen of
 * each shown at a time, kept in the per-game record's menus map. */
#ifndef MENU_MENU_H
#define MENU_MENU_H

#include <stdint.h>

#include "glob.h"
#include "nav.h"
#include "screen.h"
#include "style.h"

/* What a screen entry says beyond its buttons. */
struct screen_info {
    char* name;  /* owned copy of the screen's name */
    char* back;  /* owned: the screen Back goes to, or null (the stack) */
    char* focus; /* owned: the button ("name", else text) focused first, or null */
    service* cancel_service; /* called by Back instead, or null */
    void** cancel_arguments;
    button_style style; /* the screen's looks, its buttons' defaults */
};

struct menu {
    char* name; /* owned copy; not unique */
    uint32_t id;
    glob* record;
    map screens; /* hash of the screen name -> screen */
    screen* active_screen;
    map infos;            /* hash of the screen name -> screen_info (owned) */
    uint32_t active_hash; /* the active screen's key; valid with active_screen */
    uint32_t focus_id;    /* the focused button of the active screen, or 0 */
    uint32_t back[k_back_depth]; /* screens left, oldest first */
    uint32_t back_count;
};

/* Sets up the record's menus map. */
void menu_init(glob* record);
/* Destroys every menu, highest id first, then releases the map. */
void menu_deinit(glob* record);
/* Loads a menu file: screens and buttons made, actions bound, the start
 * screen shown, the menu filed under a new id. Null when the file gives no
 * menu (unreadable, not YAML, no "screens" or no "name"), and when memory
 * runs out (reported; nothing of the menu is left, its id stays used);
 * faulty screens and buttons are skipped with a message. */
menu* menu_load(glob* record, const char* file_name);
/* Destroys the menu with its screens and buttons and takes it out of the map. */
void menu_destroy(menu* m);
/* Shows the named screen instead of the active one and pushes the one it
 * leaves onto the back stack; an unknown name is reported and changes
 * nothing. */
void menu_set_active_screen(menu* m, const char* screen_name);
/* Shows the screen filed under hash without touching the back stack;
 * false when the menu has no such screen. */
bool menu_show_screen(menu* m, uint32_t screen_hash);
/* The info of m's active screen, or null. */
screen_info* menu_active_info(const menu* m);
/* The menu whose active screen is s, or null. */
menu* menu_of_screen(glob* record, const map* s);
/* The hash screen names are filed under. */
uint32_t menu_name_hash(const char* name);

#endif
