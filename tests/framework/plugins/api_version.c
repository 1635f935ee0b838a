/* A plain plugin that says which plugin API it was built for: this engine's
 * version moved by API_MAJOR_OFFSET and API_MINOR_OFFSET (both 0: the SDK's
 * own macro). It logs "init" under its name (PLUGIN_NAME). */
#include "plain_plugin.h"

#if API_MAJOR_OFFSET == 0 && API_MINOR_OFFSET == 0
QUENBY_PLUGIN_API_VERSION_EXPORT();
#else
TARROW_API const uint32_t plugin_api_version[2] = {TARROW_PLUGIN_API_VERSION_MAJOR + (API_MAJOR_OFFSET),
                                                   TARROW_PLUGIN_API_VERSION_MINOR + (API_MINOR_OFFSET)};
#endif

TARROW_API plugin* plugin_init(game* g)
{
    LLOG(LLOG_PROGRESS, g, PLUGIN_NAME, "init");
    g_self = plugin_create(g, PLUGIN_NAME, "test", "Tarrow", "Names its plugin API version", NULL);
    return g_self;
}

PLAIN_PLUGIN_START
PLAIN_PLUGIN_STOP_AND_DEINIT
