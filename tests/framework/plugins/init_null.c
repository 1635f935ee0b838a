/* A test plugin whose init returns no plugin record, after it made one and a
 * service: the framework must fail the load and destroy what it left. */
#include <stddef.h> /* NULL */

#include "quenby/plugin_module.h"

static void nothing(service* svc, void* result, void** argv)
{
    (void)svc;
    (void)result;
    (void)argv;
}

TARROW_API plugin* plugin_init(game* g)
{
    LLOG(LLOG_PROGRESS, g, "init_null", "init");
    plugin* self = plugin_create(g, "init_null", "test", "Tarrow", "Returns no record", NULL);
    call_type_info* info = dynamic_call_create_type_info("void", 0, NULL);
    if (info != NULL && service_create(self, "init_null.nothing", nothing, info) == NULL) {
        dynamic_call_destroy_type_info(info);
    }
    return NULL;
}

TARROW_API int plugin_start(game* g)
{
    LLOG(LLOG_PROGRESS, g, "init_null", "start");
    return 1;
}

TARROW_API void plugin_stop(game* g) { llog(LLOG_PROGRESS, g, "init_null", 1, "stop"); }

TARROW_API void plugin_deinit(game* g) { llog(LLOG_PROGRESS, g, "init_null", 1, "deinit"); }

__attribute__((destructor)) static void on_unload(void) { llog(LLOG_PROGRESS, NULL, "init_null", 1, "unload"); }
