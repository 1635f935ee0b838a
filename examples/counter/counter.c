/* counter: an example plugin built outside the engine's tree. It offers the
 * service "counter.increment" (bind a menu button to it), fires the event
 * "counter.changed" with the new count, and shows the count as a caption
 * drawn through the renderer's services, which it looks up by name: plugins
 * never link against each other. Plain C99 against the installed headers. */
#include <stdio.h> /* snprintf */
#include <stdlib.h>
#include <string.h>
#include <wchar.h> /* swprintf */

#include "quenby/plugin_module.h"
#include "quenby/version.h"
#include "tarrow/hash.h"

#define COUNTER_NAME "counter"

/* Where the caption goes, in window space (x and y from -1 to +1): above
 * the picture the renderer shows from its start. */
#define CAPTION_X 0.0f
#define CAPTION_Y 0.75f
#define CAPTION_SIZE 24u

/* One record per game that loads the plugin, filed in the game's
 * plugin-globals map under the hash of the plugin name. */
typedef struct counter_state {
    plugin* self;
    uint32_t count;
    event* changed;         /* "counter.changed", owned by the framework */
    service* text_create;   /* the renderer's services, resolved in plugin_start */
    service* text_destroy;
    service* group_destroy;
    uint32_t text_group;    /* renderer ids; 0 for none */
    uint32_t caption;
} counter_state;

static uint32_t g_key = 0;

static counter_state* state_of(game* g) { return (counter_state*)map_find(&g->plugin_globals, g_key); }

/* Replaces the caption with "Count is <count>". The renderer has no call
 * that changes a text's string, so the old text goes and a new one comes. */
static void show_count(counter_state* s)
{
    if (s->text_create == NULL || s->text_destroy == NULL || s->text_group == 0) {
        return;
    }
    if (s->caption != 0) {
        void* argv[] = {&s->text_group, &s->caption};
        s->text_destroy->exec(s->text_destroy, NULL, argv);
        s->caption = 0;
    }
    wchar_t caption[32];
    swprintf(caption, sizeof caption / sizeof caption[0], L"Count is %u", (unsigned)s->count);
    char centred = 1;
    float x = CAPTION_X;
    float y = CAPTION_Y;
    /* A string argument's entry is the string itself; every other entry points to the value. */
    void* argv[] = {&s->text_group, &centred, &x, &y, caption};
    s->text_create->exec(s->text_create, &s->caption, argv);
}

/* "counter.increment": no arguments, no result. */
static void increment(service* svc, void* result, void** argv)
{
    (void)result;
    (void)argv;
    game* g = svc->owner->game;
    counter_state* s = state_of(g);
    if (s == NULL) {
        return;
    }
    s->count += 1;
    show_count(s);
    char number[16];
    snprintf(number, sizeof number, "%u", (unsigned)s->count);
    LLOG(LLOG_PROGRESS, g, COUNTER_NAME, "Count is now ", number);
    void* event_argv[] = {&s->count};
    event_fire(s->changed, event_argv);
}

TARROW_API plugin* plugin_init(game* g)
{
    g_key = hash_jenkins_oaat(COUNTER_NAME, (int32_t)strlen(COUNTER_NAME));
    counter_state* s = (counter_state*)calloc(1, sizeof *s);
    if (s == NULL) {
        llog_critical_use_no_memory("malloc() failed in [counter] plugin_init() - not enough memory");
        return NULL;
    }
    if (!map_insert(&g->plugin_globals, g_key, s)) {
        free(s);
        return NULL;
    }
    s->self = plugin_create(g, COUNTER_NAME, "example", "A Tarrow plugin author", "Counts button presses", NULL);
    if (s->self == NULL) {
        map_erase(&g->plugin_globals, g_key);
        free(s);
        return NULL;
    }
    plugin_set_programming_language(s->self, PLUGIN_LANGUAGE_NATIVE);
    plugin_set_version(s->self, 1, 0, 0);
    /* Registered here, in plugin_init, so that every plugin can find them by
     * name in its own plugin_start. */
    const char* changed_arguments[] = {"uint32_t"};
    s->changed = event_create_with_signature(s->self, "counter.changed", 1, changed_arguments);
    if (service_create_with_signature(s->self, "counter.increment", increment, "void", 0, NULL) == NULL ||
        s->changed == NULL) {
        plugin_destroy(s->self);
        map_erase(&g->plugin_globals, g_key);
        free(s);
        return NULL;
    }
    return s->self;
}

TARROW_API int plugin_start(game* g)
{
    counter_state* s = state_of(g);
    /* The renderer is listed before this plugin in the settings, so it has
     * started and its services work now. */
    service* group_create = service_get(g, "renderer_gl.text_group_create");
    service* load_characters = service_get(g, "renderer_gl.text_group_load_character_set");
    s->text_create = service_get(g, "renderer_gl.text_create");
    s->text_destroy = service_get(g, "renderer_gl.text_destroy");
    s->group_destroy = service_get(g, "renderer_gl.text_group_destroy");
    if (group_create == NULL || load_characters == NULL || s->text_create == NULL || s->text_destroy == NULL ||
        s->group_destroy == NULL) {
        LLOG(LLOG_ERROR, g, COUNTER_NAME, "The renderer's text services are missing: list render_module first");
        return 0;
    }
    /* Found in the game's folder or the engine's installed assets. */
    char font[] = "ttf/DejaVuSans.ttf";
    uint32_t size = CAPTION_SIZE;
    void* group_argv[] = {font, &size};
    group_create->exec(group_create, &s->text_group, group_argv);
    void* load_argv[] = {&s->text_group, NULL}; /* null: the renderer's default characters */
    load_characters->exec(load_characters, NULL, load_argv);
    show_count(s);
    LLOG(LLOG_PROGRESS, g, COUNTER_NAME, "Started against Tarrow ", TARROW_VERSION_STRING);
    return 1;
}

TARROW_API void plugin_stop(game* g)
{
    counter_state* s = state_of(g);
    /* The renderer stops after this plugin (the reverse of the start order),
     * so its objects can still be given back. */
    if (s == NULL) {
        return;
    }
    if (s->caption != 0) {
        void* argv[] = {&s->text_group, &s->caption};
        s->text_destroy->exec(s->text_destroy, NULL, argv);
        s->caption = 0;
    }
    if (s->text_group != 0) {
        void* argv[] = {&s->text_group};
        s->group_destroy->exec(s->group_destroy, NULL, argv);
        s->text_group = 0;
    }
}

TARROW_API void plugin_deinit(game* g)
{
    counter_state* s = state_of(g);
    if (s == NULL) {
        return;
    }
    plugin_destroy(s->self);
    map_erase(&g->plugin_globals, g_key);
    free(s);
}
