// Start-up and shut-down of the launcher: the layers, the settings file,
// the games and their plugins, and the start menu.
#include "init.h"

#include <errno.h>
#include <limits.h> /* PATH_MAX */
#include <malloc.h> /* mallopt */
#include <fcntl.h> /* open: the settings file without waiting on it */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h> /* stat: what the settings path names */
#include <unistd.h>   /* close */

#include <iterator> // std::size

#include "quenby/quenby.h"
#include "tarrow/dynamic_call.h" // TYPE_STRING
#include "tarrow/memory.h"
#include "tarrow/string.h"
#include "tarrow/yaml.h"

ptree* g_settings_doc = nullptr;

namespace {

// The layers below the launcher: started in this order by init, shut down
// in the reverse order by deinit.
struct layer {
    const char* name;
    void (*forward)();
    void (*backward)();
};

const layer k_layers[] = {
    {"heap", init_keep_frame_memory, [] {}},
    {"memory", memory_init, [] { memory_deinit(); }},
    {"yaml", yaml_init, yaml_deinit},
    {"game", game_init, game_deinit},
};

const char* const k_default_config = "cfg/settings.yml";
const char* g_config_file = k_default_config;
const char* g_connect = nullptr;

// Largest frame rate taken from the settings.
constexpr unsigned long k_max_frame_rate = 10000;

// The optional "frame_rate" setting: a whole number, 0 for uncapped.
void apply_frame_rate(game* g, ptree* doc)
{
    const char* text = yaml_get_value(doc, "frame_rate");
    if (text == nullptr) {
        return;
    }
    char* end = nullptr;
    const unsigned long rate = strtoul(text, &end, 10);
    if (text[0] < '0' || text[0] > '9' || *end != '\0' || rate > k_max_frame_rate) {
        LLOG(LLOG_WARNING, g, nullptr, "Ignored setting \"frame_rate\": \"", text,
             "\" is not a whole number of frames per second");
        return;
    }
    games_set_frame_rate(static_cast<uint32_t>(rate));
}

// One plugin folder of the settings, relative to the settings file's
// folder; the first replaces the folders set, the others follow it.
void add_plugin_directory(game* g, const char* dir, bool first)
{
    char* path = nullptr;
    const char* slash = strrchr(g_config_file, '/');
    if (dir[0] == '/' || slash == nullptr) {
        path = malloc_string(dir);
    } else {
        char* folder = malloc_string(g_config_file);
        if (folder != nullptr) {
            folder[slash - g_config_file + 1] = '\0';
            path = cat_strings(2, folder, dir);
            free_string(folder);
        }
    }
    if (path == nullptr || (first ? plugins_set_directory(path) : plugins_add_directory(path)) == 0) {
        LLOG(LLOG_WARNING, g, nullptr, "Ignored setting \"plugin_directory\": not enough memory");
    }
    free_string(path);
}

// The optional "plugin_directory" setting: a folder or a sequence of
// folders, searched in order before TARROW_PLUGIN_PATH and the default.
void apply_plugin_directory(game* g, ptree* doc)
{
    ptree* node = yaml_get_node(doc, "plugin_directory");
    if (node == nullptr) {
        return;
    }
    if (node->children.count == 0) {
        const char* dir = static_cast<const char*>(node->value);
        if (dir != nullptr && dir[0] != '\0') {
            add_plugin_directory(g, dir, true);
        }
        return;
    }
    bool first = true;
    for (uint32_t index = 0;; ++index) {
        char key[16];
        snprintf(key, sizeof key, "%u", index);
        ptree* item = yaml_get_node(node, key);
        if (item == nullptr) {
            if (index == 0) {
                LLOG(LLOG_WARNING, g, nullptr,
                     "Ignored setting \"plugin_directory\": it is neither a folder nor a sequence of folders");
            }
            return;
        }
        const char* dir = static_cast<const char*>(item->value);
        if (dir == nullptr || dir[0] == '\0' || item->children.count > 0) {
            LLOG(LLOG_WARNING, g, nullptr, "Ignored item ", key, " of setting \"plugin_directory\": it is not a folder");
            continue;
        }
        add_plugin_directory(g, dir, first);
        first = false;
    }
}

// The game folder: the folder above the settings file's "cfg" folder (G for
// G/cfg/settings.yml, as game/ is laid out); for a settings file in a folder
// of any other name, the working directory, as it always was. "." for the
// working directory.
char g_game_folder[PATH_MAX] = ".";
// The menu file handed to "menu.load".
char g_menu_file[PATH_MAX] = "cfg/menu.yml";

const char* const k_default_menu = "cfg/menu.yml";

void find_game_folder()
{
    snprintf(g_game_folder, sizeof g_game_folder, ".");
    char folder[PATH_MAX] = ".";
    const char* slash = strrchr(g_config_file, '/');
    if (slash != nullptr) {
        const int length = slash == g_config_file ? 1 : static_cast<int>(slash - g_config_file);
        snprintf(folder, sizeof folder, "%.*s", length, g_config_file);
    }
    const char* inner = strrchr(folder, '/');
    const char* base = inner != nullptr ? inner + 1 : folder;
    if (strcmp(base, "cfg") == 0 && inner != nullptr) {
        const int length = inner == folder ? 1 : static_cast<int>(inner - folder);
        snprintf(g_game_folder, sizeof g_game_folder, "%.*s", length, folder);
    }
}

// Whether a path from the settings stays inside the game folder by its text:
// relative, without a ".." part.
bool inside_game_folder(const char* path)
{
    if (path[0] == '/' || path[0] == '\0') {
        return false;
    }
    for (const char* part = path;; ++part) {
        if (strncmp(part, "..", 2) == 0 && (part[2] == '/' || part[2] == '\0')) {
            return false;
        }
        part = strchr(part, '/');
        if (part == nullptr) {
            return true;
        }
    }
}

// The optional setting key as a path inside the game folder, or null when
// it is not set or refused (logged).
const char* game_path_setting(game* g, ptree* doc, const char* key)
{
    const char* value = yaml_get_value(doc, key);
    if (value == nullptr || inside_game_folder(value)) {
        return value;
    }
    LLOG(LLOG_WARNING, g, nullptr, "Ignored setting \"", key, "\": \"", value,
         "\" is not a path inside the game folder (relative, without \"..\")");
    return nullptr;
}

// g_game_folder joined with a path inside it, absolute unless the game
// folder is the working directory; false when it does not fit.
bool in_game_folder(const char* path, char* out, size_t size)
{
    if (strcmp(g_game_folder, ".") == 0) {
        return static_cast<size_t>(snprintf(out, size, "%s", path)) < size;
    }
    char real[PATH_MAX];
    const char* folder = realpath(g_game_folder, real) != nullptr ? real : g_game_folder;
    return static_cast<size_t>(snprintf(out, size, "%s/%s", folder, path)) < size;
}

// A yes/no setting of the file (true/yes/on, false/no/off), filed as the game
// setting of the same key as "true" or "false"; anything else is warned about
// and ignored, and without the key nothing is filed (the plugin's default).
void apply_switch(game* g, ptree* doc, const char* key)
{
    const char* text = yaml_get_value(doc, key);
    if (text == nullptr) {
        return;
    }
    const char* const yes[] = {"true", "yes", "on"};
    const char* const no[] = {"false", "no", "off"};
    const char* value = nullptr;
    for (size_t i = 0; i < std::size(yes); ++i) {
        value = strcmp(text, yes[i]) == 0 ? "true" : strcmp(text, no[i]) == 0 ? "false" : value;
    }
    if (value == nullptr) {
        LLOG(LLOG_WARNING, g, nullptr, "Ignored setting \"", key, "\": \"", text, "\" is not true or false");
    } else if (game_set_setting(g, key, value) == 0) {
        LLOG(LLOG_WARNING, g, nullptr, "Ignored setting \"", key, "\": not enough memory");
    }
}

// The game folder's settings: "assets" (the asset folder, default the game
// folder), "menu" (the start menu, default cfg/menu.yml), both inside the
// game folder, "start_image" (a yes/no, default yes) for the renderer and
// "menu_watch" (a yes/no, default yes) for the menu's live reload.
void apply_game_folder(game* g, ptree* doc)
{
    find_game_folder();
    const char* assets = game_path_setting(g, doc, "assets");
    char asset_folder[PATH_MAX];
    if (assets != nullptr && in_game_folder(assets, asset_folder, sizeof asset_folder)) {
        if (assets_set_game_folder(asset_folder) == 0) {
            LLOG(LLOG_WARNING, g, nullptr, "Ignored setting \"assets\": \"", assets, "\" is not a folder");
        }
        /* The menu file lies in the game folder (listed once, if it is the asset folder). */
        assets_add_folder(g_game_folder);
    } else if (strcmp(g_game_folder, ".") != 0) {
        assets_set_game_folder(g_game_folder);
    }

    const char* menu = game_path_setting(g, doc, "menu");
    if (!in_game_folder(menu != nullptr ? menu : k_default_menu, g_menu_file, sizeof g_menu_file)) {
        LLOG(LLOG_WARNING, g, nullptr, "Ignored setting \"menu\": the path is too long");
        in_game_folder(k_default_menu, g_menu_file, sizeof g_menu_file);
    }

    apply_switch(g, doc, "start_image");
    apply_switch(g, doc, "menu_watch");
}

// The renderer's window, screenshot and renderer settings: filed as game settings
// ("window.width" ...) as they stand, for the renderer checks them.
const char* const k_window_keys[] = {"width",      "height",     "title",          "vsync",
                                     "resizable",  "fullscreen", "fullscreen_key", "scale"};
const char* const k_screenshot_keys[] = {"folder", "key"};
// The renderer's own: its sample count, whether unchanged frames are skipped and
// whether only the cells a frame draws on are resolved.
const char* const k_renderer_keys[] = {"samples", "skip_unchanged", "resolve_drawn"};

// Whether a key from the settings file is fit to be repeated in a message:
// short, printable ASCII.
bool printable_key(const char* key)
{
    size_t length = 0;
    for (; key[length] != '\0'; ++length) {
        if (length >= 64 || key[length] < 0x20 || key[length] >= 0x7F) {
            return false;
        }
    }
    return true;
}

// Files every key of the group ("window", "screenshot", "renderer") the settings give;
// one the renderer does not know is ignored with a warning, and so is a
// group that holds no keys but a value.
template <size_t N> void file_group(game* g, ptree* doc, const char* group, const char* const (&keys)[N])
{
    ptree* node = yaml_get_node(doc, group);
    if (node == nullptr) {
        return;
    }
    const char* own = static_cast<const char*>(node->value);
    if (node->children.count == 0 && own != nullptr && own[0] != '\0') {
        LLOG(LLOG_WARNING, g, nullptr, "Ignored setting \"", group, "\": it holds no keys such as ", group, ".",
             keys[0]);
    }
    for (uint32_t i = 0; i < node->children.count; ++i) {
        const ptree* child = static_cast<const ptree*>(node->children.data[i].value);
        bool known = false;
        for (const char* key : keys) {
            known = known || (child->key != nullptr && strcmp(child->key, key) == 0);
        }
        if (!known) {
            const bool shown = child->key != nullptr && printable_key(child->key);
            LLOG(LLOG_WARNING, g, nullptr, "Ignored setting \"", group, ".", shown ? child->key : "...",
                 "\": the renderer has no such setting");
        }
    }
    for (const char* key : keys) {
        char path[64];
        snprintf(path, sizeof path, "%s.%s", group, key);
        const char* value = yaml_get_value(doc, path);
        if (value != nullptr && game_set_setting(g, path, value) == 0) {
            LLOG(LLOG_WARNING, g, nullptr, "Ignored setting \"", path, "\": not enough memory");
        }
    }
}

// The sections filed whole with the game for the plugin that reads them:
// "input" (key and gamepad bindings, read by the input plugin) and "net"
// (the net plugin's server and client settings). One that
// cannot be filed is warned about; the plugin then keeps its defaults.
void apply_setting_sections(game* g, ptree* doc)
{
    for (const char* key : {"input", "net"}) {
        ptree* section = yaml_get_node(doc, key);
        if (section != nullptr && game_set_setting_node(g, key, section) == 0) {
            LLOG(LLOG_WARNING, g, nullptr, "Ignored setting \"", key, "\": not enough memory");
        }
    }
}

// The settings the renderer reads, and what its messages and screenshots
// need besides: the settings file's name and the game folder's real path.
void apply_renderer_settings(game* g, ptree* doc)
{
    file_group(g, doc, "window", k_window_keys);
    file_group(g, doc, "screenshot", k_screenshot_keys);
    file_group(g, doc, "renderer", k_renderer_keys);
    char real[PATH_MAX];
    const char* folder = realpath(g_game_folder, real) != nullptr ? real : g_game_folder;
    if (game_set_setting(g, "settings_file", g_config_file) == 0 || game_set_setting(g, "game_folder", folder) == 0) {
        LLOG(LLOG_WARNING, g, nullptr, "Settings file and game folder not filed: not enough memory");
    }
}

// Whether SIGINT or SIGTERM arrived since main's first step (the handlers
// are installed here if they are not yet). Start-up then goes no further and
// the run loop ends the game at once, in order.
bool interrupted() { return games_catch_signals() != 0; }

// How a settings file was read, and why it gave no document when it did not.
struct settings_load {
    bool missing;       // nothing at the path: the message the launcher always gave
    const char* reason; // why a file that is there gave no document; null when it did
};

// What a path names when it is not a regular file, for the message.
const char* kind_of(mode_t mode)
{
    if (S_ISDIR(mode)) {
        return "it is a folder, not a regular file";
    }
    if (S_ISFIFO(mode)) {
        return "it is a FIFO, not a regular file";
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return "it is a device, not a regular file";
    }
    return "it is not a regular file";
}

// Loads the settings file into g_settings_doc. Only a regular file is read:
// a FIFO would block the read for ever and a device may never end, so what
// the path names is checked before it is opened, and again on the open file
// (opened without waiting) in case it was swapped meanwhile.
settings_load load_settings_file()
{
    struct stat info {};
    if (stat(g_config_file, &info) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            /* Nothing there: the YAML layer says it could not open it. */
            g_settings_doc = yaml_load(g_config_file);
            return {g_settings_doc == nullptr, nullptr};
        }
        return {false, strerror(errno)};
    }
    if (!S_ISREG(info.st_mode)) {
        return {false, kind_of(info.st_mode)};
    }
    const int fd = open(g_config_file, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return {false, strerror(errno)};
    }
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return {false, kind_of(info.st_mode)};
    }
    FILE* file = fdopen(fd, "rb");
    if (file == nullptr) {
        close(fd);
        return {false, "not enough memory to read it"};
    }
    g_settings_doc = yaml_load_from_stream(file);
    fclose(file);
    if (g_settings_doc != nullptr) {
        return {false, nullptr};
    }
    const char* why = yaml_last_error();
    return {false, why != nullptr ? why : "it is not a readable YAML document"};
}

}

