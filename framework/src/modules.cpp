/* Plugin module files: where they are looked for, and the table of open
 * modules, each opened and resolved once and shared by every game that lists
 * it, closed when its last user lets it go. */
#include <limits.h> /* PATH_MAX */
#include <stdio.h>  /* snprintf */
#include <stdlib.h>
#include <string.h>

#include "internal.h"
#include "posix.h"
#include "tarrow/memory.h"   /* memory_malloc, memory_calloc */
#include "tarrow/platform.h" /* module_open, module_sym, module_close */

namespace quenby {

namespace {

ordered_vector g_modules = {sizeof(module_file*), 0, 0, nullptr};
char* g_plugin_directory = nullptr; /* null: the default below the executable */

/* The plugin directory; reported as function when its default cannot be
 * stored. */
const char* directory(const char* function)
{
    if (g_plugin_directory == nullptr) {
        char executable[PATH_MAX];
        if (executable_directory(executable, sizeof executable)) {
            const char* below = strcmp(executable, "/") == 0 ? "../lib/tarrow" : "/../lib/tarrow";
            const size_t size = strlen(executable) + strlen(below) + 1;
            g_plugin_directory = static_cast<char*>(memory_malloc(size));
            if (g_plugin_directory == nullptr) {
                report_no_memory(function);
            } else {
                snprintf(g_plugin_directory, size, "%s%s", executable, below);
            }
        }
    }
    /* Where the program cannot be found: below the working directory. */
    return g_plugin_directory != nullptr ? g_plugin_directory : "lib/tarrow";
}

char* module_path(const char* name)
{
    const char* dir = directory("load_plugins_from_yaml");
    const size_t length = strlen(dir) + 1 + strlen(name) + 3 + 1;
    char* path = static_cast<char*>(memory_malloc(length));
    if (path == nullptr) {
        report_no_memory("load_plugins_from_yaml");
        return nullptr;
    }
    const bool slash = dir[0] != '\0' && dir[strlen(dir) - 1] == '/';
    snprintf(path, length, "%s%s%s.so", dir, slash ? "" : "/", name);
    return path;
}

void module_free(module_file* m)
{
    free(m->path);
    free(m);
}

/* What the loader says of a path it does not trust; null for a path that
 * is trusted or leads nowhere. */
const char* distrust(trust verdict)
{
    switch (verdict) {
    case trust::not_regular: return " is not a regular file";
    case trust::foreign_owner: return " is owned by another user";
    case trust::writable_by_others: return " is writable by others";
    default: return nullptr;
    }
}

/* The folder part of path (up to its last '/'), or false when it has none
 * or does not fit. */
bool folder_of(const char* path, char* out, size_t size)
{
    const char* slash = strrchr(path, '/');
    if (slash == nullptr) {
        return false;
    }
    const int length = slash == path ? 1 : static_cast<int>(slash - path);
    return static_cast<size_t>(snprintf(out, size, "%.*s", length, path)) < size;
}

/* Opening a module runs its constructors at once, before any export can be
 * checked, so only a module no one but the user or root could have written
 * is opened: the plugin folder, then the module file and the folder that
 * really holds it, each after resolving every link. The handle, or null
 * (logged with the path at fault). */
void* open_trusted(game_state* gs, const char* name, const char* path)
{
    char listed[PATH_MAX];
    char real[PATH_MAX];
    char real_folder[PATH_MAX];
    trust verdict = folder_of(path, listed, sizeof listed) ? file_trust(listed, false, real_folder, sizeof real_folder)
                                                           : trust::unresolved;
    /* Nothing is opened in a plugin folder that is not there: one that
     * appeared meanwhile was never checked. */
    const bool folder_checked = verdict == trust::trusted;
    const char* at_fault = real_folder;
    if (verdict == trust::trusted) {
        verdict = file_trust(path, true, real, sizeof real);
        at_fault = real;
    }
    if (verdict == trust::trusted && folder_of(real, listed, sizeof listed)) {
        verdict = file_trust(listed, false, real_folder, sizeof real_folder);
        at_fault = real_folder;
    }
    if (const char* why = distrust(verdict)) {
        load_failed(gs, name, at_fault, why);
        return nullptr;
    }
    /* A missing file in a checked folder fails to open with the platform's
     * own message; should one appear there meanwhile it is still refused
     * (only the user or root could have put it there). */
    void* handle = folder_checked ? module_open(verdict == trust::trusted ? real : path) : nullptr;
    if (handle == nullptr || verdict != trust::trusted) {
        if (handle != nullptr) {
            module_close(handle);
        }
        load_failed(gs, name, "cannot open ", path);
        return nullptr;
    }
    return handle;
}

/* Resolves one export of the module itself; false (logged) when missing. */
template <typename F> bool resolve(game_state* gs, const char* name, module_file* m, const char* symbol, F* out)
{
    void* address = module_sym(m->handle, symbol);
    if (address == nullptr || !symbol_in_module(m->handle, address)) {
        load_failed(gs, name, "the module lacks the export ", symbol);
        return false;
    }
    *out = reinterpret_cast<F>(address);
    return true;
}

}

module_file* module_acquire(game_state* gs, const char* name)
{
    char* path = module_path(name);
    if (path == nullptr) {
        return nullptr;
    }
    scope_guard free_path([path] { free(path); });
    module_file** items = static_cast<module_file**>(g_modules.data);
    for (uint32_t i = 0; i < g_modules.count; ++i) {
        if (strcmp(items[i]->path, path) == 0) {
            ++items[i]->users;
            return items[i];
        }
    }
    module_file* m = static_cast<module_file*>(memory_calloc(1, sizeof(module_file)));
    if (m == nullptr) {
        report_no_memory("load_plugins_from_yaml");
        return nullptr;
    }
    m->path = path;
    free_path.dismiss();
    scope_guard release([m] { module_free(m); });
    m->handle = open_trusted(gs, name, path);
    if (m->handle == nullptr) {
        return nullptr;
    }
    scope_guard close([m] { module_close(m->handle); });
    /* Another path (a link) to a module already open is the same module. */
    for (uint32_t i = 0; i < g_modules.count; ++i) {
        if (items[i]->handle == m->handle) {
            ++items[i]->users;
            return items[i];
        }
    }
    const bool resolved = resolve(gs, name, m, "plugin_init", &m->init) &&
                          resolve(gs, name, m, "plugin_start", &m->start) &&
                          resolve(gs, name, m, "plugin_stop", &m->stop) &&
                          resolve(gs, name, m, "plugin_deinit", &m->deinit);
    if (!resolved || !push_pointer(&g_modules, m, "load_plugins_from_yaml")) {
        return nullptr;
    }
    close.dismiss();
    release.dismiss();
    m->base = object_base_of(reinterpret_cast<const void*>(m->init));
    m->users = 1;
    return m;
}

void module_release(module_file* m)
{
    if (--m->users > 0) {
        return;
    }
    /* Listeners of the module anywhere would point into unmapped code. */
    game_state** games = static_cast<game_state**>(g_games.data);
    for (uint32_t i = 0; i < g_games.count; ++i) {
        purge_listeners(games[i], m->base);
    }
    erase_pointer(&g_modules, m);
    module_close(m->handle);
    module_free(m);
}

void modules_deinit()
{
    /* Every game is gone, so every module is closed; only storage is left. */
    ordered_vector_clear_free(&g_modules);
    free(g_plugin_directory);
    g_plugin_directory = nullptr;
}

}

using namespace quenby;

extern "C" {

TARROW_API int plugins_set_directory(const char* path)
{
    char* copy = nullptr;
    if (path != nullptr) {
        copy = copy_text(path, "plugins_set_directory");
        if (copy == nullptr) {
            return 0;
        }
    }
    free(g_plugin_directory);
    g_plugin_directory = copy;
    return 1;
}

TARROW_API const char* plugins_get_directory(void) { return directory("plugins_get_directory"); }
}
