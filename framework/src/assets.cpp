/* Asset folders: the one place where a file name from a menu file or a
 * service call becomes a path to open. A name resolves only inside an asset
 * folder, and whether a name is refused never depends on whether a file
 * outside the folders exists: absolute names and ".." are judged by their
 * text, links by the text of their targets. */
#include <limits.h>
#include <stdio.h> /* snprintf */
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h> /* lstat, stat */
#include <unistd.h>   /* getcwd, readlink */

#include "internal.h"
#include "posix.h" /* executable_directory */
#include "tarrow/ordered_vector.h"

namespace {

using quenby::copy_text;
using quenby::push_pointer;
using quenby::report_no_memory;

constexpr size_t k_path_size = PATH_MAX;
/* As many links as the kernel follows in one path. */
constexpr int k_link_limit = 40;

/* Canonical absolute folder paths (char*, owned), in lookup order. */
ordered_vector g_folders = {};
/* Whether the default folders were taken (at the first use); they are
 * taken once, so assets_clear_folders forgets them for good. */
bool g_defaults_taken = false;
/* The folder that stands for the game's own instead of the working
 * directory (canonical, owned), or null; the first folder once taken. */
char* g_game_folder = nullptr;
/* Whether folder 0 is the game's own folder of the defaults. */
bool g_game_folder_first = false;

enum class outcome { found, missing, refused };

struct resolution {
    outcome kind;
    const char* why; /* for a refusal */
};

/* A path being built in a fixed buffer, never shorter than its folder. */
struct path_text {
    char text[k_path_size];
    size_t length = 0;
    size_t root_length = 0;

