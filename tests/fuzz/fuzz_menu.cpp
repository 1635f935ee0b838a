// Fuzzes the menu loader: arbitrary bytes are written to a menu file and
// loaded into a game whose renderer is the recording stand-in. Every visible
// button is then clicked (running its bound menu service), and everything is
// destroyed; the stand-in must end with no shape collection or text left
// and no id destroyed, shown or hidden that it never handed out.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <vector>

#include "button.h"
#include "glob.h"
#include "menu.h"
#include "quenby/plugin_module.h"
#include "stand_in_renderer.h"
#include "tarrow/dynamic_call.h"
#include "tarrow/yaml.h"

namespace {

using tarrow_test::stand_in_recorder;
using tarrow_test::stand_in_recording;
using tarrow_test::stand_in_register;

game* g_game = nullptr;
glob* g_record = nullptr;
event* g_clicked = nullptr;
char g_path[] = "/tmp/tarrow-fuzz-menu-XXXXXX";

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
    const int fd = mkstemp(g_path);
    check(fd >= 0);
    close(fd);

    game_init();
    yaml_init();
    g_game = game_create("fuzz", GAME_MODE_HOST);
    check(g_game != nullptr);
    plugin* renderer = plugin_create(g_game, "renderer_gl", "graphics", "fuzz", "stand-in", "");
    check(renderer != nullptr);
    stand_in_register(renderer, nullptr);

    plugin* input = plugin_create(g_game, "input", "input", "fuzz", "stand-in", "");
    const char* types[] = {"char", "double", "double"};
    call_type_info* info = dynamic_call_create_type_info("void", 3, types);
    g_clicked = event_create(input, "input.mouse_clicked", info);
    check(g_clicked != nullptr);

    check(plugin_init(g_game) != nullptr);
    check(plugin_start(g_game) == 1);
    g_record = glob_get(g_game);
    check(g_record != nullptr);
}

// Services a click may run: the menu's own, except loading (file names from
// the input could name anything). Renderer services called from a menu file
// would destroy the menu's objects behind its back, which the checks below
// would take for a fault.
bool clickable(const button* b)
{
    const service* svc = b->base.action_service;
    return svc == nullptr || (strncmp(svc->name, "menu.", 5) == 0 && strcmp(svc->name, "menu.load") != 0);
}

void click_every_button()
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
    for (const target& t : targets) {
        const button* b = static_cast<const button*>(map_find(&g_record->buttons, t.id));
        if (b == nullptr || b->base.visible == 0 || !clickable(b)) {
            continue;
        }
        // The click hits whichever visible button comes first there.
        const button* hit = button_collision(g_record, nullptr, static_cast<float>(t.x), static_cast<float>(t.y));
        if (hit != nullptr && !clickable(hit)) {
            continue;
        }
        char mask = 0;
        double x = t.x;
        double y = t.y;
        void* argv[] = {&mask, &x, &y};
        event_fire(g_clicked, argv);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = (setup(), true);
    (void)ready;

    FILE* file = fopen(g_path, "wb");
    if (file == nullptr) {
        return 0;
    }
    fwrite(data, 1, size, file);
    fclose(file);

    stand_in_recording& renderer = stand_in_recorder();
    menu* m = menu_load(g_record, g_path);
    if (m != nullptr) {
        check(map_find(&g_record->menus, m->id) == m);
        check(m->active_screen == nullptr || m->active_screen->count <= g_record->buttons.count);
        click_every_button();
    }

    menu_deinit(g_record);
    menu_init(g_record);
    button_destroy_all(g_record);
    check(g_record->buttons.count == 0);
    check(renderer.shapes.empty());
    check(renderer.texts.empty());
    check(renderer.unknown_ids.empty());
    renderer.calls.clear();
    return 0;
}
