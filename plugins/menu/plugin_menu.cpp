/* Entry points of menu_module, the menu plugin: menus of buttons loaded
 * from YAML, drawn through the renderer's services, clicked through the
 * input plugin's "input.mouse_clicked". */
#include "button.h"
#include "element.h"
#include "events.h"
#include "glob.h"
#include "menu.h"
#include "quenby/plugin_module.h"
#include "services.h"

namespace {

void stop(glob* record)
{
    if (record->started == 0) {
        return;
    }
    menu_deinit(record);
    button_deinit(record);
    record->started = 0;
}

}

extern "C" {

TARROW_API plugin* plugin_init(game* g)
{
    glob* record = glob_create(g);
    if (record == nullptr) {
        return nullptr;
    }
    plugin* p = plugin_create(g, "menu", "gui", "The Tarrow developers", "Menu management plugin",
                              "https://tarrow.invalid/");
    if (p == nullptr) {
        glob_destroy(g);
        return nullptr;
    }
    record->plugin = p;
    plugin_set_programming_language(p, PLUGIN_LANGUAGE_NATIVE);
    plugin_set_version(p, 0, 0, 1);
    register_services(p);
    register_events(p);
    return p;
}

TARROW_API int plugin_start(game* g)
{
    glob* record = glob_get(g);
    if (record == nullptr || record->started != 0) {
        return 0;
    }
    if (get_required_services(record->plugin) == 0) {
        return 0;
    }
    get_optional_services(record->plugin);
    register_event_listeners(record->plugin);
    element_init(record);
    button_init(record);
    menu_init(record);
    record->started = 1;
    return 1;
}

TARROW_API void plugin_stop(game* g)
{
    glob* record = glob_get(g);
    if (record != nullptr) {
        stop(record);
    }
}

TARROW_API void plugin_deinit(game* g)
{
    glob* record = glob_get(g);
    if (record == nullptr) {
        return;
    }
    stop(record);
    plugin_destroy(record->plugin);
    glob_destroy(g);
}
}
