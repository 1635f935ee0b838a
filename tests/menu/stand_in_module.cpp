/* The stand-in renderer as a plugin module "renderer_gl" on the plugin
 * scaffold, loaded through the real loader; "stand_in.recording" hands tests
 * its recording. STAND_IN_SKIPPED names one service it leaves out. */
#include <stdint.h>

#include "plugin_scaffold.h"
#include "quenby/plugin_module.h"
#include "stand_in_renderer.h"

#ifndef STAND_IN_SKIPPED
#define STAND_IN_SKIPPED nullptr
#endif

namespace {

using tarrow_test::stand_in_recorder;
using tarrow_test::stand_in_register;

struct stand_in_glob {
    struct plugin* plugin;
};

uint32_t g_key = 0;
per_game<stand_in_glob> g_records = {"renderer_gl", &g_key, key_lifetime::kept, nullptr, nullptr};

const plugin_identity k_identity = {"graphics", "The Tarrow developers", "Recording stand-in renderer",
                                    "https://tarrow.invalid/", 0, 0, 1};

void recording_service(service*, void* result, void**)
{
    result_store(result, reinterpret_cast<uintptr_t>(&stand_in_recorder()));
}

const service_row k_services[] = {
    {"stand_in.recording", "uintptr_t", {}, recording_service},
};

/* Each game that loads the module starts a fresh recording. */
void register_services(plugin* p)
{
    stand_in_recorder().clear();
    stand_in_register(p, STAND_IN_SKIPPED);
    service_rows_register(p, k_services);
}

}

extern "C" {

TARROW_API plugin* plugin_init(game* g)
{
    return scaffold_plugin_init(g_records, g, k_identity, {register_services, nullptr});
}

TARROW_API int plugin_start(game*) { return 1; }

TARROW_API void plugin_stop(game*) {}

TARROW_API void plugin_deinit(game* g) { scaffold_plugin_deinit(g_records, g); }
}
