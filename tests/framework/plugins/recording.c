/* A recording test plugin: logs each entry point with its plugin name (the
 * module's name, set at build time as PLUGIN_NAME), counts the frames of its
 * game, and logs "unload" when the module is really unloaded. */
#include <stdio.h> /* snprintf */
#include <stdlib.h>
#include <string.h>

#include "quenby/plugin_module.h"
#include "tarrow/hash.h"

#ifndef PLUGIN_NAME
#error "PLUGIN_NAME names the plugin"
#endif

typedef struct glob {
    plugin* self;
    uint32_t frames;
} glob;

static uint32_t key(void) { return hash_jenkins_oaat(PLUGIN_NAME, (int32_t)strlen(PLUGIN_NAME)); }

static glob* glob_of(game* g) { return (glob*)map_find(&g->plugin_globals, key()); }

static void on_render(event* evt, void** argv)
{
    (void)argv;
    glob* gl = glob_of(evt->owner->game);
    if (gl != NULL) {
        ++gl->frames;
    }
}

static void frames_service(service* svc, void* result, void** argv)
{
    (void)argv;
    glob* gl = glob_of(svc->owner->game);
    if (result != NULL && gl != NULL) {
        *(uint32_t*)result = gl->frames;
    }
}

TARROW_API plugin* plugin_init(game* g)
{
    LLOG(LLOG_PROGRESS, g, PLUGIN_NAME, "init");
    glob* gl = (glob*)calloc(1, sizeof(glob));
    if (gl == NULL || !map_insert(&g->plugin_globals, key(), gl)) {
        llog_critical_use_no_memory("malloc() failed in [" PLUGIN_NAME "] plugin_init() - not enough memory");
        free(gl);
        return NULL;
    }
    /* A failed init is not deinitialised: what it filed goes here. */
    gl->self = plugin_create(g, PLUGIN_NAME, "test", "Tarrow", "Records its entry points", NULL);
    if (gl->self == NULL) {
        map_erase(&g->plugin_globals, key());
        free(gl);
        return NULL;
    }
    service_create_with_signature(gl->self, PLUGIN_NAME ".frames", frames_service, "uint32_t", 0, NULL);
    return gl->self;
}

TARROW_API int plugin_start(game* g)
{
    LLOG(LLOG_PROGRESS, g, PLUGIN_NAME, "start");
    event_register_listener(g, "render", on_render);
    return 1;
}

TARROW_API void plugin_stop(game* g)
{
    glob* gl = glob_of(g);
    char frames[16];
    snprintf(frames, sizeof frames, "%u", gl != NULL ? gl->frames : 0u);
    LLOG(LLOG_PROGRESS, g, PLUGIN_NAME, "stop after ", frames, " frames");
}

TARROW_API void plugin_deinit(game* g)
{
    LLOG(LLOG_PROGRESS, g, PLUGIN_NAME, "deinit");
    glob* gl = (glob*)map_erase(&g->plugin_globals, key());
    if (gl != NULL) {
        plugin_destroy(gl->self);
        free(gl);
    }
}

__attribute__((destructor)) static void on_unload(void) { llog(LLOG_PROGRESS, NULL, PLUGIN_NAME, 1, "unload"); }