    bool start(const char* folder)
    {
        length = strlen(folder);
        if (length >= sizeof text) {
            return false;
        }
        memcpy(text, folder, length + 1);
        root_length = length;
        return true;
    }
    /* Adds "/" and n bytes of part; false when it would not fit. */
    bool append(const char* part, size_t n)
    {
        const size_t slash = length > 0 && text[length - 1] == '/' ? 0 : 1;
        if (length + slash + n >= sizeof text) {
            return false;
        }
        if (slash != 0) {
            text[length++] = '/';
        }
        memcpy(text + length, part, n);
        length += n;
        text[length] = '\0';
        return true;
    }
    void cut(size_t new_length)
    {
        length = new_length;
        text[length] = '\0';
    }
    /* Removes the last component; false at the folder itself. */
    bool up()
    {
        if (length <= root_length) {
            return false;
        }
        size_t slash = length - 1;
        while (slash > 0 && text[slash] != '/') {
            --slash;
        }
        cut(slash > root_length ? slash : root_length);
        return true;
    }
    /* Adds what is left of a name after its components so far; false when
     * it would not fit. */
    bool append_rest(const char* rest)
    {
        while (*rest == '/') {
            ++rest;
        }
        return *rest == '\0' || append(rest, strlen(rest));
    }
};

/* The next component of text from *cursor on (slashes skipped); false at the end. */
bool next_component(const char* text, size_t* cursor, const char** part, size_t* n)
{
    size_t at = *cursor;
    while (text[at] == '/') {
        ++at;
    }
    if (text[at] == '\0') {
        *cursor = at;
        return false;
    }
    const size_t begin = at;
    while (text[at] != '\0' && text[at] != '/') {
        ++at;
    }
    *part = text + begin;
    *n = at - begin;
    *cursor = at;
    return true;
}

bool is_dot(const char* part, size_t n) { return n == 1 && part[0] == '.'; }
bool is_dot_dot(const char* part, size_t n) { return n == 2 && part[0] == '.' && part[1] == '.'; }

/* Whether the ".." of a relative name, read as text, stay inside its folder. */
bool stays_inside(const char* relative)
{
    size_t cursor = 0;
    const char* part = nullptr;
    size_t n = 0;
    long depth = 0;
    while (next_component(relative, &cursor, &part, &n)) {
        if (is_dot_dot(part, n)) {
            if (--depth < 0) {
                return false;
            }
        } else if (!is_dot(part, n)) {
            ++depth;
        }
    }
    return true;
}

/* The part of an absolute path below folder, read component by component
 * as text; null when the path does not lie below it. */
const char* below(const char* path, const char* folder)
{
    size_t path_cursor = 0;
    size_t folder_cursor = 0;
    const char* folder_part = nullptr;
    size_t folder_n = 0;
    while (next_component(folder, &folder_cursor, &folder_part, &folder_n)) {
        const char* part = nullptr;
        size_t n = 0;
        do {
            if (!next_component(path, &path_cursor, &part, &n)) {
                return nullptr;
            }
        } while (is_dot(part, n));
        if (n != folder_n || memcmp(part, folder_part, n) != 0) {
            return nullptr;
        }
    }
    return path + path_cursor;
}

/* Replaces what is left of rest (from cursor on) with prefix + "/" + it;
 * false when it would not fit. */
bool prepend(char* rest, size_t* cursor, const char* prefix)
{
    char joined[k_path_size];
    const int written = snprintf(joined, sizeof joined, "%s/%s", prefix, rest + *cursor);
    if (written < 0 || static_cast<size_t>(written) >= sizeof joined) {
        return false;
    }
    memcpy(rest, joined, static_cast<size_t>(written) + 1);
    *cursor = 0;
    return true;
}

/* Walks relative from folder one component at a time, following links only
 * while their targets read as lying inside the folder. out receives the
 * file found or, for a missing one, the path an open would fail on. */
resolution walk(const char* folder, const char* relative, path_text& out)
{
    const resolution too_long = {outcome::refused, "the name is too long"};
    char rest[k_path_size];
    if (!out.start(folder) || strlen(relative) >= sizeof rest) {
        return too_long;
    }
    memcpy(rest, relative, strlen(relative) + 1);
    size_t cursor = 0;
    int links = 0;
    const char* part = nullptr;
    size_t n = 0;
    while (next_component(rest, &cursor, &part, &n)) {
        if (is_dot(part, n)) {
            continue;
        }
        if (is_dot_dot(part, n)) {
            if (!out.up()) {
                return {outcome::refused, "\"..\" leads out of the asset folders"};
            }
            continue;
        }
        const size_t parent_length = out.length;
        if (!out.append(part, n)) {
            return too_long;
        }
        struct stat info;
        if (lstat(out.text, &info) != 0) {
            /* Missing (or not searchable): an open of the rest fails there too. */
            return out.append_rest(rest + cursor) ? resolution{outcome::missing, nullptr} : too_long;
        }
        if (S_ISLNK(info.st_mode)) {
            if (++links > k_link_limit) {
                return {outcome::refused, "too many links"};
            }
            char target[k_path_size];
            const ssize_t length = readlink(out.text, target, sizeof target - 1);
            if (length <= 0) {
                return {outcome::missing, nullptr};
            }
            target[length] = '\0';
            out.cut(parent_length);
            const char* inside = target;
            if (target[0] == '/') {
                inside = below(target, folder);
                if (inside == nullptr) {
                    return {outcome::refused, "a link leads out of the asset folders"};
                }
                out.cut(out.root_length);
            }
            if (!prepend(rest, &cursor, inside)) {
                return too_long;
            }
            continue;
        }
        size_t after = cursor;
        const char* next = nullptr;
        size_t next_n = 0;
        if (!S_ISDIR(info.st_mode) && next_component(rest, &after, &next, &next_n)) {
            /* A file in the middle of the name: no open gets past it. */
            return out.append_rest(rest + cursor) ? resolution{outcome::missing, nullptr} : too_long;
        }
    }
    struct stat info;
    if (stat(out.text, &info) != 0 || !S_ISREG(info.st_mode)) {
        return {outcome::refused, "it is not a regular file"};
    }
    return {outcome::found, nullptr};
}

const char* folder_at(uint32_t index) { return static_cast<char* const*>(g_folders.data)[index]; }

/* Adds the canonical form of an existing folder; 0 when it is none, -1
 * when memory ran out (reported), 1 when it is in the list. */
int add_canonical(const char* path, const char* function)
{
    char canonical[k_path_size];
    struct stat info;
    if (realpath(path, canonical) == nullptr || stat(canonical, &info) != 0 || !S_ISDIR(info.st_mode)) {
        return 0;
    }
    for (uint32_t i = 0; i < g_folders.count; ++i) {
        if (strcmp(folder_at(i), canonical) == 0) {
            return 1;
        }
    }
    char* copy = copy_text(canonical, function);
    if (copy == nullptr) {
        return -1;
    }
    if (!push_pointer(&g_folders, copy, function)) {
        free(copy);
        return -1;
    }
    return 1;
}

/* The game's own folder (the working directory now) and the engine's
 * installed one, once; false when memory ran out (reported; tried again
 * at the next use). */
bool take_defaults(const char* function)
{
    if (g_defaults_taken) {
        return true;
    }
    if (g_folders.element_size == 0) {
        ordered_vector_init_vector(&g_folders, sizeof(char*));
    }
    char directory[k_path_size];
    const char* own = g_game_folder != nullptr ? g_game_folder : getcwd(directory, sizeof directory);
    const int added = own != nullptr ? add_canonical(own, function) : 0;
    if (added < 0) {
        return false;
    }
    g_game_folder_first = added > 0 && g_folders.count == 1;
    char share[k_path_size];
    if (quenby::executable_directory(directory, sizeof directory) &&
        static_cast<size_t>(snprintf(share, sizeof share, "%s/../share/tarrow", directory)) < sizeof share &&
        add_canonical(share, function) < 0) {
        return false;
    }
    g_defaults_taken = true;
    return true;
}

/* Resolves a name against the folders: the first that holds the file, else
 * the first folder's place for it. */
resolution resolve_in_folders(const char* path, path_text& out)
{
    if (g_folders.count == 0) {
        return {outcome::refused, "there is no asset folder"};
    }
    if (path[0] == '/') {
        for (uint32_t i = 0; i < g_folders.count; ++i) {
            const char* inside = below(path, folder_at(i));
            if (inside != nullptr) {
                if (!stays_inside(inside)) {
                    return {outcome::refused, "\"..\" leads out of the asset folders"};
                }
                return walk(folder_at(i), inside, out);
            }
        }
        return {outcome::refused, "an absolute name must lie inside an asset folder"};
    }
    if (!stays_inside(path)) {
        return {outcome::refused, "\"..\" leads out of the asset folders"};
    }
    path_text first_missing;
    bool missing = false;
    for (uint32_t i = 0; i < g_folders.count; ++i) {
        const resolution r = walk(folder_at(i), path, out);
        if (r.kind != outcome::missing) {
            return r;
        }
        if (!missing) {
            first_missing = out;
            missing = true;
        }
    }
    out = first_missing;
    return {outcome::missing, nullptr};
}

}

