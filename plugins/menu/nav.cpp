/* Navigation: the pure choices (nearest in a direction, Tab order, press and
 * release pairing, the back stack) and the focus and hover they drive. */
#include "nav.h"

#include <string.h>
#include <wchar.h>

#include "button.h"
#include "menu.h"
#include "tarrow/string.h"

namespace {

/* Most screens hold a handful of buttons; navigation looks at this many. */
constexpr uint32_t k_max_candidates = 256;

/* The menu that takes keys: the highest id showing a screen, or null. */
menu* key_menu(glob* record)
{
    // Walks the map from its end: entries lie in ascending id order, so the first menu found
    // showing a screen has the highest id.
    for (uint32_t i = record->menus.count; i > 0; --i) {
        menu* m = static_cast<menu*>(record->menus.data[i - 1].value);
        if (m->active_screen != nullptr) {
            return m;
        }
    }
    return nullptr;
}

/* The visible buttons of m's active screen as candidates, ascending id;
 * ids[k] is candidate k's button id. */
uint32_t gather(const menu* m, nav_candidate* candidates, uint32_t* ids)
{
    uint32_t count = 0;
    const screen* s = m->active_screen;
    // A menu without an active screen gives no candidates. The limit counts the buttons taken, not
    // the elements looked at, so hidden elements use up no room; visible buttons past the limit
    // cannot be reached by keys.
    for (uint32_t i = 0; s != nullptr && i < s->count && count < k_max_candidates; ++i) {
        const element* e = static_cast<const element*>(s->data[i].value);
        // The destructor pointer serves as the element's type tag. It has to be compared before
        // the cast below, since a screen's map may hold elements that are not buttons.
        if (e->visible == 0 || e->destructor != button_destructor) {
            continue;
        }
        const button* b = reinterpret_cast<const button*>(e);
        candidates[count] = {e->x, e->y, b->order};
        ids[count] = e->id;
        ++count;
    }
    return count;
}

// Gives count when the id is not among the candidates, for instance when the focused button has
// been hidden. nav_nearest answers such an index with -1, while nav_tab takes it as a start from
// the first or last button.
uint32_t index_of(const uint32_t* ids, uint32_t count, uint32_t id)
{
    for (uint32_t k = 0; k < count; ++k) {
        if (ids[k] == id) {
            return k;
        }
    }
    return count;
}

float window_aspect(glob* record)
{
    uint32_t w = 0;
    uint32_t h = 0;
    renderer_call(record->optional.window_width, &w, nullptr);
    renderer_call(record->optional.window_height, &h, nullptr);
    // Both sizes stay 0 when the renderer fills in nothing; the 4:3 ratio then stands in, which
    // also keeps the division away from a zero height.
    return w != 0 && h != 0 ? static_cast<float>(w) / static_cast<float>(h) : 800.0f / 600.0f;
}

/* Whether the button answers to the name: its "name" key, or its text. */
bool answers_to(const button* b, const char* name)
{
    // A button with a name is matched by that alone: one named "ok" with the text "Start" does not
    // answer to "Start".
    if (b->name != nullptr) {
        return strcmp(b->name, name) == 0;
    }
    if (b->text == nullptr) {
        return false;
    }
    wchar_t* wide = strtowcs(name);
    const bool same = wide != nullptr && wcscmp(wide, b->text) == 0;
    free_string(wide);
    return same;
}

/* The first key shows the first focus; later keys move from it. False
 * when the key was used up that way (or there is nothing to focus). */
bool focus_ready(glob* record, menu* m)
{
    // Read before the flag is set on the next line, or the first key could not be told from later
    // ones.
    const bool first_key = record->nav.keys_used == 0;
    record->nav.keys_used = 1;
    // The id may outlive its button, so it is looked up as well. A focus the pointer set earlier
    // is kept: the first key merely refreshes that button, and the second one moves.
    if (m->focus_id != 0 && map_find(&record->buttons, m->focus_id) != nullptr) {
        if (first_key) {
            button_refresh_id(record, m->focus_id);
        }
        return !first_key;
    }
    nav_focus(m, nav_first_focus(m));
    return false;
}

}

