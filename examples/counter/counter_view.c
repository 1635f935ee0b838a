/* counter_view: the counter's other half, for a game that shows a count kept
 * elsewhere. It listens to "counter.changed" (on a client of a networked
 * game, the net plugin fires it for every count the server sends), shows
 * "Count is <n>" as a caption when the game has a renderer, and logs the
 * same line either way. Plain C99 against the installed headers. */
#include <stdio.h> /* snprintf */

#include "caption.h"
#include "per_game.h"
#include "quenby/plugin_module.h"

#define VIEW_NAME "counter_view"

/* One record per game that loads the plugin, filed in the game's
 * plugin-globals map under the hash of the plugin name. */
typedef struct view_state {
    plugin* self; /* first, as per_game.h has it */
    counter_caption caption;
} view_state;

static view_state* state_of(game* g) { return (view_state*)per_game_find(g, VIEW_NAME); }

/* argv[0] points to the new count; valid only during the call. */
static void on_changed(event* evt, void** argv)
{
    game* g = evt->owner->game;
    view_state* s = state_of(g);
    if (s == NULL || argv == NULL || argv[0] == NULL) {
        return;
    }
    const uint32_t count = *(const uint32_t*)argv[0];
    caption_show(&s->caption, count);
    char number[16];
    snprintf(number, sizeof number, "%u", (unsigned)count);
    LLOG(LLOG_PROGRESS, g, VIEW_NAME, "Count is ", number);
}

TARROW_API plugin* plugin_init(game* g)
{
    view_state* s = (view_state*)per_game_create(g, VIEW_NAME, "Shows the counter's count", sizeof *s);
    return s != NULL ? s->self : NULL;
}

/* Every plugin has been initialised before any starts, so the event exists
 * now, whoever registered it: the counter in this game, or the net plugin
 * for a count kept on a server. */
TARROW_API int plugin_start(game* g)
{
    view_state* s = state_of(g);
    if (!event_register_listener(g, "counter.changed", on_changed)) {
        LLOG(LLOG_ERROR, g, VIEW_NAME,
             "There is no event \"counter.changed\": list the counter plugin, or the net plugin of a client");
        return 0;
    }
    /* No caption until the first count arrives: a client does not know it yet. */
    if (!caption_open(g, &s->caption)) {
        LLOG(LLOG_PROGRESS, g, VIEW_NAME, "No renderer: the count is only logged");
    }
    return 1;
}

TARROW_API void plugin_stop(game* g)
{
    view_state* s = state_of(g);
    if (s != NULL) {
        caption_close(&s->caption);
    }
}

TARROW_API void plugin_deinit(game* g) { per_game_destroy(g, VIEW_NAME); }
