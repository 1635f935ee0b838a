// Fuzzes the launcher's settings reading: arbitrary bytes are written to the
// settings file and read by init_read_settings into the host game, as the
// launcher reads cfg/settings.yml, without starting any plugin. What it
// found must agree with the document it left, the frame rate must stay in
// range, the plugin list is walked as the loader reads it, and the input
// section the game was given is read as the input plugin reads it: every
// binding and time within its bounds, no key bound twice.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include "bindings.h"
#include "init.h"
#include "quenby/quenby.h"
#include "tarrow/yaml.h"

namespace {

char g_folder[] = "/tmp/tarrow-fuzz-settings-XXXXXX";
char g_path[sizeof g_folder + 16];

void check(bool condition)
{
    if (!condition) {
        __builtin_trap();
    }
}

// The entries "0", "1", ... of the plugin list, as the loader asks for them.
void walk_list(ptree* plugins)
{
    for (int index = 0; index < 1 << 16; ++index) {
        char key[16];
        snprintf(key, sizeof key, "%d", index);
        ptree* entry = yaml_get_node(plugins, key);
        if (entry == nullptr) {
            return;
        }
        check(yaml_get_value(plugins, key) == entry->value);
    }
}

// The input plugin's bindings of the game's input section: in their bounds.
void read_bindings(game* host)
{
    const input_bindings b = bindings_from_settings(game_get_setting_node(host, "input"), nullptr, nullptr);
    check(b.repeat_delay >= 0.0 && b.repeat_delay <= 5.0);
    check(b.repeat_interval >= 0.02 && b.repeat_interval <= 5.0);
    check(b.dead_zone >= 0.05 && b.dead_zone <= 0.95);
    check(b.stick <= STICK_NONE);
    for (int a = 0; a < ACTION_COUNT; ++a) {
        check(b.keys.count[a] <= k_binding_limit && b.pad_buttons.count[a] <= k_binding_limit);
        for (uint8_t i = 0; i < b.keys.count[a]; ++i) {
            check(bindings_key_action(b, b.keys.code[a][i]) == a);
        }
        for (uint8_t i = 0; i < b.pad_buttons.count[a]; ++i) {
            check(b.pad_buttons.code[a][i] <= 14);
        }
    }
}

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The launcher's messages for every input would drown the fuzzer's own
    // output; sanitizer reports go to the file descriptor and still show.
    FILE* quiet = fopen("/dev/null", "w");
    if (quiet != nullptr) {
        stderr = quiet;
    }
    check(mkdtemp(g_folder) != nullptr);
    snprintf(g_path, sizeof g_path, "%s/settings.yml", g_folder);
    init();
    init_set_config_file(g_path);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FILE* file = fopen(g_path, "wb");
    check(file != nullptr);
    check(fwrite(data, 1, size, file) == size);
    check(fclose(file) == 0);

    games_set_frame_rate(60);
    game* host = game_create("localhost", GAME_MODE_HOST);
    check(host != nullptr);
    ptree* plugins = reinterpret_cast<ptree*>(1);
    const settings_status status = init_read_settings(host, &plugins);
    check((status == settings_status::unloaded) == (g_settings_doc == nullptr));
    check((status == settings_status::listed) == (plugins != nullptr));
    check(games_get_frame_rate() <= 10000);
    if (plugins != nullptr) {
        check(plugins == yaml_get_node(g_settings_doc, "plugins"));
        walk_list(plugins);
    }
    read_bindings(host);
    yaml_destroy(g_settings_doc);
    g_settings_doc = nullptr;
    game_destroy(host);
    return 0;
}
