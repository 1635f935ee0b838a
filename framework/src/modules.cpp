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
#include "quenby/version.h"  /* TARROW_PLUGIN_API_VERSION_MAJOR, _MINOR */
#include "tarrow/platform.h" /* module_open, module_sym, module_close */

namespace quenby {

namespace {

ordered_vector g_modules = {sizeof(module_file*), 0, 0, nullptr};
/* The folders set with plugins_set_directory and plugins_add_directory
 * (char*, owned), searched first, in order. */
ordered_vector g_plugin_directories = {sizeof(char*), 0, 0, nullptr};
char* g_default_directory = nullptr; /* below the executable, found at the first use */

const char* const k_path_variable = "TARROW_PLUGIN_PATH";

/* The folder beside the launcher; reported as function when it cannot be
 * stored. */
const char* default_directory(const char* function)
{
    if (g_default_directory == nullptr) {
        char executable[PATH_MAX];
        if (executable_directory(executable, sizeof executable)) {
            const char* below = strcmp(executable, "/") == 0 ? "../lib/tarrow" : "/../lib/tarrow";
            const size_t size = strlen(executable) + strlen(below) + 1;
            g_default_directory = static_cast<char*>(memory_malloc(size));
            if (g_default_directory == nullptr) {
                report_no_memory(function);
            } else {
                snprintf(g_default_directory, size, "%s%s", executable, below);
            }
        }
    }
    /* Where the program cannot be found: below the working directory. */
    return g_default_directory != nullptr ? g_default_directory : "lib/tarrow";
}

void forget_directories()
{
    for (uint32_t i = 0; i < g_plugin_directories.count; ++i) {
        free(static_cast<char**>(g_plugin_directories.data)[i]);
    }
    ordered_vector_clear_free(&g_plugin_directories);
    ordered_vector_init_vector(&g_plugin_directories, sizeof(char*));
}

/* Appends a copy of path to the folders set; false (reported) without memory. */
bool add_directory(const char* path, const char* function)
{
    if (g_plugin_directories.element_size == 0) {
        ordered_vector_init_vector(&g_plugin_directories, sizeof(char*));
    }
    char* copy = copy_text(path, function);
    if (copy == nullptr) {
        return false;
    }
    if (!push_pointer(&g_plugin_directories, copy, function)) {
        free(copy);
        return false;
    }
    return true;
}

/* <folder>/<name>.so; null (reported) without memory. */
char* path_in(const char* folder, size_t folder_length, const char* name)
{
    const size_t length = folder_length + 1 + strlen(name) + 3 + 1;
    char* path = static_cast<char*>(memory_malloc(length));
    if (path == nullptr) {
        report_no_memory("load_plugins_from_yaml");
        return nullptr;
    }
    const bool slash = folder_length > 0 && folder[folder_length - 1] == '/';
    snprintf(path, length, "%.*s%s%s.so", static_cast<int>(folder_length), folder, slash ? "" : "/", name);
    return path;
}

/* The folders a module is looked for in, in order: the ones set, those of
 * TARROW_PLUGIN_PATH (colon-separated, empty parts skipped), the default.
 * visit(folder, length) answers true to stop. */
template <typename Visit> void each_directory(Visit visit)
{
    for (uint32_t i = 0; i < g_plugin_directories.count; ++i) {
        const char* folder = static_cast<char**>(g_plugin_directories.data)[i];
        if (visit(folder, strlen(folder))) {
            return;
        }
    }
    const char* variable = getenv(k_path_variable);
    for (const char* part = variable; part != nullptr && *part != '\0';) {
        const char* colon = strchr(part, ':');
        const size_t length = colon != nullptr ? static_cast<size_t>(colon - part) : strlen(part);
        if (length > 0 && visit(part, length)) {
            return;
        }
        part = colon != nullptr ? colon + 1 : nullptr;
    }
    const char* folder = default_directory("load_plugins_from_yaml");
    visit(folder, strlen(folder));
}

/* Where the module is: the path in the first folder that has an entry of
 * that name, else (*found false) the path in the first folder, where the
 * open then fails. Null (reported) without memory. */
char* module_path(const char* name, bool* found)
{
    char* path = nullptr;
    bool failed = false;
    *found = false;
    each_directory([&](const char* folder, size_t length) {
        char* candidate = path_in(folder, length, name);
        if (candidate == nullptr) {
            failed = true;
            return true;
        }
        if (entry_exists(candidate)) {
            free(path);
            path = candidate;
            *found = true;
            return true;
        }
        if (path == nullptr) {
            path = candidate;
        } else {
            free(candidate);
        }
        return false;
    });
    if (failed) {
        free(path);
        return nullptr;
    }
    return path;
}

/* Logs every folder a module that was found in none was looked for in. */
void report_folders_tried(game_state* gs, const char* name)
{
    char folders[2048];
    size_t used = 0;
    folders[0] = '\0';
    each_directory([&](const char* folder, size_t length) {
        const int written = snprintf(folders + used, sizeof folders - used, "%s\"%.*s\"", used > 0 ? ", " : "",
                                     static_cast<int>(length), folder);
        if (written < 0 || static_cast<size_t>(written) >= sizeof folders - used) {
            memcpy(folders + sizeof folders - 4, "...", 4); /* cut where it stopped fitting */
            return true;
        }
        used += static_cast<size_t>(written);
        return false;
    });
    LLOG(LLOG_ERROR, &gs->pub, QUENBY_NAME, "\"", name, ".so\" is in none of the plugin folders: ", folders);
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

/* Whether the module was built for this engine's major plugin API version,
 * or does not say; false (logged with both versions) when it was not. */
bool api_matches(game_state* gs, const char* name, module_file* m)
{
    const uint32_t* version = static_cast<const uint32_t*>(optional_symbol(m->handle, "plugin_api_version"));
    if (version == nullptr || version[0] == TARROW_PLUGIN_API_VERSION_MAJOR) {
        return true;
    }
    char reason[96];
    snprintf(reason, sizeof reason, "it was built for plugin API %u.%u, this engine offers %u.%u", version[0],
             version[1], static_cast<unsigned>(TARROW_PLUGIN_API_VERSION_MAJOR),
             static_cast<unsigned>(TARROW_PLUGIN_API_VERSION_MINOR));
    load_failed(gs, name, reason);
    return false;
}

}

module_file* module_acquire(game_state* gs, const char* name)
{
    bool found = false;
    char* path = module_path(name, &found);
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
        if (!found) {
            report_folders_tried(gs, name);
        }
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
                          resolve(gs, name, m, "plugin_deinit", &m->deinit) && api_matches(gs, name, m);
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
    forget_directories();
    free(g_default_directory);
    g_default_directory = nullptr;
}

}

using namespace quenby;

extern "C" {

TARROW_API int plugins_set_directory(const char* path)
{
    if (path == nullptr) {
        forget_directories();
        return 1;
    }
    /* Added first, so that without memory the old folders stay. */
    if (!add_directory(path, "plugins_set_directory")) {
        return 0;
    }
    char** items = static_cast<char**>(g_plugin_directories.data);
    for (uint32_t i = 0; i + 1 < g_plugin_directories.count; ++i) {
        free(items[i]);
    }
    items[0] = items[g_plugin_directories.count - 1];
    g_plugin_directories.count = 1;
    return 1;
}

TARROW_API int plugins_add_directory(const char* path)
{
    return path != nullptr && path[0] != '\0' && add_directory(path, "plugins_add_directory") ? 1 : 0;
}

TARROW_API const char* plugins_get_directory(void)
{
    if (g_plugin_directories.count > 0) {
        return static_cast<char**>(g_plugin_directories.data)[0];
    }
    return default_directory("plugins_get_directory");
}
}
