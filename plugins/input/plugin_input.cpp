/* Entry points of input_module, the input mapper: it listens to the
 * renderer's window input and fires the mouse events ("input.mouse_clicked"
 * on every release) and the game actions of bound keys and gamepads. */
#include "bindings.h"
#include "events.h"
#include "glob.h"
#include "plugin_scaffold.h"
#include "quenby/plugin_module.h"
#include "services.h"

namespace {

using step = plugin_step<glob>;

/* A warning about the game's "input" settings, logged for the game. */
void warn_setting(void* record, const char* message)
{
    LLOG(LLOG_WARNING, static_cast<glob*>(record)->plugin->game, INPUT_NAME, message);
}

/* The game's bindings from its "input" settings (defaults without them);
 * refused values are logged. Held keys and pads start afresh. */
void read_bindings(glob* record)
{
    record->bindings = bindings_from_settings(game_get_setting_node(record->plugin->game, "input"), warn_setting,
                                              record);
    record->keys = {};
    for (pad_tracker& pad : record->pads) {
        pad = {};
    }
}

/* Only the listeners can fail, for lack of memory; nothing else is undone:
 * the listeners stay registered after a stop (and after a refused start,
 * until the module leaves the game), but the frame's poll stops with it. */
const step k_start_order[] = {
    step::cannot_fail("required services", [](glob* record) { get_required_services(record->plugin); }, nullptr),
    step::cannot_fail("optional services", [](glob* record) { get_optional_services(record->plugin); }, nullptr),
    step::cannot_fail("bindings", read_bindings, nullptr),
    step::may_fail("listeners", [](glob* record) { return register_event_listeners(record->plugin) ? 1 : 0; }, nullptr),
    step::cannot_fail("frame", [](glob* record) { record->started = true; }, [](glob* record) { record->started = false; }),
};

const plugin_identity k_identity = {"input", "The Tarrow developers", "Input mapper for tarrow",
                                    "https://tarrow.invalid/", 0, 0, 1};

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
    if (record == nullptr || record->plugin == nullptr) {
        return 0;
    }
    return steps_start(k_start_order, record);
}

TARROW_API void plugin_stop(game* g)
{
    glob* record = glob_get(g);
    if (record != nullptr) {
        steps_stop(k_start_order, record);
    }
}

TARROW_API void plugin_deinit(game* g)
{
    if (glob_get(g) != nullptr) {
        forget_events(g); /* before their records go with the plugin */
    }
    scaffold_plugin_deinit(g_records, g);
}
}
