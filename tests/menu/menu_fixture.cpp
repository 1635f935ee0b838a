/* The menu test game. Everything but the menu plugin is made in-process:
 * the stand-in renderer's services, the input event, the test services. */
#include "menu_fixture.h"

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>
#include <wchar.h>

#include <fstream>

#include "capture_stderr.h"
#include "plugin_rows.h"
#include "quenby/plugin_module.h"
#include "tarrow/dynamic_call.h"
#include "tarrow/yaml.h"

namespace tarrow_test {

namespace {

MenuGame* g_current = nullptr;

// Casts each character to one char, so only ASCII text survives unchanged. Null gives an empty
// string.
std::string narrow(const wchar_t* text)
{
    std::string out;
    for (; text != nullptr && *text != 0; ++text) {
        out += static_cast<char>(*text);
    }
    return out;
}

/* Records a "test." service call, every argument turned into text. */
void test_service(service* svc, void* result, void** argv)
{
    test_call call;
    call.service = svc->name;
    call.result_slot = result != nullptr;
    // The registered signature decides how many argv entries are read and as what type, so callers
    // must pass a vector that matches it.
    const call_type_info* info = svc->type_info;
    for (uint32_t i = 0; i < info->argument_count; ++i) {
        switch (info->argument_types[i]) {
        case TYPE_UINT32:
            call.arguments.push_back(std::to_string(*static_cast<const uint32_t*>(argv[i])));
            break;
        case TYPE_INT32:
            call.arguments.push_back(std::to_string(*static_cast<const int32_t*>(argv[i])));
            break;
        case TYPE_FLOAT:
            // std::to_string prints floats with six decimals, so 0.5 is recorded as "0.500000".
            call.arguments.push_back(std::to_string(*static_cast<const float*>(argv[i])));
            break;
        case TYPE_STRING:
            call.arguments.push_back(static_cast<const char*>(argv[i]));
            break;
        case TYPE_WSTRING:
            // The L prefix tells wide arguments from narrow ones: L"Hi" becomes "LHi".
            call.arguments.push_back("L" + narrow(static_cast<const wchar_t*>(argv[i])));
            break;
        default:
            // The placeholder keeps later arguments at the index they have in the signature.
            call.arguments.push_back("?");
            break;
        }
    }
    g_current->test_calls.push_back(call);
}

void on_button_clicked(event*, void** argv) { g_current->clicked.push_back(*static_cast<const uint32_t*>(argv[0])); }

// The rows share one handler, which tells them apart by the service name and decodes by the
// signature.
const service_row k_test_services[] = {
    {"test.nothing", "void", {}, test_service},
    {"test.numbers", "void", {"uint32_t", "int32_t", "float"}, test_service},
    {"test.strings", "void", {"const char*", "const wchar_t*"}, test_service},
    {"test.three", "void", {"const char*", "const char*", "const char*"}, test_service},
};

}

// Start and Back each name a service with two string arguments, while Quit has no action, so the
// file covers both kinds of button.
const char* const k_example_menu = R"(name: main
start_screen: title
screens:
  - name: title
    buttons:
      - text: Start
        position:
          x: 0.0
          y: 0.2
        size:
          x: 0.6
          y: 0.15
        action:
          service: menu.set_active_screen
          argv:
            - main
            - options
      - text: Quit
        position: {x: 0.0, y: -0.2}
        size: {x: 0.6, y: 0.15}
  - name: options
    buttons:
      - text: Back
        position: {x: 0.0, y: 0.0}
        size: {x: 0.6, y: 0.15}
        action:
          service: menu.set_active_screen
          argv: [main, title]
)";

MenuGame* current_menu_game() { return g_current; }

// The "menu-test" part must match the name SetUp gives to game_create.
std::string menu_line(const char* level, const std::string& message)
{
    return std::string("[") + level + "] menu-test/menu: " + message + "\n";
}

