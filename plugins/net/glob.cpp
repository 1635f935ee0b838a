/* The net plugin's per-game record: created at plugin_init, filed in the
 * game under the hash of the plugin name, removed at plugin_deinit. */
#include "glob.h"

uint32_t global_hash = 0;
per_game<glob> g_records = {NET_NAME, &global_hash, key_lifetime::reset_with_last_record, nullptr, nullptr};