int32_t nav_nearest(const nav_candidate* candidates, uint32_t count, uint32_t from, nav_direction direction,
                    float x_scale)
{
    if (from >= count) {
        return -1;
    }
    int32_t best = -1;
    float best_distance = 0.0f;
    for (uint32_t k = 0; k < count; ++k) {
        if (k == from) {
            continue;
        }
        // Example for an 800 by 600 window: x_scale is about 1.33, so a raw dx of 0.3 counts as
        // 0.4. A button with dy 0.35 is then inside the cone to the right, though the unscaled
        // values would put it outside.
        const float dx = (candidates[k].x - candidates[from].x) * x_scale;
        const float dy = candidates[k].y - candidates[from].y;
        /* along: how far in the direction; across: how far beside it. */
        float along = 0.0f;
        float across = 0.0f;
        switch (direction) {
        // y grows upwards here, so a positive dy is up.
        case NAV_UP: along = dy; across = dx; break;
        case NAV_DOWN: along = -dy; across = dx; break;
        case NAV_LEFT: along = -dx; across = dy; break;
        case NAV_RIGHT: along = dx; across = dy; break;
        }
        // A button with the very same centre has along 0 and is passed over in each direction; Tab
        // can still reach it. Written as negations, the tests also turn away NaN positions.
        if (!(along > 0.0f) || !(across <= along && -across <= along)) {
            continue;
        }
        // Squared distances order the buttons as real ones would, so no root is taken.
        const float distance = dx * dx + dy * dy;
        if (best < 0 || distance < best_distance ||
            (distance == best_distance && candidates[k].order < candidates[best].order)) {
            best = static_cast<int32_t>(k);
            best_distance = distance;
        }
    }
    return best;
}

int32_t nav_tab(const nav_candidate* candidates, uint32_t count, uint32_t from, bool backwards)
{
    if (count == 0) {
        return -1;
    }
    /* The next order after from's (or before it), wrapping to the extreme. */
    int32_t next = -1;
    int32_t extreme = -1;
    // One pass finds both answers, and the candidates need not be sorted by order. With orders 0,
    // 2 and 5, Tab from 2 finds next at 5; from 5 nothing lies beyond, so extreme, the button with
    // order 0, is returned. Backwards the comparisons turn round, and from 0 the result is 5.
    for (uint32_t k = 0; k < count; ++k) {
        const uint32_t order = candidates[k].order;
        if (extreme < 0 || (backwards ? order > candidates[extreme].order : order < candidates[extreme].order)) {
            extreme = static_cast<int32_t>(k);
        }
        // Without a valid start, next stays -1 and the extreme is the answer; skipping here also
        // keeps candidates[from] from being read out of range.
        if (from >= count || k == from) {
            continue;
        }
        const uint32_t at = candidates[from].order;
        const bool beyond = backwards ? order < at : order > at;
        if (beyond && (next < 0 || (backwards ? order > candidates[next].order : order < candidates[next].order))) {
            next = static_cast<int32_t>(k);
        }
    }
    return next >= 0 ? next : extreme;
}

pairing_result nav_pair(uint32_t pressed_id, uint32_t released_id)
{
    // The test against 0 matters because a press and a release that both hit no button carry equal
    // ids.
    return pressed_id != 0 && pressed_id == released_id ? PAIR_CLICK : PAIR_NOTHING;
}

void nav_back_push(menu* m, uint32_t screen_hash)
{
    if (m->back_count == k_back_depth) {
        // The ranges overlap, hence memmove. With a depth of 32, entries 1 to 31 move down to 0 to
        // 30, and the push below fills slot 31.
        memmove(m->back, m->back + 1, sizeof m->back[0] * (k_back_depth - 1));
        --m->back_count;
    }
    m->back[m->back_count++] = screen_hash;
}

bool nav_back_pop(menu* m, uint32_t* screen_hash)
{
    if (m->back_count == 0) {
        *screen_hash = 0;
        return false;
    }
    *screen_hash = m->back[--m->back_count];
    return true;
}

void nav_focus(menu* m, uint32_t button_id)
{
    glob* record = m->record;
    if (m->focus_id == button_id) {
        return;
    }
    // The old id may be 0 or belong to a button already destroyed; then there is nothing to
    // unfocus.
    if (button* old = static_cast<button*>(map_find(&record->buttons, m->focus_id)); old != nullptr) {
        old->focused = 0;
        button_refresh_state(old);
    }
    m->focus_id = button_id;
    if (button* now = static_cast<button*>(map_find(&record->buttons, button_id)); now != nullptr) {
        now->focused = 1;
        button_refresh_state(now);
    }
}

