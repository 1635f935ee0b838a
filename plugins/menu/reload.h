/* Live reload: each loaded menu's file (and the files it names) is watched,
 * and once per frame a changed menu is loaded again in place. A new file
 * that has any fault is refused whole: the old menu stays, and one line
 * names the file, the line and column and what is wrong. */
#ifndef MENU_RELOAD_H
#define MENU_RELOAD_H

#include <stdint.h>

#include "glob.h"
#include "menu.h"

/* Starts watching the menu's file and noted files (under the menu's id),
 * unless the game's setting "menu_watch" is "false". The record's watch is
 * made by the first menu; when the kernel refuses one, that is logged once
 * and menus are not watched. Names the asset folders refuse are not watched.
 * Called again (after a reload), it renews the watch in place: files watched
 * before keep their watch, files the menu no longer names are dropped. */
void menu_watch_start(menu* m);
/* Stops watching the menu's files. */
void menu_watch_stop(menu* m);
/* Ends the record's watch (after its menus went). */
void menu_watch_deinit(glob* record);

/* Loads the menu's file again, quietly. Without a fault the new screens
 * replace the old ones in m (same id and record), showing the screen that
 * was active when the new file has one of that name, and the files the new
 * file names are watched; 1. With any fault the new menu is thrown away, m
 * is untouched, and one line is logged; 0. */
int menu_reload(menu* m);

/* Listener on the framework's "render": once per frame, loads again every
 * menu whose watched files changed, each at most once. */
void on_frame(event* e, void** argv);

#endif
