// Start-up and shut-down of the launcher: the layers, the settings file,
// the games and their plugins, and the start menu.
#include "init.h"

#include <errno.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h> /* stat: a settings file that is there but did not load */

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
    {"memory", memory_init, [] { memory_deinit(); }},
    {"yaml", yaml_init, yaml_deinit},
    {"game", game_init, game_deinit},
};

const char* const k_default_config = "cfg/settings.yml";
const char* g_config_file = k_default_config;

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

// The optional "plugin_directory" setting, relative to the settings file.
void apply_plugin_directory(game* g, ptree* doc)
{
    const char* dir = yaml_get_value(doc, "plugin_directory");
    if (dir == nullptr || dir[0] == '\0') {
        return;
    }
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
    if (path == nullptr || plugins_set_directory(path) == 0) {
        LLOG(LLOG_WARNING, g, nullptr, "Ignored setting \"plugin_directory\": not enough memory");
    }
    free_string(path);
}

// Whether SIGINT or SIGTERM arrived since main's first step (the handlers
// are installed here if they are not yet). Start-up then goes no further and
// the run loop ends the game at once, in order.
bool interrupted() { return games_catch_signals() != 0; }

// Why the settings file gave no document: it is not there (the message the
// launcher always gave), or it is there and did not load, for the YAML
// layer's reason.
void report_unloaded_settings(game* g)
{
    struct stat info {};
    if (stat(g_config_file, &info) != 0 && (errno == ENOENT || errno == ENOTDIR)) {
        LLOG(LLOG_WARNING, g, nullptr, "Config file \"", g_config_file,
             "\" was not found. No core plugins will be loaded");
        return;
    }
    const char* reason = yaml_last_error();
    LLOG(LLOG_ERROR, g, nullptr, "Config file \"", g_config_file, "\" could not be loaded: ",
         reason != nullptr ? reason : "it is not a readable YAML document");
}

// What the settings gave the host game.
enum class settings_result { plugins, no_plugins, failed };

// Applies the settings document to the host game and loads the plugins it
// lists; the document is null when the file did not load.
settings_result apply_settings(game* host)
{
    if (g_settings_doc == nullptr) {
        report_unloaded_settings(host);
        return settings_result::no_plugins;
    }
    apply_frame_rate(host, g_settings_doc);
    apply_plugin_directory(host, g_settings_doc);
    ptree* plugins = yaml_get_node(g_settings_doc, "plugins");
    if (plugins == nullptr) {
        LLOG(LLOG_WARNING, host, nullptr, "Config file \"", g_config_file, "\" doesn't contain any plugins to load");
        return settings_result::no_plugins;
    }
    if (!load_plugins_from_yaml(host, plugins)) {
        return settings_result::failed;
    }
    /* An empty list loads, but leaves nothing to run. */
    return yaml_get_node(plugins, "0") != nullptr ? settings_result::plugins : settings_result::no_plugins;
}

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
    void* argv[] = {const_cast<char*>("cfg/menu.yml")};
    menu_load->exec(menu_load, &result, argv);
}

}

int init()
{
    for (const layer& step : k_layers) {
        step.forward();
    }
    return 1;
}

void init_set_config_file(const char* path) { g_config_file = path != nullptr ? path : k_default_config; }

bool init_game(uint8_t server)
{
    game* host = game_create("localhost", GAME_MODE_HOST);
    if (host == nullptr) {
        LLOG(LLOG_FATAL, nullptr, nullptr, "Failed to create game");
        return false;
    }

    g_settings_doc = yaml_load(g_config_file);
    if (interrupted()) {
        return true;
    }
    const settings_result settings = apply_settings(host);
    if (settings == settings_result::failed) {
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
    if (settings == settings_result::no_plugins) {
        LLOG(LLOG_FATAL, host, nullptr, "No plugins were loaded; nothing to run");
        return false;
    }
    if (server || interrupted()) {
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
