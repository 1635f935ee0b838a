/* Loading plugin lists: the list in the settings names modules of the plugin
 * directory; loading a list into a game is all or nothing (open and resolve
 * all, then init all, then start all, undoing everything on the first
 * failure), and unloading stops, deinitialises and closes in the reverse
 * order. */
#include <limits.h> /* NAME_MAX */
#include <stdio.h>  /* snprintf */
#include <stdlib.h>
#include <string.h>

#include <iterator> /* std::size */

#include "internal.h"
#include "quenby/plugin_module.h"
#include "tarrow/yaml.h"

namespace quenby {

module_file* g_running_module = nullptr;

namespace {

uint64_t g_sequence = 0; /* orders inits and starts across games */

const char* const k_close_window = "renderer_gl.close_window";

/* Runs one entry point with the module marked as running. */
class running_module {
public:
    explicit running_module(module_file* module) : previous_(g_running_module) { g_running_module = module; }
    ~running_module() { g_running_module = previous_; }
    running_module(const running_module&) = delete;
    running_module& operator=(const running_module&) = delete;

private:
    module_file* previous_;
};

/* Names stay inside the plugin directory. */
bool acceptable_name(const char* name) { return name[0] != '\0' && name[0] != '.' && strchr(name, '/') == nullptr; }

loaded_plugin* entry_at(game_state* gs, uint32_t index) { return static_cast<loaded_plugin*>(gs->loaded.data) + index; }

bool is_listed(game_state* gs, const char* name, uint32_t before)
{
    for (uint32_t i = 0; i < before; ++i) {
        if (strcmp(entry_at(gs, i)->name, name) == 0) {
            return true;
        }
    }
    return false;
}

bool uses_module(game_state* gs, const module_file* m)
{
    for (uint32_t i = 0; i < gs->loaded.count; ++i) {
        if (entry_at(gs, i)->module == m) {
            return true;
        }
    }
    return false;
}

/* Takes the last entry off the game and lets its module go. */
void unload_last(game_state* gs)
{
    loaded_plugin entry = *entry_at(gs, gs->loaded.count - 1);
    ordered_vector_pop(&gs->loaded);
    destroy_records_of_module(gs, entry.module);
    purge_listeners(gs, entry.module->base);
    module_release(entry.module);
    free(entry.name);
}

void stop_entry(game_state* gs, uint32_t index)
{
    loaded_plugin* entry = entry_at(gs, index);
    entry->start_order = 0; /* before the call: the plugin may change the list */
    module_file* m = entry->module;
    /* Copied for the message, without allocating: the plugin may unload the
     * entry while it stops. A loaded module's name is one file-name
     * component, so it fits. */
    char name[NAME_MAX + 1];
    snprintf(name, sizeof name, "%s", entry->name);
    running_module running(m);
    m->stop(&gs->pub);
    LLOG(LLOG_PROGRESS, &gs->pub, QUENBY_NAME, "Stopped plugin \"", name, "\"");
}

void deinit_entry(game_state* gs, uint32_t index)
{
    loaded_plugin* entry = entry_at(gs, index);
    entry->init_order = 0;
    module_file* m = entry->module;
    running_module running(m);
    m->deinit(&gs->pub);
}

/* Whether p is a plugin record of gs that no other module entry claims. */
bool fresh_record(game_state* gs, plugin* p, uint32_t index)
{
    plugin_state* ps = p != nullptr ? live_plugin(p) : nullptr;
    if (ps == nullptr || p->game != &gs->pub || ps == gs->builtin) {
        return false;
    }
    for (uint32_t i = 0; i < gs->loaded.count; ++i) {
        if (i != index && entry_at(gs, i)->record == ps) {
            return false;
        }
    }
    return true;
}

/* The entries an unwinding covers: those of one game (null: of every game)
 * from index first on. Undoing a failed load takes them newest index first;
 * unloading takes them in the reverse of the process-wide order in which
 * they did the step, across games. */
struct span {
    game_state* only;
    uint32_t first;
    bool by_index;
};

/* The entry of the span to undo a step for next: among those marked done
 * (mark non-zero), the newest; false when none is left. */
bool latest(const span& s, uint64_t loaded_plugin::*mark, game_state** found, uint32_t* index)
{
    uint64_t best = 0;
    for (uint32_t g = 0; g < g_games.count; ++g) {
        game_state* gs = static_cast<game_state**>(g_games.data)[g];
        for (uint32_t i = s.first; (s.only == nullptr || gs == s.only) && i < gs->loaded.count; ++i) {
            const uint64_t done = entry_at(gs, i)->*mark;
            const uint64_t rank = s.by_index ? i + 1u : done;
            if (done != 0 && rank > best) {
                best = rank;
                *found = gs;
                *index = i;
            }
        }
    }
    return best != 0;
}

void on_close_window(event* evt, void** argv)
{
    (void)evt;
    (void)argv;
    game_state** games = static_cast<game_state**>(g_games.data);
    for (uint32_t i = 0; i < g_games.count; ++i) {
        game_end(&games[i]->pub);
    }
}

/* One call of load_plugins_from_yaml: the game, its list, and the entries
 * the call added (from first to last, known once they are opened). */
struct load {
    game_state* gs;
    ptree* node;
    uint32_t first;
    uint32_t last;
};

/* Opens and resolves the listed modules onto the game as new entries, in
 * list order; false (logged) at the first that fails. */
bool open_listed(load& ld)
{
    game_state* gs = ld.gs;
    ptree* node = ld.node;
    for (uint32_t index = 0;; ++index) {
        char key[16];
        snprintf(key, sizeof key, "%u", index);
        const char* name = yaml_get_value(node, key);
        if (name == nullptr) {
            if (yaml_get_node(node, key) != nullptr) {
                LLOG(LLOG_ERROR, &gs->pub, QUENBY_NAME, "Plugin list entry ", key, " is not a module name");
                return false;
            }
            const char* value = static_cast<const char*>(node->value);
            if (index == 0 && ((value != nullptr && value[0] != '\0') || node->children.count > 0)) {
                LLOG(LLOG_ERROR, &gs->pub, QUENBY_NAME, "The plugin list is not a sequence of module names");
                return false;
            }
            ld.last = gs->loaded.count;
            return true;
        }
        if (!acceptable_name(name)) {
            load_failed(gs, name, "module names must not contain '/' or begin with '.'");
            return false;
        }
        if (is_listed(gs, name, gs->loaded.count)) {
            load_failed(gs, name, "it is already loaded in this game");
            return false;
        }
        module_file* m = module_acquire(gs, name);
        if (m == nullptr) {
            return false;
        }
        if (uses_module(gs, m)) {
            load_failed(gs, name, "it is already loaded in this game");
            module_release(m);
            return false;
        }
        loaded_plugin entry{};
        entry.module = m;
        entry.name = copy_text(name, "load_plugins_from_yaml");
        if (entry.name == nullptr || ordered_vector_push(&gs->loaded, &entry) == 0) {
            if (entry.name != nullptr) {
                report_no_memory("load_plugins_from_yaml");
            }
            free(entry.name);
            module_release(m);
            return false;
        }
    }
}

/* Runs one entry point for every entry the load added, in list order,
 * marking each done with the next sequence number; false (logged with the
 * reason) at the first that fails. */
template <typename Run> bool run_each(load& ld, uint64_t loaded_plugin::*mark, const char* reason, Run run)
{
    for (uint32_t i = ld.first; i < ld.last; ++i) {
        bool done = false;
        {
            running_module running(entry_at(ld.gs, i)->module);
            done = run(i);
        }
        if (!done) {
            load_failed(ld.gs, entry_at(ld.gs, i)->name, reason);
            return false;
        }
        entry_at(ld.gs, i)->*mark = ++g_sequence;
    }
    return true;
}

bool init_listed(load& ld)
{
    return run_each(ld, &loaded_plugin::init_order, "plugin_init returned no plugin record", [&](uint32_t i) {
        plugin* record = entry_at(ld.gs, i)->module->init(&ld.gs->pub);
        if (!fresh_record(ld.gs, record, i)) {
            return false;
        }
        entry_at(ld.gs, i)->record = live_plugin(record);
        return true;
    });
}

bool start_listed(load& ld)
{
    return run_each(ld, &loaded_plugin::start_order, "plugin_start failed",
                    [&](uint32_t i) { return entry_at(ld.gs, i)->module->start(&ld.gs->pub) != 0; });
}

/* Closing the window (the event the renderer offers) ends every game; a
 * game that could not listen would outlive its window, so the load fails. */
bool listen_for_close(load& ld)
{
    if (event_get(&ld.gs->pub, k_close_window) == nullptr ||
        event_register_listener(&ld.gs->pub, k_close_window, on_close_window) != 0) {
        return true;
    }
    report_no_memory("load_plugins_from_yaml");
    return false;
}

void stop_all(const span& s)
{
    game_state* gs = nullptr;
    uint32_t index = 0;
    while (latest(s, &loaded_plugin::start_order, &gs, &index)) {
        stop_entry(gs, index);
    }
}

void deinit_all(const span& s)
{
    game_state* gs = nullptr;
    uint32_t index = 0;
    while (latest(s, &loaded_plugin::init_order, &gs, &index)) {
        deinit_entry(gs, index);
    }
}

/* Game by game, newest game first, each game's entries newest first. */
void close_all(const span& s)
{
    for (uint32_t g = g_games.count; g > 0; --g) {
        game_state* gs = static_cast<game_state**>(g_games.data)[g - 1];
        if (s.only == nullptr || gs == s.only) {
            while (gs->loaded.count > s.first) {
                unload_last(gs);
            }
        }
    }
}

/* Loading runs these forward, in order; a failure unwinds the steps done,
 * the failed one included, backward. Unloading unwinds them all. */
struct load_step {
    const char* name;
    bool (*forward)(load& ld);
    void (*backward)(const span& s); /* null: nothing to undo */
};

constexpr load_step k_load_steps[] = {
    {"open and resolve", open_listed, close_all},
    {"plugin_init", init_listed, deinit_all},
    {"plugin_start", start_listed, stop_all},
    {"close-window listener", listen_for_close, nullptr},
};

/* Undoes the steps from the given one back to the first. Plugin code may
 * create or destroy games and entries while it runs, so every undo looks
 * the lists up afresh. */
void unwind(size_t from, const span& s)
{
    for (size_t step = from + 1; step > 0; --step) {
        if (k_load_steps[step - 1].backward != nullptr) {
            k_load_steps[step - 1].backward(s);
        }
    }
}

/* Loading stops here for a game that is only to be inspected: the plugins
 * are opened and initialised, never started. */
constexpr size_t k_init_steps = 2;
static_assert(k_load_steps[k_init_steps - 1].forward == init_listed);

/* Runs the first count load steps over the list for the game; on the first
 * failure the steps done are unwound. caller names the export in messages. */
bool load_steps(game* g, ptree* node, size_t count, const char* caller)
{
    game_state* gs = live_game(g);
    if (gs == nullptr) {
        LLOG(LLOG_ERROR, nullptr, QUENBY_NAME, caller, "() was given no game");
        return false;
    }
    if (node == nullptr) {
        LLOG(LLOG_ERROR, g, QUENBY_NAME, caller, "() was given no plugin list");
        return false;
    }
    load ld{gs, node, gs->loaded.count, gs->loaded.count};
    for (size_t step = 0; step < count; ++step) {
        if (!k_load_steps[step].forward(ld)) {
            unwind(step, span{gs, ld.first, true});
            return false;
        }
    }
    return true;
}

}

void unload_plugins(game_state* only) { unwind(std::size(k_load_steps) - 1, span{only, 0, false}); }

void load_failed(game_state* gs, const char* name, const char* reason, const char* detail)
{
    LLOG(LLOG_ERROR, &gs->pub, QUENBY_NAME, "Failed to load plugin \"", name, "\": ", reason, detail);
}

}

using namespace quenby;

extern "C" {

TARROW_API bool load_plugins_from_yaml(game* g, ptree* node) { return load_steps(g, node, std::size(k_load_steps), "load_plugins_from_yaml"); }

TARROW_API bool plugins_init_from_yaml(game* g, ptree* node) { return load_steps(g, node, k_init_steps, "plugins_init_from_yaml"); }
}
