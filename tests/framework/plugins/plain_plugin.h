/* What the simple test plugins share: one plugin record per module, kept in
 * g_self, and entry points that do no more than their names say. */
#ifndef TARROW_TESTS_PLAIN_PLUGIN_H
#define TARROW_TESTS_PLAIN_PLUGIN_H

#include <stddef.h> /* NULL */

#include "quenby/plugin_module.h"

static plugin* g_self = NULL;

/* A plugin_start that succeeds without doing anything. */
#define PLAIN_PLUGIN_START                                                                                             \
    TARROW_API int plugin_start(game* g)                                                                               \
    {                                                                                                                  \
        (void)g;                                                                                                       \
        return 1;                                                                                                      \
    }

/* A plugin_stop that does nothing and a plugin_deinit that destroys g_self. */
#define PLAIN_PLUGIN_STOP_AND_DEINIT                                                                                   \
    TARROW_API void plugin_stop(game* g) { (void)g; }                                                                  \
    TARROW_API void plugin_deinit(game* g)                                                                             \
    {                                                                                                                  \
        (void)g;                                                                                                       \
        plugin_destroy(g_self);                                                                                        \
        g_self = NULL;                                                                                                 \
    }

#endif
