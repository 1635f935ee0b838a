/* Keyboard and pointer navigation of the menu: which button a direction or
 * Tab reaches, the pairing of a press with its release, and the stack of
 * screens Back returns through. The choices are plain functions over
 * positions, so they are tested without a renderer. */
#ifndef MENU_NAV_H
#define MENU_NAV_H

#include <stdint.h>

#include "glob.h"

struct menu;
struct button;

enum nav_direction : uint8_t { NAV_UP, NAV_DOWN, NAV_LEFT, NAV_RIGHT };

/* A button as navigation sees it: centre and place in file order. */
struct nav_candidate {
    float x, y;
    uint32_t order;
};

/* The nearest candidate in the direction from candidate from: among the
 * others whose centre lies in the 90-degree cone around the direction
 * (for right: dx > 0 and |dy| <= dx, with dx scaled by x_scale, the
 * window's width over its height, so the cone is square on screen), the one
 * with the smallest distance, ties to the smaller order. -1 when none lies
 * there or from is out of range. */
int32_t nav_nearest(const nav_candidate* candidates, uint32_t count, uint32_t from, nav_direction direction,
                    float x_scale);
/* The candidate after (or, backwards, before) from in order, wrapping
 * around; from out of range gives the first (last). -1 when count is 0. */
int32_t nav_tab(const nav_candidate* candidates, uint32_t count, uint32_t from, bool backwards);

/* What a primary release does, given the button the press was on (0: the
 * press was on none, or not seen) and the one under the release (0: none). */
enum pairing_result : uint8_t { PAIR_NOTHING, PAIR_CLICK };
/* PAIR_CLICK only when both are the same button. */
pairing_result nav_pair(uint32_t pressed_id, uint32_t released_id);

/* The screens of menu m's back stack (hashes of screen names), oldest
 * first, at most k_back_depth: pushing onto a full stack drops the oldest. */
constexpr uint32_t k_back_depth = 32;
void nav_back_push(menu* m, uint32_t screen_hash);
/* The hash taken off the top, or 0 with false when the stack is empty. */
bool nav_back_pop(menu* m, uint32_t* screen_hash);

/* Moves the focus of the menu taking keys (the one with the highest id
 * showing a screen) in the direction; the first key only shows the
 * screen's first focus. Does nothing without such a menu. */
void nav_move(glob* record, nav_direction direction);
/* Tab (backwards with Shift): the next button of the screen in file order. */
void nav_tab_key(glob* record, bool backwards);
/* Activates the focused button as a click does ("menu.button_clicked",
 * then its service); with nothing focused it focuses the first button. */
void nav_action(glob* record);
/* Back: the screen's cancel binding if it has one, else its back target,
 * else the screen before it on the stack; nothing when there is none. */
void nav_cancel(glob* record);

/* Focuses button b of menu m (0: none), redrawing the two buttons whose
 * look changes. */
void nav_focus(menu* m, uint32_t button_id);
/* The button focused first on m's active screen: the one its "focus" key
 * names, else the first in file order; 0 when the screen has none. */
uint32_t nav_first_focus(const menu* m);
/* After m's active screen changed: the focus goes to its first button once
 * keys were used, else to none; the hover is found again. */
void nav_screen_changed(menu* m);

/* Pointer: the position in window space; the button under it is hovered
 * and focused. */
void nav_pointer_move(glob* record, double x, double y);
/* The button under the pointer found again (after screens changed). */
void nav_pointer_refresh(glob* record);
/* A mouse button went down or up (the renderer's button numbers). */
void nav_button_press(glob* record, uint32_t mouse_button);
void nav_button_release(glob* record, uint32_t mouse_button);

/* For reloading a menu file: gives new_menu the state of old_menu where it
 * still applies. The active screen is carried by name (when new_menu has a
 * screen of that name it is shown instead of its start screen), the back
 * stack keeps the screens new_menu still has, and the focused button is
 * carried when the new active screen has one of the same "name" (or, for
 * buttons without one, the same text); otherwise the focus starts as on a
 * screen change. Neither menu is destroyed or filed; both stay the caller's. */
void menu_carry_state(const menu* old_menu, menu* new_menu);

#endif
