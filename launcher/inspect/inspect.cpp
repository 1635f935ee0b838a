// The inspector's loader: opens and resolves the listed modules, runs
// plugin_init for each in list order and undoes it all in reverse, without
// ever starting a plugin.
#include "inspect.h"

#include <limits.h> /* PATH_MAX */
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "init.h"                  // init_read_settings, g_settings_doc
#include "listing.h"
#include "posix.h"                 // file_trust, symbol_in_module: the framework's own checks
#include "quenby/plugin_module.h"
#include "quenby/quenby.h"
#include "tarrow/platform.h"       // module_open, module_sym, module_close
#include "tarrow/yaml.h"

namespace {

using quenby::trust;

// One listed module, opened and resolved.
struct opened {
    std::string name;
    void* handle = nullptr;
    plugin* (*init)(game*) = nullptr;
    void (*deinit)(game*) = nullptr;
    plugin* record = nullptr; // what plugin_init returned; null until it succeeded
};

void failed(game* g, const std::string& name, const char* reason, const char* detail = nullptr)
{
    LLOG(LLOG_ERROR, g, INSPECT_NAME, "Failed to load plugin \"", name.c_str(), "\": ", reason, detail);
}

// The folder part of path (up to its last '/'), or "" when it has none.
std::string folder_of(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash == 0 ? 1 : slash);
}

// What the framework's loader says of a path it does not trust.
const struct {
    trust verdict;
    const char* why;
} k_distrust[] = {
    {trust::not_regular, " is not a regular file"},
    {trust::foreign_owner, " is owned by another user"},
    {trust::writable_by_others, " is writable by others"},
};

// The module at path, opened only when the plugin folder, the file and the
// folder that really holds it pass the framework's trust check, each after
// the one before; null (logged with the path at fault, or "cannot open").
void* open_trusted(game* g, const std::string& name, const std::string& path)
{
    char real[PATH_MAX] = "";
    char real_folder[PATH_MAX] = "";
    std::string at_fault;
    trust verdict = trust::trusted;
    const auto check = [&](const std::string& what, bool file, char* resolved) {
        if (verdict == trust::trusted) {
            verdict = quenby::file_trust(what.c_str(), file, resolved, PATH_MAX);
            at_fault = resolved;
        }
    };
    check(folder_of(path), false, real_folder);
    check(path, true, real);
    check(folder_of(real), false, real_folder);
    for (const auto& refusal : k_distrust) {
        if (refusal.verdict == verdict) {
            failed(g, name, at_fault.c_str(), refusal.why);
            return nullptr;
        }
    }
    void* handle = verdict == trust::trusted ? module_open(real) : nullptr;
    if (handle == nullptr) {
        failed(g, name, "cannot open ", path.c_str());
    }
    return handle;
}

// Whether the module itself exports symbol; the address in *out.
template <typename F> bool resolve(game* g, opened& m, const char* symbol, F* out)
{
    void* address = module_sym(m.handle, symbol);
    if (address == nullptr || !quenby::symbol_in_module(m.handle, address)) {
        failed(g, m.name, "the module lacks the export ", symbol);
        return false;
    }
    if (out != nullptr) {
        *out = reinterpret_cast<F>(address);
    }
    return true;
}

// Opens the listed module into modules; false (logged) when it is refused.
bool open_listed(game* g, const char* name, std::vector<opened>& modules)
{
    if (name[0] == '\0' || name[0] == '.' || strchr(name, '/') != nullptr) {
        failed(g, name, "module names must not contain '/' or begin with '.'");
        return false;
    }
    for (const opened& m : modules) {
        if (m.name == name) {
            failed(g, name, "it is already loaded in this game");
            return false;
        }
    }
    const std::string dir = plugins_get_directory();
    const std::string path = dir + (!dir.empty() && dir.back() == '/' ? "" : "/") + name + ".so";
    opened m;
    m.name = name;
    m.handle = open_trusted(g, m.name, path);
    if (m.handle == nullptr) {
        return false;
    }
    for (const opened& other : modules) {
        if (other.handle == m.handle) { /* a link to a module listed already */
            module_close(m.handle);
            failed(g, name, "it is already loaded in this game");
            return false;
        }
    }
    /* All four, as the framework requires, though only two are called. */
    void* unused = nullptr;
    const bool resolved = resolve(g, m, "plugin_init", &m.init) && resolve(g, m, "plugin_start", &unused) &&
                          resolve(g, m, "plugin_stop", &unused) && resolve(g, m, "plugin_deinit", &m.deinit);
    if (!resolved) {
        module_close(m.handle);
        return false;
    }
    modules.push_back(m);
    return true;
}

// Opens every module of the list in order; false (logged) at the first
// refused, or for a list that is no sequence of names.
bool open_all(game* g, ptree* list, std::vector<opened>& modules)
{
    for (uint32_t index = 0;; ++index) {
        const std::string key = std::to_string(index);
        const char* name = yaml_get_value(list, key.c_str());
        if (name == nullptr) {
            const char* value = static_cast<const char*>(list->value);
            if (yaml_get_node(list, key.c_str()) != nullptr ||
                (index == 0 && ((value != nullptr && value[0] != '\0') || list->children.count > 0))) {
                LLOG(LLOG_ERROR, g, INSPECT_NAME, "The plugin list is not a sequence of module names");
                return false;
            }
            return true;
        }
        if (!open_listed(g, name, modules)) {
            return false;
        }
    }
}

// Runs plugin_init in list order; false (logged) at the first that returns
// no fresh plugin record of g.
bool init_all(game* g, std::vector<opened>& modules)
{
    for (opened& m : modules) {
        plugin* record = m.init(g);
        bool fresh = record != nullptr && record->game == g && plugin_get(g, record->name) == record &&
                     strcmp(record->name, "quenby") != 0;
        for (const opened& earlier : modules) {
            fresh = fresh && earlier.record != record;
        }
        if (!fresh) {
            failed(g, m.name, "plugin_init returned no plugin record");
            return false;
        }
        m.record = record;
    }
    return true;
}

// plugin_deinit in reverse order for the initialised ones, the game, then
// the modules, newest first: no plugin code runs once its module is closed.
void unload_all(game* g, std::vector<opened>& modules)
{
    for (auto m = modules.rbegin(); m != modules.rend(); ++m) {
        if (m->record != nullptr) {
            m->deinit(g);
        }
    }
    game_destroy(g);
    for (auto m = modules.rbegin(); m != modules.rend(); ++m) {
        module_close(m->handle);
    }
    modules.clear();
}

}

int inspect_run(inspect_format format, FILE* out)
{
    game* g = game_create("localhost", GAME_MODE_HOST);
    if (g == nullptr) {
        LLOG(LLOG_FATAL, nullptr, INSPECT_NAME, "Failed to create game");
        return 1;
    }
    ptree* list = nullptr;
    const settings_status settings = init_read_settings(g, &list);
    std::vector<opened> modules;
    const bool loaded = settings == settings_status::listed && open_all(g, list, modules) && init_all(g, modules);
    if (loaded) {
        const listing l = listing_of(g);
        if (format == inspect_format::json) {
            listing_write_json(l, out);
        } else {
            listing_write_text(l, out);
        }
        fflush(out);
    }
    unload_all(g, modules);
    yaml_destroy(g_settings_doc);
    g_settings_doc = nullptr;
    return loaded ? 0 : 1;
}