// A failed ASSERT leaves SetUp at once, but googletest still runs TearDown, which therefore checks
// g and record for null.
void MenuGame::SetUp()
{
    g_current = this;
    // mkdtemp replaces the X characters in place, so this has to be a writable array.
    char pattern[] = "/tmp/tarrow-menu-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    // The test's directory is the game's only asset folder.
    assets_clear_folders();
    ASSERT_EQ(assets_add_folder(dir.c_str()), 1);

    game_init();
    yaml_init();
    g = game_create("menu-test", GAME_MODE_HOST);
    ASSERT_NE(g, nullptr);

    evt_mouse_clicked = stand_in_add_peers(g);
    ASSERT_NE(evt_mouse_clicked, nullptr);
    // The hooks are virtual and SetUp runs after construction, so a derived fixture's override is
    // the one asked.
    if (with_fills()) {
        stand_in_register_fills(plugin_get(g, "renderer_gl"));
    }
    if (with_decor()) {
        stand_in_register_labels(plugin_get(g, "renderer_gl"));
        stand_in_register_sprites(plugin_get(g, "renderer_gl"));
    }

    plugin* test_plugin = plugin_create(g, "test", "test", "tests", "recording services", "");
    ASSERT_NE(test_plugin, nullptr);
    for (const service_row& row : k_test_services) {
        ASSERT_NE(service_row_register(test_plugin, row), nullptr) << row.name;
    }

    ASSERT_NE(plugin_init(g), nullptr);
    ASSERT_EQ(plugin_start(g), 1);
    // Taken only after a successful start; a non-null record is what makes TearDown stop and
    // deinit the plugin.
    record = glob_get(g);
    ASSERT_NE(record, nullptr);
    event_register_listener(g, "menu.button_clicked", on_button_clicked);
}

void MenuGame::TearDown()
{
    if (record != nullptr) {
        plugin_stop(g);
        plugin_deinit(g);
    }
    if (g != nullptr) {
        game_destroy(g);
    }
    yaml_deinit();
    game_deinit();
    if (!loaded_path.empty()) {
        unlink(loaded_path.c_str());
    }
    for (const char* name : {"menu.yml", "other.yml"}) {
        unlink((dir + "/" + name).c_str());
    }
    // rmdir removes only an empty directory, hence the unlinks before it. A test that writes files
    // under other names must delete them itself.
    rmdir(dir.c_str());
    assets_clear_folders();
    // Cleared last, so a callback that runs during stop or deinit still finds the fixture.
    g_current = nullptr;
}

std::string MenuGame::write_file(const std::string& name, const std::string& text)
{
    const std::string path = dir + "/" + name;
    // The temporary stream closes at the end of this statement, so the file is complete before its
    // path is returned.
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

menu* MenuGame::load(const std::string& yaml)
{
    loaded_path = write_file("menu.yml", yaml);
    menu* m = nullptr;
    log = capture_stderr([&] { m = menu_load(record, loaded_path.c_str()); });
    return m;
}

void MenuGame::click(double x, double y, char mask)
{
    // The order follows the event's signature: char, double, double.
    void* argv[] = {&mask, &x, &y};
    event_fire(evt_mouse_clicked, argv);
}

void MenuGame::call(const char* name, void* result, void** argv)
{
    service* svc = service_get(g, name);
    // ASSERT_NE leaves only this function, so after an unknown name the caller's result slot keeps
    // its earlier value; create_button then returns 0.
    ASSERT_NE(svc, nullptr) << name;
    svc->exec(svc, result, argv);
}

button* MenuGame::find_button(const std::string& text) const
{
    for (uint32_t i = 0; i < record->buttons.count; ++i) {
        button* b = static_cast<button*>(record->buttons.data[i].value);
        if (b->text != nullptr && narrow(b->text) == text) {
            return b;
        }
    }
    return nullptr;
}

uint32_t MenuGame::bound_buttons() const
{
    uint32_t bound = 0;
    for (uint32_t i = 0; i < record->buttons.count; ++i) {
        bound += static_cast<const button*>(record->buttons.data[i].value)->base.action_service != nullptr ? 1 : 0;
    }
    return bound;
}

uint32_t MenuGame::create_button(const char* text, float x, float y, float width, float height)
{
    uint32_t id = 0;
    void* argv[] = {const_cast<char*>(text), &x, &y, &width, &height};
    call("menu.button_create", &id, argv);
    return id;
}

} // namespace tarrow_test