settings_status init_read_settings(game* host, ptree** plugins)
{
    *plugins = nullptr;
    snprintf(g_menu_file, sizeof g_menu_file, "%s", k_default_menu);
    const settings_load load = load_settings_file();
    if (g_settings_doc == nullptr) {
        if (load.missing) {
            LLOG(LLOG_WARNING, host, nullptr, "Config file \"", g_config_file,
                 "\" was not found. No core plugins will be loaded");
        } else {
            LLOG(LLOG_ERROR, host, nullptr, "Config file \"", g_config_file, "\" could not be loaded: ", load.reason);
        }
        return settings_status::unloaded;
    }
    apply_frame_rate(host, g_settings_doc);
    apply_plugin_directory(host, g_settings_doc);
    apply_game_folder(host, g_settings_doc);
    apply_setting_sections(host, g_settings_doc);
    apply_renderer_settings(host, g_settings_doc);
    *plugins = yaml_get_node(g_settings_doc, "plugins");
    if (*plugins == nullptr) {
        LLOG(LLOG_WARNING, host, nullptr, "Config file \"", g_config_file, "\" doesn't contain any plugins to load");
        return settings_status::none_listed;
    }
    return settings_status::listed;
}

namespace {

// Calls "menu.load" with the start menu, when the game has it and it takes
// one string.
void load_start_menu(game* g)
{
    service* menu_load = service_get(g, "menu.load");
    if (menu_load == nullptr) {
        LLOG(LLOG_WARNING, g, nullptr, "Service \"", "menu.load", "\" does not exist");
        return;
    }
    const call_type_info* info = menu_load->type_info;
    if (info == nullptr || info->argument_count != 1 || info->argument_types[0] != TYPE_STRING) {
        LLOG(LLOG_WARNING, g, nullptr, "Service \"", "menu.load", "\" does not take one string; not called");
        return;
    }
    // Room for any result type; the result is not used.
    uint64_t result = 0;
    void* argv[] = {g_menu_file};
    menu_load->exec(menu_load, &result, argv);
}

}

