// Fuzzes the renderer's window and screenshot settings: arbitrary bytes,
// cut at each newline, become the values of the window.* and screenshot.*
// game settings in turn, as a settings file could give them. Whatever they
// are, what is read must be a window the renderer can open: a size in
// range, a title of valid UTF-8 that fits, a swap interval in range, a
// screenshot folder inside the game folder by its text.
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include "quenby/quenby.h"
#include "screenshot_file.h"
#include "window_settings.h"

namespace {

const char* const k_keys[] = {
    "window.width",  "window.height",         "window.title", "window.vsync",   "window.resizable",
    "window.fullscreen", "window.fullscreen_key", "window.scale", "screenshot.key", "screenshot.folder",
};

game* g_game = nullptr;

void check(bool condition)
{
    if (!condition) {
        __builtin_trap();
    }
}

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The warnings for every input would drown the fuzzer's own output.
    FILE* quiet = fopen("/dev/null", "w");
    if (quiet != nullptr) {
        stderr = quiet;
    }
    game_init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    g_game = game_create("fuzz", GAME_MODE_HOST);
    check(g_game != nullptr);
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    size_t at = 0;
    for (const char* key : k_keys) {
        if (at > bytes.size()) {
            break;
        }
        const size_t end = bytes.find('\n', at);
        const std::string value = bytes.substr(at, end == std::string::npos ? std::string::npos : end - at);
        game_set_setting(g_game, key, value.c_str());
        at = end == std::string::npos ? bytes.size() + 1 : end + 1;
    }
    window_settings s;
    window_settings_read(&s, g_game);
    check(s.width >= 1 && s.width <= k_window_size_limit);
    check(s.height >= 1 && s.height <= k_window_size_limit);
    check(strlen(s.title) <= k_window_title_limit && window_settings_text_ok(s.title));
    check(s.swap_interval >= k_swap_interval_default && s.swap_interval <= k_swap_interval_limit);
    check(s.scale == WINDOW_SCALE_STRETCH || s.scale == WINDOW_SCALE_ASPECT);
    check(screenshot_folder_refusal(s.screenshot_folder) == nullptr);
    game_destroy(g_game);
    return 0;
}
