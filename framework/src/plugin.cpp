/* Plugin records: one per plugin in a game, holding its identity texts and
 * version, owning its services and events, and remembering the module whose
 * entry point made it. */
#include <stdlib.h>
#include <string.h>

#include "internal.h"
#include "tarrow/memory.h" /* memory_calloc */

namespace quenby {

namespace {

/* Copies text (null stays null) into *field; false (logged) without memory. */
bool copy_field(char** field, const char* text)
{
    *field = copy_text(text, "plugin_create");
    // A null result is a failure only when there was text to copy, so a null web_address passes as
    // an absent field.
    return text == nullptr || *field != nullptr;
}

// Does not check the name or look for duplicates; plugin_create does both before calling. Every
// step that can fail comes before pub.game is set, because plugin_state_destroy takes a null game
// to mean a record that was never filed.
plugin_state* new_plugin_state(game_state* gs, const char* name, const char* category, const char* author,
                               const char* description, const char* web_address)
{
    // Zeroed memory matters to the failure path: texts not yet copied stay null, and free accepts
    // null.
    plugin_state* ps = static_cast<plugin_state*>(memory_calloc(1, sizeof(plugin_state)));
    if (ps == nullptr) {
        report_no_memory("plugin_create");
        return nullptr;
    }
    ordered_vector_init_vector(&ps->services, sizeof(service_state*));
    ordered_vector_init_vector(&ps->events, sizeof(event_state*));
    const bool copied = copy_field(&ps->name, name) && copy_field(&ps->category, category) &&
                        copy_field(&ps->author, author) && copy_field(&ps->description, description) &&
                        copy_field(&ps->web_address, web_address);
    if (!copied || !push_pointer(&gs->plugins, ps, "plugin_create")) {
        plugin_state_destroy(ps); /* not filed yet (no game): nothing to unfile */
        return nullptr;
    }
    ps->pub.game = &gs->pub;
    // Borrows the copy that ps->name owns, so the text is freed once, through ps->name.
    ps->pub.name = ps->name;
    ps->module = g_running_module;
    return ps;
}

}

// Scans the plugins of every game, so the cost grows with their total number. A destroyed record
// is no longer in a list and gives null.
plugin_state* live_plugin(const plugin* p)
{
    /* Compared by address only: a stale record is never read. */
    if (p == nullptr) {
        return nullptr;
    }
    for (uint32_t g = 0; g < g_games.count; ++g) {
        const game_state* gs = static_cast<game_state**>(g_games.data)[g];
        plugin_state** items = static_cast<plugin_state**>(gs->plugins.data);
        for (uint32_t i = 0; i < gs->plugins.count; ++i) {
            if (&items[i]->pub == p) {
                return items[i];
            }
        }
    }
    return nullptr;
}

// Skips the checks of plugin_create. Since the record is filed like the others, plugin_create then
// refuses QUENBY_NAME as a duplicate in this game.
plugin_state* builtin_plugin_create(game_state* gs)
{
    return new_plugin_state(gs, QUENBY_NAME, "framework", "Tarrow", "The engine framework", nullptr);
}

// Takes both filed records and half-built ones from new_plugin_state.
void plugin_state_destroy(plugin_state* ps)
{
    game_state* gs = ps->pub.game != nullptr ? state_of(ps->pub.game) : nullptr;
    // Must run while ps still holds its game, whose name maps the services and events are unfiled
    // from. A half-built record has empty lists, so its null game is never used.
    destroy_services_and_events(ps);
    if (gs != nullptr) {
        erase_pointer(&gs->plugins, ps);
        // The game must not keep pointers into a destroyed record; event_fire ignores a null
        // evt_render.
        if (gs->builtin == ps) {
            gs->builtin = nullptr;
            gs->evt_render = nullptr;
        }
    }
    free(ps->name);
    free(ps->category);
    free(ps->author);
    free(ps->description);
    free(ps->web_address);
    free(ps);
}

void destroy_records_of_module(game_state* gs, const module_file* module)
{
    // Walks backwards because each destruction shrinks the list: with 3 records, removing index 1
    // still leaves index 0 as the next to visit, and none is skipped.
    for (uint32_t i = gs->plugins.count; i > 0; --i) {
        plugin_state* ps = static_cast<plugin_state**>(gs->plugins.data)[i - 1];
        if (ps->module == module && ps != gs->builtin) {
            // Logged before the destruction, which frees ps->name.
            LLOG(LLOG_WARNING, &gs->pub, QUENBY_NAME, "Plugin \"", ps->name,
                 "\" was not destroyed by its module; the framework destroyed it");
            plugin_state_destroy(ps);
        }
    }
}

}

using namespace quenby;

extern "C" {

TARROW_API plugin* plugin_create(game* g, const char* name, const char* category, const char* author,
                                 const char* description, const char* web_address)
{
    game_state* gs = live_game(g);
    if (gs == nullptr || !valid_name(name)) {
        return nullptr;
    }
    plugin_state** items = static_cast<plugin_state**>(gs->plugins.data);
    for (uint32_t i = 0; i < gs->plugins.count; ++i) {
        // Names are unique within one game and compared exactly, so "Menu" and "menu" can coexist.
        if (strcmp(items[i]->name, name) == 0) {
            LLOG(LLOG_ERROR, g, QUENBY_NAME, "A plugin named \"", name, "\" already exists in this game");
            return nullptr;
        }
    }
    plugin_state* ps = new_plugin_state(gs, name, category, author, description, web_address);
    return ps != nullptr ? &ps->pub : nullptr;
}

TARROW_API void plugin_set_programming_language(plugin* p, uint32_t language)
{
    plugin_state* ps = live_plugin(p);
    if (ps != nullptr) {
        ps->language = language;
    }
}

TARROW_API void plugin_set_version(plugin* p, uint32_t major, uint32_t minor, uint32_t patch)
{
    plugin_state* ps = live_plugin(p);
    if (ps != nullptr) {
        ps->version[0] = major;
        ps->version[1] = minor;
        ps->version[2] = patch;
    }
}

TARROW_API void plugin_destroy(plugin* p)
{
    plugin_state* ps = live_plugin(p);
    if (ps == nullptr) {
        return;
    }
    // p->game may be read here only because live_plugin has found p in a list.
    if (ps == state_of(p->game)->builtin) {
        LLOG(LLOG_WARNING, p->game, QUENBY_NAME, "The framework's own plugin record cannot be destroyed");
        return;
    }
    plugin_state_destroy(ps);
}

// The result stays owned by the game and is valid until that plugin is destroyed. The framework's
// own record can be found too.
TARROW_API plugin* plugin_get(game* g, const char* name)
{
    game_state* gs = live_game(g);
    if (gs == nullptr || name == nullptr) {
        return nullptr;
    }
    plugin_state** items = static_cast<plugin_state**>(gs->plugins.data);
    for (uint32_t i = 0; i < gs->plugins.count; ++i) {
        if (strcmp(items[i]->name, name) == 0) {
            return &items[i]->pub;
        }
    }
    return nullptr;
}
}
