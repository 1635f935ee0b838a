/* Menus: named sets of screens loaded from YAML files, at most one screen of
 * each shown at a time, kept in the per-game record's menus map. */
#ifndef MENU_MENU_H
#define MENU_MENU_H

#include <stdint.h>

#include "glob.h"
#include "screen.h"

struct menu {
    char* name; /* owned copy; not unique */
    uint32_t id;
    glob* record;
    map screens; /* hash of the screen name -> screen */
    screen* active_screen;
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
/* Shows the named screen instead of the active one; an unknown name is
 * reported and changes nothing. */
void menu_set_active_screen(menu* m, const char* screen_name);

#endif
