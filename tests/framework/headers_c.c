/* Compiles the framework's public headers as C and pins the layouts of the
 * records plugins read directly. */
#include <stddef.h>

#include "quenby/plugin_module.h"
#include "quenby/quenby.h"

_Static_assert(offsetof(game, plugin_globals) == 0, "game layout");
_Static_assert(offsetof(plugin, game) == 0, "plugin layout");
_Static_assert(offsetof(service, owner) == 0 && offsetof(service, exec) == 8 && offsetof(service, type_info) == 16,
               "service layout");
_Static_assert(offsetof(event, owner) == 0 && offsetof(event, listeners) == 8, "event layout");
_Static_assert(offsetof(event_listener, listener) == 0, "listener entry layout");
_Static_assert(PLUGIN_LANGUAGE_UNKNOWN == 0 && PLUGIN_LANGUAGE_NATIVE == 1, "plugin languages");
_Static_assert(GAME_MODE_CLIENT == 1 && GAME_MODE_HOST == 2, "game modes");
_Static_assert(TARROW_COUNT_PIECES("a") == 1 && TARROW_COUNT_PIECES("a", "b", "c") == 3, "piece count");
_Static_assert(TARROW_COUNT_PIECES("1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15", "16",
                                   "17", "18", "19", "20", "21", "22", "23", "24") == 24,
               "LLOG takes up to 24 pieces");
_Static_assert(LLOG_PROGRESS == 0 && LLOG_WARNING == 1 && LLOG_ERROR == 2 && LLOG_FATAL == 3, "log levels");

/* Called from the C++ tests so this translation unit is really linked. */
int headers_c_game_name_offset(void);
int headers_c_game_name_offset(void) { return (int)offsetof(game, name); }
