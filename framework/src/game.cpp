/* Games: creation with the framework's own plugin record ("quenby", owner of
 * the "render" event and the "game.quit" service), in-process links between
 * games, ending and destruction. */
#include <stdlib.h>
#include <string.h>

#include "internal.h"
#include "tarrow/dynamic_call.h"
#include "tarrow/memory.h" /* memory_calloc */

namespace quenby {

// Shared registry behind the whole public interface: game_create appends a record, game_state_free
// takes it off, and the calls that receive a game pointer look it up here first. The static
// initialiser already sets the element size, so a game can be created without game_init having
// run.
ordered_vector g_games = {sizeof(game_state*), 0, 0, nullptr};
// While this is true, game_destroy only marks and ends a game, and game_deinit refuses to run, so
// no record is freed under a running frame.
bool g_in_frame = false;

// Compares addresses and never reads through g, so a pointer to a destroyed game gives null
// instead of a read of freed memory. A new game allocated at the same address would match, though.
game_state* live_game(const game* g)
{
    if (g == nullptr) {
        return nullptr;
    }
    game_state** items = static_cast<game_state**>(g_games.data);
    for (uint32_t i = 0; i < g_games.count; ++i) {
        if (&items[i]->pub == g) {
            return items[i];
        }
    }
    return nullptr;
}

void game_state_free(game_state* gs)
{
    // Clients of this game lose their host pointer first; otherwise game_get_host would hand out
    // freed memory.
    game_state** items = static_cast<game_state**>(g_games.data);
    for (uint32_t i = 0; i < g_games.count; ++i) {
        if (items[i]->host == gs) {
            items[i]->host = nullptr;
        }
    }
    /* Plugin records made outside a module (by a host program) go here;
     * the framework's own record goes last. */
    while (gs->plugins.count > 0) {
        // The loop ends only because plugin_state_destroy takes the record off gs->plugins.
        // Working from the back destroys the newest record first.
        plugin_state* ps = *static_cast<plugin_state**>(ordered_vector_back(&gs->plugins));
        plugin_state_destroy(ps);
    }
    if (gs->pub.plugin_globals.count > 0) {
        LLOG(LLOG_WARNING, &gs->pub, QUENBY_NAME,
             "Per-game plugin records were left behind by their plugins and are dropped");
    }
    // The maps and vectors go after the last plugin record, since the services and events of those
    // records are filed in them.
    map_clear_free(&gs->pub.plugin_globals);
    map_clear_free(&gs->services);
    map_clear_free(&gs->events);
    ordered_vector_clear_free(&gs->plugins);
    ordered_vector_clear_free(&gs->loaded);
    game_setting* settings = static_cast<game_setting*>(gs->settings.data);
    for (uint32_t i = 0; i < gs->settings.count; ++i) {
        free(settings[i].key);
        free(settings[i].value);
        ptree_destroy(settings[i].node);
    }
    ordered_vector_clear_free(&gs->settings);
    // Off the list before the name is freed, because find_game compares the name of every listed
    // game.
    erase_pointer(&g_games, gs);
    free(const_cast<char*>(gs->pub.name));
    free(gs);
}

}

using namespace quenby;

namespace {

// Ends the game that owns the plugin record the service belongs to. The signature is void without
// arguments, so result and argv carry nothing.
void quit_service(service* svc, void* result, void** argv)
{
    (void)result;
    (void)argv;
    game_end(svc->owner->game);
}

/* A "void" signature without arguments, or null (logged). */
call_type_info* void_signature()
{
    call_type_info* info = dynamic_call_create_type_info("void", 0, nullptr);
    if (info == nullptr) {
        report_no_memory("game_create");
    }
    return info;
}

/* The framework's own plugin record with "render" and "game.quit". */
bool add_builtins(game_state* gs)
{
    // A failure in here needs no undoing of earlier steps: game_create answers false with
    // game_state_free, which destroys the record and whatever was already attached to it.
    gs->builtin = builtin_plugin_create(gs);
    if (gs->builtin == nullptr) {
        return false;
    }
    plugin* self = &gs->builtin->pub;
    call_type_info* render_info = void_signature();
    if (render_info == nullptr) {
        return false;
    }
    gs->evt_render = event_create(self, "render", render_info);
    if (gs->evt_render == nullptr) {
        // The type info is still ours only when the creation failed; after a success it stays with
        // the event.
        dynamic_call_destroy_type_info(render_info);
        return false;
    }
    call_type_info* quit_info = void_signature();
    if (quit_info == nullptr) {
        return false;
    }
    if (service_create(self, "game.quit", quit_service, quit_info) == nullptr) {
        dynamic_call_destroy_type_info(quit_info);
        return false;
    }
    return true;
}

void end_game(game_state* gs)
{
    if (gs->ended) {
        return;
    }
    // Set before the clients are visited, so circular connections terminate: with A connected to B
    // and B to A, ending A ends B, which comes back to A and returns at once.
    gs->ended = true;
    /* A client follows the game it is connected to. */
    game_state** items = static_cast<game_state**>(g_games.data);
    for (uint32_t i = 0; i < g_games.count; ++i) {
        if (items[i]->host == gs) {
            end_game(items[i]);
        }
    }
}

// Expects a non-null name; the callers check that. Listed games always have a name, as game_create
// copies it before listing the record.
game_state* find_game(const char* name)
{
    game_state** items = static_cast<game_state**>(g_games.data);
    for (uint32_t i = 0; i < g_games.count; ++i) {
        if (strcmp(items[i]->pub.name, name) == 0) {
            return items[i];
        }
    }
    return nullptr;
}

}

