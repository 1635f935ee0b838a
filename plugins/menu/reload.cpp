/* Live reload of menu files: watching (through watch.h), the once-per-frame
 * poll, and replacing a menu by the one its file now gives. */
#include "reload.h"

#include <errno.h>
#include <string.h>

#include "nav.h"
#include "tarrow/string.h"
#include "tarrow_cxx/scope_guard.h"
#include "watch.h"

namespace {

bool watching_on(const glob* record)
{
    const char* setting = game_get_setting(record->game, "menu_watch");
    return setting == nullptr || strcmp(setting, "false") != 0;
}

/* The record's watch, made at the first use; null when watching is off or
 * the kernel refused one (logged once). */
file_watch* record_watch(glob* record, const char* file_name)
{
    if (record->watch != nullptr || record->watch_refused != 0) {
        return record->watch;
    }
    record->watch = file_watch_create();
    if (record->watch == nullptr) {
        record->watch_refused = 1;
        char why[128];
        LLOG(LLOG_WARNING, record->game, MENU_NAME, "Cannot watch menu files (", strerror_r(errno, why, sizeof why),
             "): edits of \"", file_name, "\" show only after a restart");
    }
    return record->watch;
}

/* Watches one file the menu reads, under the menu's id. */
void watch_name(glob* record, file_watch* w, const menu* m, const char* name)
{
    char* path = assets_resolve(record->game, MENU_NAME, name);
    if (path == nullptr) {
        return; /* refused (logged) or out of memory (reported) */
    }
    if (file_watch_add(w, path, m->id) == 0) {
        char why[128];
        LLOG(LLOG_WARNING, record->game, MENU_NAME, "Cannot watch \"", name, "\" of menu \"", m->name, "\" (",
             strerror_r(errno, why, sizeof why), "): its edits show only after a restart");
    }
    free_string(path);
}

}

void menu_watch_start(menu* m)
{
    glob* record = m->record;
    if (!watching_on(record)) {
        return;
    }
    file_watch* w = record_watch(record, m->file_name);
    if (w == nullptr) {
        return;
    }
    /* A reload renews what the menu watches: a file it watched before keeps
     * its watch, so a write that lands during the reload is not lost. */
    file_watch_renew_begin(w, m->id);
    watch_name(record, w, m, m->file_name);
    for (uint32_t i = 0; i < m->assets.count; ++i) {
        watch_name(record, w, m, static_cast<char**>(m->assets.data)[i]);
    }
    file_watch_renew_end(w, m->id);
}

void menu_watch_stop(menu* m)
{
    if (m->record->watch != nullptr) {
        file_watch_drop(m->record->watch, m->id);
    }
}

void menu_watch_deinit(glob* record)
{
    file_watch_destroy(record->watch);
    record->watch = nullptr;
    record->watch_refused = 0;
}

int menu_reload(menu* m)
{
    glob* record = m->record;
    menu_load_report report{};
    menu* fresh = menu_build(record, m->file_name, m, &report);
    if (fresh == nullptr || report.faults > 0) {
        if (fresh != nullptr) {
            menu_destroy(fresh);
        }
        LLOG(LLOG_ERROR, record->game, MENU_NAME, "Reload of \"", m->file_name,
             "\" refused, the menu stays as it was: ", report.first[0] != '\0' ? report.first : "not enough memory");
        return 0;
    }
    menu_carry_state(m, fresh); /* the shown screen by name, the back stack and the focus */
    menu_take_over(m, fresh);
    menu_watch_start(m); /* renewed in place: no gap in which an edit is missed */
    LLOG(LLOG_PROGRESS, record->game, MENU_NAME, "Reloaded menu \"", m->name, "\" from \"", m->file_name, "\"");
    return 1;
}

void on_frame(event* e, void**)
{
    glob* record = e != nullptr ? glob_get(e->owner->game) : nullptr;
    if (record == nullptr || record->started == 0 || record->watch == nullptr || record->dispatch != nullptr) {
        return;
    }
    ordered_vector changed;
    ordered_vector_init_vector(&changed, sizeof(uint32_t));
    const tarrow::scope_guard release([&changed] { ordered_vector_clear_free(&changed); });
    (void)file_watch_poll(record->watch, &changed);
    for (uint32_t i = 0; i < changed.count; ++i) {
        /* A menu destroyed since is no longer filed: nothing to load. */
        menu* m = static_cast<menu*>(map_find(&record->menus, static_cast<const uint32_t*>(changed.data)[i]));
        if (m != nullptr) {
            menu_reload(m);
        }
    }
}