uint32_t nav_first_focus(const menu* m)
{
    nav_candidate candidates[k_max_candidates];
    uint32_t ids[k_max_candidates];
    const uint32_t count = gather(m, candidates, ids);
    const screen_info* info = menu_active_info(m);
    if (info != nullptr && info->focus != nullptr) {
        // Hidden buttons were left out by gather, so a "focus" key naming one falls through to
        // file order. If several buttons answer, the one with the lowest id wins.
        for (uint32_t k = 0; k < count; ++k) {
            const button* b = static_cast<const button*>(map_find(&m->record->buttons, ids[k]));
            if (b != nullptr && answers_to(b, info->focus)) {
                return ids[k];
            }
        }
    }
    // Passing count as the start is out of range on purpose: nav_tab then returns the first button
    // in file order.
    const int32_t first = nav_tab(candidates, count, count, false);
    return first >= 0 ? ids[first] : 0;
}

void nav_screen_changed(menu* m)
{
    glob* record = m->record;
    nav_focus(m, record->nav.keys_used != 0 ? nav_first_focus(m) : 0);
    // Comes after the focus is set, so a button newly found under the pointer takes the focus over
    // from the screen's first one.
    nav_pointer_refresh(record);
}

namespace {

/* Moves the focus of the menu the keys go to to the button pick chooses
 * among its candidates: pick(candidates, count, index of the focused one, as
 * index_of gives it) returns an index, or -1 for no move. */
template <typename Pick> void move_focus(glob* record, Pick pick)
{
    menu* m = key_menu(record);
    if (m == nullptr || !focus_ready(record, m)) {
        return;
    }
    nav_candidate candidates[k_max_candidates];
    uint32_t ids[k_max_candidates];
    const uint32_t count = gather(m, candidates, ids);
    const int32_t next = pick(candidates, count, index_of(ids, count, m->focus_id));
    // With -1 the focus stays where it is, as when no button lies in the direction.
    if (next >= 0) {
        nav_focus(m, ids[next]);
    }
}

}

void nav_move(glob* record, nav_direction direction)
{
    move_focus(record, [&](const nav_candidate* candidates, uint32_t count, uint32_t from) {
        // The window is measured again on each move, so the cone follows a resize.
        return nav_nearest(candidates, count, from, direction, window_aspect(record));
    });
}

void nav_tab_key(glob* record, bool backwards)
{
    move_focus(record, [&](const nav_candidate* candidates, uint32_t count, uint32_t from) {
        return nav_tab(candidates, count, from, backwards);
    });
}

void nav_action(glob* record)
{
    menu* m = key_menu(record);
    if (m == nullptr || !focus_ready(record, m)) {
        return;
    }
    button_activate(record, m->focus_id);
}

void nav_cancel(glob* record)
{
    menu* m = key_menu(record);
    if (m == nullptr) {
        return;
    }
    const screen_info* info = menu_active_info(m);
    if (info != nullptr && info->cancel_service != nullptr) {
        // The binding replaces going back altogether: the screen and the back stack are not
        // touched here.
        binding_call(record, info->cancel_service, info->cancel_arguments);
        return;
    }
    if (info != nullptr && info->back != nullptr) {
        const uint32_t target = menu_name_hash(info->back);
        /* Going back to the screen on top of the stack takes it off. */
        if (m->back_count > 0 && m->back[m->back_count - 1] == target) {
            // Example: the stack holds A, B and the shown screen C names B as its back target.
            // Dropping B leaves A on top; otherwise a later Back through the stack would show B
            // again while already on B.
            --m->back_count;
        }
        menu_show_screen(m, target);
        return;
    }
    uint32_t previous = 0;
    // Entries whose screen the menu does not have are popped and discarded until one can be shown.
    // menu_show_screen does not push the screen being left, so repeated Backs go further back
    // rather than alternating between two screens.
    while (nav_back_pop(m, &previous)) {
        if (menu_show_screen(m, previous)) {
            return;
        }
    }
}

