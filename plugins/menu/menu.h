/* Menus: named sets of screens loaded from YAML files, at most one screen of
 * each shown at a time, kept in the per-game record's menus map. */
#ifndef MENU_MENU_H
#define MENU_MENU_H

#include <stdint.h>

#include "glob.h"
#include "nav.h"
#include "screen.h"
#include "tarrow/ordered_vector.h"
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
    char* file_name;      /* owned copy of the name the menu was loaded from (reloads read it again) */
    ordered_vector assets; /* char* (owned): other files the menu file names, watched with it */
    map infos;            /* hash of the screen name -> screen_info (owned) */
    uint32_t active_hash; /* the active screen's key; valid with active_screen */
    uint32_t focus_id;    /* the focused button of the active screen, or 0 */
    uint32_t back[k_back_depth]; /* screens left, oldest first */
    uint32_t back_count;
};

/* How a load tells what is wrong with the file. Aloud (no report given),
 * every message is logged, each followed by a line with the file, line and
 * column it is about. Quietly (for a reload), no fault is logged: the faults
 * are counted and the first one kept with its place. Unknown keys are no
 * fault, and are warned about either way. */
struct menu_load_report {
    uint32_t faults;  /* what a reload refuses: the file is no menu, or a part of it was skipped or not bound */
    char first[512];  /* the first fault: "line L, column C: what" (or "what" without a place); "" if none */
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
/* Builds a menu from the file as menu_load does (start screen shown), but
 * files it nowhere and starts no watch; with same_id the menu takes over
 * that id instead of a new one. Reports aloud, or into report when given.
 * Null when the file gives no menu or memory runs out; the caller destroys
 * the menu otherwise (menu_destroy). */
menu* menu_build(glob* record, const char* file_name, const menu* same_id, menu_load_report* report);
/* Moves fresh's name, screens, screen entries, active screen, focus and back
 * stack into m (whose own go, with their buttons) and frees fresh's record;
 * m keeps its id, file and place. */
void menu_take_over(menu* m, menu* fresh);
/* The key of the menu's active screen in its screens map, or 0 when none is active. */
uint32_t menu_active_key(const menu* m);
/* Notes another file the menu file names (an image), to be watched with it;
 * 0 when memory runs out. */
int menu_note_asset(menu* m, const char* name);
/* Destroys the menu with its screens and buttons, stops watching its files
 * and takes it out of the map (when it is the one filed under its id). */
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
