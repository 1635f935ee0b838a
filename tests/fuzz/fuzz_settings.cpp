// Fuzzes the launcher's settings reading: arbitrary bytes are written to the
// settings file and read by init_read_settings into the host game, as the
// launcher reads cfg/settings.yml, without starting any plugin. What it
// found must agree with the document it left, the frame rate must stay in
// range, the plugin list is walked as the loader reads it, and the input
// section the game was given is read as the input plugin reads it: every
// binding and time within its bounds, no key bound twice; and so are the net
// section, as the net plugin reads it, and the window, screenshot and
// renderer sections, as the renderer reads them: every value in its
// documented range.
#include <stdint.h>
#include <stdio.h>
#include <string.h> /* strlen */
#include <stdlib.h>
#include <unistd.h>

#include "bindings.h"
#include "init.h"
#include "screenshot_file.h" /* screenshot_folder_refusal */
#include "settings.h"        /* net_settings_read */
#include "window_settings.h"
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

// The net plugin's reading of the game's net section: in its ranges.
void read_net(game* host)
{
    const net_settings n = net_settings_read(game_get_setting_node(host, "net"), nullptr, nullptr);
    check(n.port >= 1);
    check(n.max_clients >= 1 && n.max_clients <= 4000);
    check(n.secret.size() <= 256);
    check(n.connect_timeout_ms >= 100 && n.connect_timeout_ms <= 60000);
    check(n.handshake_timeout_ms >= 100 && n.handshake_timeout_ms <= 60000);
    check(n.timeout_ms >= 1000 && n.timeout_ms <= 600000);
    check(n.rate_limit >= 1 && n.rate_limit <= 100000 && n.rate_burst >= 1 && n.rate_burst <= 100000);
    check(n.queue_limit >= 1 && n.queue_limit <= 100000);
    check(n.max_packet >= 64 && n.max_packet <= 1048576);
    check(n.poll_wait_ms <= 1000);
}


// The renderer's reading of the game's window, screenshot and renderer
// settings, as the launcher filed them: in their ranges.
void read_window(game* host)
{
    window_settings w;
    window_settings_read(&w, host);
    check(w.width >= 1 && w.width <= k_window_size_limit && w.height >= 1 && w.height <= k_window_size_limit);
    check(strlen(w.title) <= k_window_title_limit && window_settings_text_ok(w.title));
    check(w.swap_interval == k_swap_interval_default || (w.swap_interval >= 0 && w.swap_interval <= k_swap_interval_limit));
    check(w.scale == WINDOW_SCALE_STRETCH || w.scale == WINDOW_SCALE_ASPECT);
    check(screenshot_folder_refusal(w.screenshot_folder) == nullptr);
    check(w.samples == 1 || w.samples == 2 || w.samples == 4 || w.samples == 8);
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
    read_net(host);
    read_window(host);
    yaml_destroy(g_settings_doc);
    g_settings_doc = nullptr;
    game_destroy(host);
    return 0;
}
