/* A test module lacking the export plugin_stop: the framework must refuse it
 * before calling any of its entry points. */
#include <stddef.h> /* NULL */

#include "quenby/quenby.h"

TARROW_API plugin* plugin_init(game* g)
{
    LLOG(LLOG_PROGRESS, g, "no_stop", "init");
    return plugin_create(g, "no_stop", "test", "Tarrow", "Lacks plugin_stop", NULL);
}

TARROW_API int plugin_start(game* g)
{
    LLOG(LLOG_PROGRESS, g, "no_stop", "start");
    return 1;
}

TARROW_API void plugin_deinit(game* g) { llog(LLOG_PROGRESS, g, "no_stop", 1, "deinit"); }

__attribute__((destructor)) static void on_unload(void) { llog(LLOG_PROGRESS, NULL, "no_stop", 1, "unload"); }
