/* A test plugin that ends its game through the service "game.quit" after a
 * number of frames (3 unless "quitter.set_frames" says otherwise). */
#include <stdio.h> /* snprintf */
#include <stdlib.h>
#include <string.h>

#include "quenby/plugin_module.h"
#include "tarrow/hash.h"

/* Counts the "render" events of a game and calls its "game.quit" service once the count meets a
   limit. plugin_init files a zeroed glob in the game's own map, and the listener and set_frames
   look it up there through glob_of, so each game keeps its own count and limit. plugin_deinit
   takes the glob out of the map, then destroys the plugin record before freeing the glob that
   points to it. */
typedef struct glob {
    plugin* self;
    uint32_t frames;
    uint32_t quit_after;
} glob;

static uint32_t key(void) { return hash_jenkins_oaat("quitter", 7); }

static glob* glob_of(game* g) { return (glob*)map_find(&g->plugin_globals, key()); }

static void on_render(event* evt, void** argv)
{
    (void)argv;
    game* g = evt->owner->game;
    glob* gl = glob_of(g);
    /* The test is for equality: with a limit of 3, counts 1 and 2 return here and 3 goes on to
       quit, while count 4 would return again. */
    if (gl == NULL || ++gl->frames != gl->quit_after) {
        return;
    }
    char frames[16];
    snprintf(frames, sizeof frames, "%u", gl->frames);
    LLOG(LLOG_PROGRESS, g, "quitter", "quit after ", frames, " frames");
    service* quit = service_get(g, "game.quit");
    if (quit != NULL) {
        quit->exec(quit, NULL, NULL);
    }
}

static void set_frames(service* svc, void* result, void** argv)
{
    (void)result;
    glob* gl = glob_of(svc->owner->game);
    if (gl != NULL) {
        gl->quit_after = *(const uint32_t*)argv[0];
    }
}

TARROW_API plugin* plugin_init(game* g)
{
    glob* gl = (glob*)calloc(1, sizeof(glob));
    if (gl == NULL || !map_insert(&g->plugin_globals, key(), gl)) {
        free(gl);
        return NULL;
    }
    gl->quit_after = 3;
    gl->self = plugin_create(g, "quitter", "test", "Tarrow", "Ends its game after some frames", NULL);
    const char* types[] = {"uint32_t"};
    call_type_info* info = dynamic_call_create_type_info("void", 1, types);
    /* A refused service leaves the type information with its caller. */
    if (info != NULL && service_create(gl->self, "quitter.set_frames", set_frames, info) == NULL) {
        dynamic_call_destroy_type_info(info);
    }
    return gl->self;
}

TARROW_API int plugin_start(game* g) { return event_register_listener(g, "render", on_render); }

TARROW_API void plugin_stop(game* g) { llog(LLOG_PROGRESS, g, "quitter", 1, "stop"); }

TARROW_API void plugin_deinit(game* g)
{
    glob* gl = (glob*)map_erase(&g->plugin_globals, key());
    if (gl != NULL) {
        plugin_destroy(gl->self);
        free(gl);
    }
}