extern "C" {

TARROW_API void game_init(void)
{
    if (g_games.element_size == 0) {
        ordered_vector_init_vector(&g_games, sizeof(game_state*));
    }
}

TARROW_API void game_deinit(void)
{
    if (g_in_frame) {
        LLOG(LLOG_ERROR, nullptr, QUENBY_NAME, "game_deinit() called while a frame runs; ignored");
        return;
    }
    // Null unloads the plugins of all games in one pass, so the stop order holds across games and
    // not just within each one.
    unload_plugins(nullptr);
    while (g_games.count > 0) {
        // Each call erases the game from g_games, which is what shrinks the count.
        game_state_free(*static_cast<game_state**>(ordered_vector_back(&g_games)));
    }
    ordered_vector_clear_free(&g_games);
    modules_deinit();
}

TARROW_API game* game_create(const char* name, uint32_t mode)
{
    if (name == nullptr || name[0] == '\0') {
        return nullptr;
    }
    if (mode != GAME_MODE_CLIENT && mode != GAME_MODE_HOST) {
        LLOG(LLOG_ERROR, nullptr, QUENBY_NAME, "Game \"", name, "\" was given an unknown mode");
        return nullptr;
    }
    if (find_game(name) != nullptr) {
        LLOG(LLOG_ERROR, nullptr, QUENBY_NAME, "A game named \"", name, "\" already exists");
        return nullptr;
    }
    game_state* gs = static_cast<game_state*>(memory_calloc(1, sizeof(game_state)));
    if (gs == nullptr) {
        report_no_memory("game_create");
        return nullptr;
    }
    // Covers only the steps before the game is listed, when the containers are still empty and the
    // name and the record are the only allocations. The zeroed record makes freeing an unset name
    // harmless.
    scope_guard release([gs] {
        free(const_cast<char*>(gs->pub.name));
        free(gs);
    });
    map_init_map(&gs->pub.plugin_globals);
    gs->mode = mode;
    ordered_vector_init_vector(&gs->plugins, sizeof(plugin_state*));
    ordered_vector_init_vector(&gs->loaded, sizeof(loaded_plugin));
    ordered_vector_init_vector(&gs->settings, sizeof(game_setting));
    map_init_map(&gs->services);
    map_init_map(&gs->events);
    gs->pub.name = copy_text(name, "game_create");
    if (gs->pub.name == nullptr || !push_pointer(&g_games, gs, "game_create")) {
        return nullptr;
    }
    // From here the record is on g_games and game_state_free is responsible for it; leaving the
    // guard armed would free it twice.
    release.dismiss();
    if (!add_builtins(gs)) {
        game_state_free(gs);
        return nullptr;
    }
    return &gs->pub;
}

// Returns 0 for a dead game, an unknown host name or a game naming itself. A later call replaces
// the earlier host.
TARROW_API int game_connect(game* g, const char* host_name)
{
    game_state* gs = live_game(g);
    game_state* host = gs != nullptr && host_name != nullptr ? find_game(host_name) : nullptr;
    if (host == nullptr || host == gs) {
        return 0;
    }
    gs->host = host;
    // Ending a host reaches only the clients connected at that moment, so one that joins
    // afterwards is ended here.
    if (host->ended) {
        end_game(gs);
    }
    return 1;
}

TARROW_API void game_destroy(game* g)
{
    game_state* gs = live_game(g);
    if (gs == nullptr) {
        return;
    }
    if (g_in_frame) {
        /* The loop may be inside this game's plugins: it frees the game
         * once the frame is over. */
        gs->destroy_pending = true;
        end_game(gs);
        return;
    }
    // Plugins are unloaded while the game is still listed, so their stop and deinit functions can
    // still use it.
    unload_plugins(gs);
    game_state_free(gs);
}

TARROW_API void game_end(game* g)
{
    game_state* gs = live_game(g);
    if (gs != nullptr) {
        end_game(gs);
    }
}

TARROW_API game* game_get(const char* name)
{
    game_state* gs = name != nullptr ? find_game(name) : nullptr;
    return gs != nullptr ? &gs->pub : nullptr;
}

// A null or destroyed game counts as ended, so a loop waiting for the end also stops when the game
// is gone.
TARROW_API int game_has_ended(const game* g)
{
    const game_state* gs = live_game(g);
    return gs == nullptr || gs->ended ? 1 : 0;
}

TARROW_API game* game_get_host(const game* g)
{
    const game_state* gs = live_game(g);
    return gs != nullptr && gs->host != nullptr ? &gs->host->pub : nullptr;
}

namespace {

/* The game's entry for key, or null. */
game_setting* find_setting(const game_state* gs, const char* key)
{
    // The result points into the vector's storage, so it must not be kept across the filing of
    // another setting.
    game_setting* settings = static_cast<game_setting*>(gs->settings.data);
    for (uint32_t i = 0; i < gs->settings.count; ++i) {
        if (strcmp(settings[i].key, key) == 0) {
            return &settings[i];
        }
    }
    return nullptr;
}

/* Files a new entry for key owning value and node; 0 (reported for function,
 * both freed) without memory. */
int add_setting(game_state* gs, const char* key, char* value, ptree* node, const char* function)
{
    game_setting added = {copy_text(key, function), value, node};
    if (added.key == nullptr || ordered_vector_push(&gs->settings, &added) == 0) {
        // copy_text has already reported its own failure; only a failed push is reported here.
        if (added.key != nullptr) {
            report_no_memory(function);
        }
        free(added.key);
        free(value);
        ptree_destroy(node);
        return 0;
    }
    return 1;
}

}

TARROW_API int game_set_setting(game* g, const char* key, const char* value)
{
    game_state* gs = live_game(g);
    if (gs == nullptr || !valid_name(key) || value == nullptr) {
        return 0;
    }
    // Copied before the old text is freed, so a failed allocation keeps the old setting, and value
    // may even be the text game_get_setting returned for this key. A section under the key is left
    // alone.
    char* copy = copy_text(value, "game_set_setting");
    if (copy == nullptr) {
        return 0;
    }
    game_setting* found = find_setting(gs, key);
    if (found == nullptr) {
        return add_setting(gs, key, copy, nullptr, "game_set_setting");
    }
    free(found->value);
    found->value = copy;
    return 1;
}

// Files a copy, so the caller keeps its node. A null node drops the section but leaves the key's
// text.
TARROW_API int game_set_setting_node(game* g, const char* key, const ptree* node)
{
    game_state* gs = live_game(g);
    if (gs == nullptr || !valid_name(key)) {
        return 0;
    }
    ptree* copy = nullptr;
    if (node != nullptr) {
        copy = ptree_duplicate_tree(node);
        if (copy == nullptr) {
            report_no_memory("game_set_setting_node");
            return 0;
        }
    }
    game_setting* found = find_setting(gs, key);
    if (found == nullptr) {
        // Clearing a section that was never set succeeds without creating an entry.
        return copy == nullptr ? 1 : add_setting(gs, key, nullptr, copy, "game_set_setting_node");
    }
    ptree_destroy(found->node);
    found->node = copy;
    return 1;
}

// The node still belongs to the game and is valid until the key's section is replaced or the game
// is freed.
TARROW_API ptree* game_get_setting_node(const game* g, const char* key)
{
    const game_state* gs = live_game(g);
    const game_setting* found = gs != nullptr && key != nullptr ? find_setting(gs, key) : nullptr;
    return found != nullptr ? found->node : nullptr;
}

// Null also when the key holds only a section. The text is borrowed and ends with the next
// game_set_setting for the key.
TARROW_API const char* game_get_setting(const game* g, const char* key)
{
    const game_state* gs = live_game(g);
    const game_setting* found = gs != nullptr && key != nullptr ? find_setting(gs, key) : nullptr;
    return found != nullptr ? found->value : nullptr;
}
}
