/* Entry points of menu_module, the menu plugin: menus of buttons loaded
 * from YAML, drawn through the renderer's services, clicked through the
 * input plugin's "input.mouse_clicked". */
#include "button.h"
#include "element.h"
#include "events.h"
#include "glob.h"
#include "menu.h"
#include "plugin_scaffold.h"
#include "quenby/plugin_module.h"
#include "services.h"

namespace {

using step = plugin_step<glob>;

/* The renderer services the menu draws with; a missing one is named in one
 * line, so the plugin's author sees which and why the start fails. */
int require_services(glob* record)
{
    if (get_required_services(record->plugin) != 0) {
        return 1;
    }
    LLOG(LLOG_ERROR, record->game, MENU_NAME, "Cannot start: the required service \"", first_missing_service(record),
         "\" is missing (load a renderer that offers it, listed before the menu plugin)");
    return 0;
}

/* The start order; plugin_stop undoes it from the bottom: the menus (with
 * their buttons) go, then the text group and the buttons left. Only the
 * lookup of the renderer's services and, without memory, the click listener
 * can fail, before anything is set up. */
const step k_start_order[] = {
    step::may_fail("required services", require_services, nullptr),
    step::cannot_fail("optional services", [](glob* record) { get_optional_services(record->plugin); }, nullptr),
    step::may_fail("click listener", [](glob* record) { return register_event_listeners(record->plugin) ? 1 : 0; },
                   nullptr),
    step::cannot_fail("element ids", element_init, nullptr),
    step::cannot_fail("navigation", [](glob* record) { record->nav = nav_input{}; }, nullptr),
    step::cannot_fail("buttons", button_init, button_deinit),
    step::cannot_fail("menus", menu_init, menu_deinit),
};

const plugin_identity k_identity = {"gui", "The Tarrow developers", "Menu management plugin",
                                    "https://tarrow.invalid/", 0, 0, 1};

void stop(glob* record)
{
    if (record->started != 0) {
        steps_stop(k_start_order, record);
        record->started = 0;
    }
}

}

extern "C" {

QUENBY_PLUGIN_API_VERSION_EXPORT();

TARROW_API plugin* plugin_init(game* g)
{
    return scaffold_plugin_init(g_records, g, k_identity, {register_services, register_events});
}

TARROW_API int plugin_start(game* g)
{
    glob* record = glob_get(g);
    if (record == nullptr || record->started != 0 || steps_start(k_start_order, record) == 0) {
        return 0;
    }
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
    if (record != nullptr) {
        stop(record);
    }
    scaffold_plugin_deinit(g_records, g);
}
}
