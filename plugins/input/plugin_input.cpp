/* Entry points of input_module, the input mapper: it listens to the
 * renderer's window input and fires "input.mouse_clicked" on every mouse
 * button release. */
#include "events.h"
#include "glob.h"
#include "quenby/plugin_module.h"
#include "services.h"

extern "C" {

TARROW_API plugin* plugin_init(game* g)
{
    glob* record = glob_create(g);
    if (record == nullptr) {
        return nullptr;
    }
    plugin* p = plugin_create(g, "input", "input", "The Tarrow developers", "Input mapper for tarrow",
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
    const glob* record = glob_get(g);
    if (record == nullptr || record->plugin == nullptr) {
        return 0;
    }
    if (get_required_services(record->plugin) == 0) {
        return 0;
    }
    get_optional_services(record->plugin);
    register_event_listeners(record->plugin);
    return 1;
}

/* Nothing to stop: the listeners stay registered. */
TARROW_API void plugin_stop(game*) {}

TARROW_API void plugin_deinit(game* g)
{
    glob* record = glob_get(g);
    if (record == nullptr) {
        return;
    }
    forget_events(g);
    plugin_destroy(record->plugin);
    glob_destroy(g);
}
}