void init_keep_frame_memory()
{
    // glibc's ceiling for its own adaptive threshold, and twice that.
    constexpr int k_heap_block_limit = 32 * 1024 * 1024;
    mallopt(M_MMAP_THRESHOLD, k_heap_block_limit);
    mallopt(M_TRIM_THRESHOLD, 2 * k_heap_block_limit);
}

int init()
{
    for (const layer& step : k_layers) {
        step.forward();
    }
    return 1;
}

void init_set_config_file(const char* path) { g_config_file = path != nullptr ? path : k_default_config; }

void init_set_connect(const char* address) { g_connect = address; }

bool init_game(uint8_t server)
{
    game* host = game_create("localhost", GAME_MODE_HOST);
    if (host == nullptr) {
        LLOG(LLOG_FATAL, nullptr, nullptr, "Failed to create game");
        return false;
    }

    // What the net plugin's role is taken from: server mode, or the server to join.
    if ((server && game_set_setting(host, "server", "true") == 0) ||
        (g_connect != nullptr && game_set_setting(host, "net.connect", g_connect) == 0)) {
        LLOG(LLOG_WARNING, host, nullptr, "Server mode and address not filed: not enough memory");
    }

    ptree* plugins = nullptr;
    const settings_status settings = init_read_settings(host, &plugins);
    if (interrupted()) {
        return true;
    }
    if (settings == settings_status::listed && !load_plugins_from_yaml(host, plugins)) {
        LLOG(LLOG_FATAL, host, nullptr, "Couldn't start all core plugins");
        yaml_destroy(g_settings_doc);
        g_settings_doc = nullptr;
        game_destroy(host);
        return false;
    }
    if (interrupted()) {
        return true;
    }

    load_start_menu(host);
    // Without a plugin nothing could ever end the game: no window, no menu.
    // An empty list loads, but leaves nothing to run as well.
    if (settings != settings_status::listed || yaml_get_node(plugins, "0") == nullptr) {
        LLOG(LLOG_FATAL, host, nullptr, "No plugins were loaded; nothing to run");
        return false;
    }
    if (server || g_connect != nullptr || interrupted()) {
        return true;
    }
    game* client = game_create("localclient", GAME_MODE_CLIENT);
    if (client == nullptr) {
        return false;
    }
    game_connect(client, "localhost");
    return true;
}

void deinit()
{
    for (size_t i = std::size(k_layers); i > 0; --i) {
        k_layers[i - 1].backward();
    }
}
