// Fuzzes the menu loader and its bindings: arbitrary bytes are the menu
// file "menu.yml" of the game's one asset folder, loaded into a game whose
// renderer is the checking stand-in (the real renderer's services and
// signatures, each argument checked against its type, the drawing passed on
// to the recording stand-in of tests/menu). Every visible button is clicked
// through the input event, running whatever service the file bound it to,
// then keys and a press released elsewhere go through the navigation, and
// everything is destroyed. Unless a click ran a renderer service itself
// (which may make or destroy objects behind the menu's back), the recording
// must end with no shape collection or text left and no id destroyed, shown
// or hidden that it never handed out. A loaded menu is then reloaded from the
// bytes after the input's first NUL (or the same bytes when there is none),
// as a live reload does, and clicked again.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "button.h"
#include "checking_renderer.h"
#include "decor.h"
#include "glob.h"
#include "menu.h"
#include "reload.h"
#include "quenby/plugin_module.h"
#include "stand_in_renderer.h"
#include "tarrow/dynamic_call.h"
#include "tarrow/yaml.h"

namespace {

using tarrow_test::stand_in_recorder;
using tarrow_test::stand_in_recording;

game* g_game = nullptr;
glob* g_record = nullptr;
event* g_clicked = nullptr;
std::string g_menu_path;

void check(bool condition)
{
    if (!condition) {
        __builtin_trap();
    }
}

void setup()
{
    // The plugins' messages for every input would drown the fuzzer's own
    // output; sanitizer reports go to the file descriptor and still show.
    FILE* quiet = fopen("/dev/null", "w");
    if (quiet != nullptr) {
        stderr = quiet;
    }
    char folder[] = "/tmp/tarrow-fuzz-menu-XXXXXX";
    check(mkdtemp(folder) != nullptr);
    g_menu_path = std::string(folder) + "/menu.yml";
    // Images a file may name: one the stand-in makes a sprite of, one it cannot decode.
    for (const char* name : {"/logo.png", "/broken.png"}) {
        FILE* image = fopen((std::string(folder) + name).c_str(), "wb");
        check(image != nullptr);
        fputs("image bytes", image);
        fclose(image);
    }

    game_init();
    yaml_init();
    assets_clear_folders();
    check(assets_add_folder(folder) == 1);

    // The recording stand-in lives in a game of its own; the menu's game
    // meets only the checking one.
    game* recording_game = game_create("recording", GAME_MODE_HOST);
    check(recording_game != nullptr);
    plugin* recording = plugin_create(recording_game, "renderer_gl", "graphics", "fuzz", "recording", "");
    check(recording != nullptr);
    tarrow_test::stand_in_register(recording, nullptr);
    tarrow_test::stand_in_register_fills(recording);
    tarrow_test::stand_in_register_labels(recording);
    tarrow_test::stand_in_register_sprites(recording);

    g_game = game_create("fuzz", GAME_MODE_HOST);
    check(g_game != nullptr);
    plugin* renderer = plugin_create(g_game, "renderer_gl", "graphics", "fuzz", "checking stand-in", "");
    check(renderer != nullptr);
    tarrow_test::checking_renderer_register(renderer, recording_game);

    plugin* input = plugin_create(g_game, "input", "input", "fuzz", "stand-in", "");
    const char* types[] = {"char", "double", "double"};
    call_type_info* info = dynamic_call_create_type_info("void", 3, types);
    g_clicked = event_create(input, "input.mouse_clicked", info);
    check(g_clicked != nullptr);
    // The window's events and the input actions the navigation listens to.
    const char* pointer[] = {"double", "double"};
    const char* number[] = {"uint32_t"};
    check(event_create_with_signature(renderer, "renderer_gl.mouse_move", 2, pointer) != nullptr);
    for (const char* name : {"renderer_gl.mouse_button_press", "renderer_gl.mouse_button_release",
                             "renderer_gl.key_press", "renderer_gl.key_release"}) {
        check(event_create_with_signature(renderer, name, 1, number) != nullptr);
    }
    for (const char* name : {"input.up", "input.down", "input.left", "input.right", "input.action", "input.cancel",
                             "input.mouse_move"}) {
        check(event_create_with_signature(input, name, 0, nullptr) != nullptr);
    }

    // Reloads are driven by hand below: no inotify queue per input.
    check(game_set_setting(g_game, "menu_watch", "false") == 1);
    check(plugin_init(g_game) != nullptr);
    check(plugin_start(g_game) == 1);
    g_record = glob_get(g_game);
    check(g_record != nullptr);
}

bool binds_renderer(const button* b)
{
    return b != nullptr && b->base.action_service != nullptr &&
           strncmp(b->base.action_service->name, "renderer_gl.", 12) == 0;
}

// Clicks every visible button once (at most 64), each through the input
// event; true when a click ran a renderer service.
bool click_every_button()
{
    struct target {
        uint32_t id;
        double x, y;
    };
    std::vector<target> targets;
    for (uint32_t i = 0; i < g_record->buttons.count && targets.size() < 64; ++i) {
        const button* b = static_cast<const button*>(g_record->buttons.data[i].value);
        targets.push_back({b->base.id, b->base.x, b->base.y});
    }
    bool renderer_clicked = false;
    for (const target& t : targets) {
        const button* b = static_cast<const button*>(map_find(&g_record->buttons, t.id));
        if (b == nullptr || b->base.visible == 0) {
            continue;
        }
        // The click hits whichever visible button comes first there.
        const button* hit = button_collision(g_record, nullptr, static_cast<float>(t.x), static_cast<float>(t.y));
        renderer_clicked = renderer_clicked || binds_renderer(hit);
        char mask = 0;
        double x = t.x;
        double y = t.y;
        void* argv[] = {&mask, &x, &y};
        event_fire(g_clicked, argv);
    }
    return renderer_clicked;
}

bool write_menu(const uint8_t* data, size_t size)
{
    FILE* file = fopen(g_menu_path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    fwrite(data, 1, size, file);
    fclose(file);
    return true;
}

// The screen is one of the menu's, or none.
bool active_is_own(const menu* m)
{
    if (m->active_screen == nullptr) {
        return true;
    }
    for (uint32_t i = 0; i < m->screens.count; ++i) {
        if (m->screens.data[i].value == m->active_screen) {
            return true;
        }
    }
    return false;
}

// Whether any live button or any screen's cancel binding would run a
// renderer service.
bool any_renderer_binding()
{
    for (uint32_t i = 0; i < g_record->buttons.count; ++i) {
        if (binds_renderer(static_cast<const button*>(g_record->buttons.data[i].value))) {
            return true;
        }
    }
    for (uint32_t i = 0; i < g_record->menus.count; ++i) {
        const menu* m = static_cast<const menu*>(g_record->menus.data[i].value);
        for (uint32_t k = 0; k < m->infos.count; ++k) {
            const screen_info* info = static_cast<const screen_info*>(m->infos.data[k].value);
            if (info->cancel_service != nullptr && strncmp(info->cancel_service->name, "renderer_gl.", 12) == 0) {
                return true;
            }
        }
    }
    return false;
}

void fire(const char* name, void** argv)
{
    event* e = event_get(g_game, name);
    check(e != nullptr);
    event_fire(e, argv);
}

// Keys and the pointer over what the file made: directions, Tab both ways,
// the action, Back, and a press on one button released on another; true
// when a step may have run a renderer service.
bool navigate()
{
    bool renderer_ran = false;
    const char* const keys[] = {"input.down", "input.right", "input.up", "input.left", "tab", "shift-tab",
                                "input.action", "input.cancel", "input.action", "input.cancel"};
    for (const char* key : keys) {
        renderer_ran = renderer_ran || any_renderer_binding();
        if (strcmp(key, "tab") == 0 || strcmp(key, "shift-tab") == 0) {
            uint32_t shift = 340;
            uint32_t tab = 258;
            void* shift_argv[] = {&shift};
            void* tab_argv[] = {&tab};
            if (key[0] == 's') {
                fire("renderer_gl.key_press", shift_argv);
            }
            fire("renderer_gl.key_press", tab_argv);
            fire("renderer_gl.key_release", shift_argv);
        } else {
            fire(key, nullptr);
        }
    }
    double from_x = 0.0, from_y = 0.0, to_x = 0.0, to_y = 0.0;
    if (g_record->buttons.count > 0) {
        const button* first = static_cast<const button*>(g_record->buttons.data[0].value);
        const button* last = static_cast<const button*>(g_record->buttons.data[g_record->buttons.count - 1].value);
        from_x = first->base.x, from_y = first->base.y, to_x = last->base.x, to_y = last->base.y;
    }
    renderer_ran = renderer_ran || any_renderer_binding();
    uint32_t primary = 0;
    void* button_argv[] = {&primary};
    void* from_argv[] = {&from_x, &from_y};
    void* to_argv[] = {&to_x, &to_y};
    char mask = 0;
    void* click_argv[] = {&mask, &to_x, &to_y};
    fire("renderer_gl.mouse_move", from_argv);
    fire("renderer_gl.mouse_button_press", button_argv);
    fire("renderer_gl.mouse_move", to_argv);
    event_fire(g_clicked, click_argv);
    fire("renderer_gl.mouse_button_release", button_argv);
    fire("input.mouse_move", nullptr);
    return renderer_ran;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = (setup(), true);
    (void)ready;

    if (!write_menu(data, size)) {
        return 0;
    }

    stand_in_recording& renderer = stand_in_recorder();
    bool renderer_clicked = false;
    // Each input starts as a fresh game would: no press seen, no key used.
    g_record->nav = nav_input{};
    menu* m = menu_load(g_record, "menu.yml");
    if (m != nullptr) {
        check(map_find(&g_record->menus, m->id) == m);
        // Every element of the shown screen is a live button, a label or an image.
        for (uint32_t i = 0; m->active_screen != nullptr && i < m->active_screen->count; ++i) {
            const element* e = static_cast<const element*>(m->active_screen->data[i].value);
            check(decor_is_label(e) || decor_is_image(e) || map_find(&g_record->buttons, e->id) == e);
        }
        renderer_clicked = click_every_button();
        renderer_clicked = navigate() || renderer_clicked;
        // A click or a key may have destroyed the menu; reload it when it is still there.
        const uint32_t id = m->id;
        const uint8_t* nul = static_cast<const uint8_t*>(memchr(data, 0, size));
        const uint8_t* second = nul != nullptr ? nul + 1 : data;
        if (map_find(&g_record->menus, id) == m && write_menu(second, size - static_cast<size_t>(second - data))) {
            const uint32_t menus = g_record->menus.count;
            menu_reload(m);
            check(map_find(&g_record->menus, id) == m);
            check(g_record->menus.count == menus);
            check(active_is_own(m));
            renderer_clicked = click_every_button() || renderer_clicked;
            renderer_clicked = navigate() || renderer_clicked;
        }
    }

    menu_deinit(g_record);
    menu_init(g_record);
    button_destroy_all(g_record);
    check(g_record->buttons.count == 0);
    if (!renderer_clicked) {
        check(renderer.shapes.empty());
        check(renderer.texts.empty());
        check(renderer.sprites.empty());
        check(renderer.unknown_ids.empty());
    }
    renderer.shapes.clear();
    renderer.texts.clear();
    renderer.sprites.clear();
    renderer.unknown_ids.clear();
    renderer.calls.clear();
    renderer.open = false;
    return 0;
}
