/* A test module standing in for the input plugin's key actions: F5, F6,
 * F7 and F8 (keys the input plugin leaves alone) fire "input.down",
 * "input.action", "input.cancel" and "input.up", so the menu's keyboard
 * navigation is driven end to end through the real window whether or not
 * the input plugin fires its own actions. */
#include "../framework/plugins/plain_plugin.h" /* g_self, PLAIN_PLUGIN_STOP_AND_DEINIT */

/* GLFW's key codes of F5 to F8, as "renderer_gl.key_press" carries them. */
static const uint32_t k_first_key = 294;
static const char* const k_actions[] = {"input.down", "input.action", "input.cancel", "input.up"};

static void on_key_press(event* e, void** argv)
{
    if (argv == NULL || argv[0] == NULL) {
        return;
    }
    const uint32_t key = *(const uint32_t*)argv[0];
    if (key < k_first_key || key >= k_first_key + 4) {
        return;
    }
    event* action = event_get(e->owner->game, k_actions[key - k_first_key]);
    if (action != NULL) {
        event_fire(action, NULL);
    }
}

TARROW_API plugin* plugin_init(game* g)
{
    g_self = plugin_create(g, "key_actions", "test", "Tarrow", "F5 to F8 as input actions", NULL);
    return g_self;
}

TARROW_API int plugin_start(game* g) { return event_register_listener(g, "renderer_gl.key_press", on_key_press); }

PLAIN_PLUGIN_STOP_AND_DEINIT