TARROW_API int assets_add_folder(const char* path)
{
    if (!take_defaults("assets_add_folder")) {
        return 0;
    }
    const int added = path != nullptr ? add_canonical(path, "assets_add_folder") : 0;
    if (added == 0) {
        LLOG(LLOG_WARNING, nullptr, QUENBY_NAME, "Asset folder \"", path, "\" is not a folder");
    }
    return added > 0 ? 1 : 0;
}

TARROW_API int assets_set_game_folder(const char* path)
{
    char canonical[k_path_size];
    struct stat info;
    if (path == nullptr || realpath(path, canonical) == nullptr || stat(canonical, &info) != 0 ||
        !S_ISDIR(info.st_mode)) {
        LLOG(LLOG_WARNING, nullptr, QUENBY_NAME, "Game folder \"", path, "\" is not a folder");
        return 0;
    }
    const bool replace = g_defaults_taken && g_game_folder_first;
    char* copy = copy_text(canonical, "assets_set_game_folder");
    char* first = replace && copy != nullptr ? copy_text(canonical, "assets_set_game_folder") : nullptr;
    if (copy == nullptr || (replace && first == nullptr)) {
        free(copy);
        return 0;
    }
    if (replace) {
        /* Taken already: the folder the working directory gave is replaced. */
        char** folders = static_cast<char**>(g_folders.data);
        free(folders[0]);
        folders[0] = first;
    }
    free(g_game_folder);
    g_game_folder = copy;
    return 1;
}

TARROW_API void assets_clear_folders(void)
{
    for (uint32_t i = 0; i < g_folders.count; ++i) {
        free(static_cast<char**>(g_folders.data)[i]);
    }
    ordered_vector_clear_free(&g_folders);
    ordered_vector_init_vector(&g_folders, sizeof(char*));
    g_defaults_taken = true;
    g_game_folder_first = false;
}

TARROW_API char* assets_resolve(const game* g, const char* plugin_name, const char* name)
{
    if (name == nullptr || !take_defaults("assets_resolve")) {
        return nullptr;
    }
    path_text out;
    const resolution r = resolve_in_folders(name, out);
    if (r.kind == outcome::refused) {
        LLOG(LLOG_WARNING, g, plugin_name, "Refused to open \"", name, "\": ", r.why);
        return nullptr;
    }
    return copy_text(out.text, "assets_resolve");
}