void nav_pointer_move(glob* record, double x, double y)
{
    // The position is kept in the record so that nav_pointer_refresh can test it again when
    // screens change under a resting pointer.
    record->nav.pointer_x = x;
    record->nav.pointer_y = y;
    record->nav.pointer_known = 1;
    nav_pointer_refresh(record);
}

void nav_pointer_refresh(glob* record)
{
    nav_input& nav = record->nav;
    const button* under = nav.pointer_known != 0
                              ? button_collision(record, nullptr, static_cast<float>(nav.pointer_x),
                                                 static_cast<float>(nav.pointer_y))
                              : nullptr;
    const uint32_t id = under != nullptr ? under->base.id : 0;
    // An unchanged hover ends here, before the focus is touched. This lets keys move the focus
    // away while the pointer rests on a button; it takes the focus back after reaching a different
    // one.
    if (id == nav.hover_id) {
        return;
    }
    const uint32_t old = nav.hover_id;
    // Set before both refreshes, so the buttons are redrawn against the new hover.
    nav.hover_id = id;
    button_refresh_id(record, old);
    button_refresh_id(record, id);
    /* The pointer focuses what it is over, in the menu showing it. */
    if (under != nullptr) {
        if (menu* m = menu_of_screen(record, under->base.screen); m != nullptr) {
            nav_focus(m, id);
        }
    }
}

void nav_button_press(glob* record, uint32_t mouse_button)
{
    nav_input& nav = record->nav;
    // Noted for any mouse button, ahead of the filter that lets just button 0 go on.
    nav.press_seen = 1;
    if (mouse_button != 0) {
        return;
    }
    nav.primary_held = 1;
    // Finds the hover again first, because pressed_id is copied from it and has to name what is
    // under the pointer now. It becomes 0 when the press hits no button.
    nav_pointer_refresh(record);
    const uint32_t old = nav.pressed_id;
    nav.pressed_id = nav.hover_id;
    button_refresh_id(record, old);
    button_refresh_id(record, nav.pressed_id);
}

void nav_button_release(glob* record, uint32_t mouse_button)
{
    if (mouse_button != 0) {
        return;
    }
    nav_input& nav = record->nav;
    nav.primary_held = 0;
    // pressed_id keeps its value after the release; primary_held is what changed, and the button
    // is refreshed to reflect that.
    button_refresh_id(record, nav.pressed_id);
}

void menu_carry_state(const menu* old_menu, menu* new_menu)
{
    if (old_menu == nullptr || new_menu == nullptr) {
        return;
    }
    // The new stack is refilled in place, oldest first. It takes at most the old menu's entries,
    // so it cannot outgrow the array.
    new_menu->back_count = 0;
    for (uint32_t i = 0; i < old_menu->back_count; ++i) {
        if (map_find(&new_menu->screens, old_menu->back[i]) != nullptr) {
            new_menu->back[new_menu->back_count++] = old_menu->back[i];
        }
    }
    // active_hash is valid only along with active_screen, hence the order of the tests. If the new
    // file dropped the screen, the start screen stays and no focus is carried.
    if (old_menu->active_screen == nullptr || !menu_show_screen(new_menu, old_menu->active_hash)) {
        return;
    }
    // Needs the old menu's buttons still alive, which is why menu_reload calls this before
    // menu_take_over.
    const button* focused = static_cast<const button*>(map_find(&old_menu->record->buttons, old_menu->focus_id));
    if (focused == nullptr) {
        return;
    }
    const screen* s = new_menu->active_screen;
    for (uint32_t i = 0; i < s->count; ++i) {
        const element* e = static_cast<const element*>(s->data[i].value);
        if (e->destructor != button_destructor) {
            continue;
        }
        const button* b = reinterpret_cast<const button*>(e);
        // Ids differ between the two menus, so buttons are matched by what the file says. A named
        // button matches a named one alone, even if its text was edited; an unnamed one needs an
        // unnamed partner with equal text.
        const bool same = focused->name != nullptr
                              ? b->name != nullptr && strcmp(b->name, focused->name) == 0
                              : b->name == nullptr && b->text != nullptr && focused->text != nullptr &&
                                    wcscmp(b->text, focused->text) == 0;
        if (same) {
            // The first match in the screen's map is taken, so duplicates after it are ignored.
            nav_focus(new_menu, e->id);
            return;
        }
    }
}
