/* counter: an example plugin built outside the engine's tree. It offers the
 * services "counter.increment" (no arguments) and "counter.add" (an amount;
 * bind a menu button to either), fires the event "counter.changed" with the
 * new count, and shows the count as a caption drawn through the renderer's
 * services, which it looks up by name: plugins never link against each
 * other. Without a renderer (a dedicated server) it only logs the count; with
 * the net plugin it is the count every client shows: the server's net plugin
 * sends "counter.changed" on, and a client that joins is sent the count
 * it missed ("net.broadcast" to that client). Plain C99 against the
 * installed headers. */
#include <stdio.h> /* snprintf */

#include "caption.h"
#include "per_game.h"
#include "quenby/plugin_module.h"
#include "quenby/version.h"

#define COUNTER_NAME "counter"

/* The largest amount one "counter.add" takes: a remote caller's number is
 * outside input. */
#define COUNTER_MAX_ADD 1000

/* One record per game that loads the plugin, filed in the game's
 * plugin-globals map under the hash of the plugin name. */
typedef struct counter_state {
    plugin* self; /* first, as per_game.h has it */
    uint32_t count;
    event* changed;     /* "counter.changed", owned by the framework */
    service* broadcast; /* "net.broadcast" on a server, else null */
    counter_caption caption;
} counter_state;

static counter_state* state_of(game* g) { return (counter_state*)per_game_find(g, COUNTER_NAME); }

/* Tells everyone the count: the caption, one log line, the event. */
static void announce(counter_state* s)
{
    caption_show(&s->caption, s->count);
    char number[16];
    snprintf(number, sizeof number, "%u", (unsigned)s->count);
    LLOG(LLOG_PROGRESS, s->self->game, COUNTER_NAME, "Count is now ", number);
    void* event_argv[] = {&s->count};
    event_fire(s->changed, event_argv);
}

/* "counter.increment": no arguments, no result. */
static void increment(service* svc, void* result, void** argv)
{
    (void)result;
    (void)argv;
    counter_state* s = state_of(svc->owner->game);
    if (s == NULL) {
        return;
    }
    s->count += 1;
    announce(s);
}

/* "counter.add": argv[0] points to the amount, 1 to COUNTER_MAX_ADD; any
 * other amount is refused with a warning and changes nothing. */
static void add(service* svc, void* result, void** argv)
{
    (void)result;
    game* g = svc->owner->game;
    counter_state* s = state_of(g);
    if (s == NULL || argv == NULL || argv[0] == NULL) {
        return;
    }
    const int32_t amount = *(const int32_t*)argv[0];
    if (amount < 1 || amount > COUNTER_MAX_ADD) {
        char number[16];
        snprintf(number, sizeof number, "%d", (int)amount);
        LLOG(LLOG_WARNING, g, COUNTER_NAME, "Refused to add ", number, ": the amount goes from 1 to 1000");
        return;
    }
    s->count += (uint32_t)amount;
    announce(s);
}

/* "net.client_joined" on a server (argv[0] points to the client's id): the
 * newcomer has missed the count so far, so it is sent to that client alone. */
static void on_client_joined(event* evt, void** argv)
{
    counter_state* s = state_of(evt->owner->game);
    if (s == NULL || s->broadcast == NULL || argv == NULL || argv[0] == NULL) {
        return;
    }
    char name[] = "counter.changed";
    int32_t sent = 0;
    void* broadcast_argv[] = {name, argv[0], &s->count};
    s->broadcast->exec(s->broadcast, &sent, broadcast_argv);
}

TARROW_API plugin* plugin_init(game* g)
{
    counter_state* s = (counter_state*)per_game_create(g, COUNTER_NAME, "Counts button presses", sizeof *s);
    if (s == NULL) {
        return NULL;
    }
    /* Registered here, in plugin_init, so that every plugin can find them by
     * name in its own plugin_start. */
    const char* changed_arguments[] = {"uint32_t"};
    s->changed = event_create_with_signature(s->self, "counter.changed", 1, changed_arguments);
    const char* add_arguments[] = {"int32_t"};
    if (service_create_with_signature(s->self, "counter.increment", increment, "void", 0, NULL) == NULL ||
        service_create_with_signature(s->self, "counter.add", add, "void", 1, add_arguments) == NULL ||
        s->changed == NULL) {
        per_game_destroy(g, COUNTER_NAME);
        return NULL;
    }
    return s->self;
}

TARROW_API int plugin_start(game* g)
{
    counter_state* s = state_of(g);
    /* The renderer, when there is one, is listed before this plugin in the
     * settings, so it has started and its services work now. */
    if (caption_open(g, &s->caption)) {
        caption_show(&s->caption, s->count);
    } else {
        LLOG(LLOG_PROGRESS, g, COUNTER_NAME, "No renderer: the count is only logged");
    }
    /* Only a game that serves remote clients has these. */
    s->broadcast = service_get(g, "net.broadcast");
    if (s->broadcast != NULL && event_get(g, "net.client_joined") != NULL &&
        !event_register_listener(g, "net.client_joined", on_client_joined)) {
        LLOG(LLOG_WARNING, g, COUNTER_NAME, "Clients that join will not hear the count until it changes: no memory");
    }
    LLOG(LLOG_PROGRESS, g, COUNTER_NAME, "Started against Tarrow ", TARROW_VERSION_STRING);
    return 1;
}

TARROW_API void plugin_stop(game* g)
{
    counter_state* s = state_of(g);
    /* The renderer stops after this plugin (the reverse of the start order),
     * so its objects can still be given back. */
    if (s != NULL) {
        caption_close(&s->caption);
    }
}

TARROW_API void plugin_deinit(game* g) { per_game_destroy(g, COUNTER_NAME); }
