/* The stand-in renderer as a plugin module named "renderer_gl", loaded
 * through the real loader. Its service "stand_in.recording" hands tests the
 * module's recording. Built with STAND_IN_SKIPPED naming one service it
 * leaves out. */
#include <string.h>

#include "quenby/plugin_module.h"
#include "stand_in_renderer.h"
#include "tarrow/dynamic_call.h"

#ifndef STAND_IN_SKIPPED
#define STAND_IN_SKIPPED nullptr
#endif

namespace {

void recording_service(service*, void* result, void**)
{
    if (result != nullptr) {
        const uintptr_t address = reinterpret_cast<uintptr_t>(&stand_in_recorder());
        memcpy(result, &address, sizeof address);
    }
}

}

extern "C" {

TARROW_API plugin* plugin_init(game* g)
{
    plugin* p = plugin_create(g, "renderer_gl", "graphics", "The Tarrow developers", "Recording stand-in renderer",
                              "https://tarrow.invalid/");
    if (p == nullptr) {
        return nullptr;
    }
    stand_in_recorder().clear();
    stand_in_register(p, STAND_IN_SKIPPED);
    call_type_info* info = dynamic_call_create_type_info("uintptr_t", 0, nullptr);
    if (info != nullptr && service_create(p, "stand_in.recording", recording_service, info) == nullptr) {
        dynamic_call_destroy_type_info(info);
    }
    return p;
}

TARROW_API int plugin_start(game*) { return 1; }

TARROW_API void plugin_stop(game*) {}

TARROW_API void plugin_deinit(game* g) { plugin_destroy(plugin_get(g, "renderer_gl")); }
}
