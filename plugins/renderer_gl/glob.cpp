/* The renderer plugin's per-game record: created at plugin_init, filed in
 * the game under the hash of the plugin name, removed at plugin_deinit. */
#include "glob.h"

namespace {

void setup(glob* record, game* g) { record->game = g; }

}

uint32_t global_hash = 0;
per_game<glob> g_records = {RENDERER_GL_NAME, &global_hash, key_lifetime::kept, setup, nullptr};
