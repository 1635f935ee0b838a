/* The input plugin's per-game record: created at plugin_init, filed in the
 * game under the hash of the plugin name, removed at plugin_deinit. */
#include "glob.h"

/* The key is reset only when the last record goes, so the records of other
 * games stay reachable. */
uint32_t global_hash = 0;
per_game<glob> g_records = {INPUT_NAME, &global_hash, key_lifetime::reset_with_last_record, nullptr, nullptr};

event* glob_action_event(const glob* record, input_action a)
{
    event* const glob::*const handles[ACTION_COUNT] = {&glob::evt_up,    &glob::evt_down,   &glob::evt_left,
                                                       &glob::evt_right, &glob::evt_action, &glob::evt_cancel};
    return record != nullptr && a < ACTION_COUNT ? record->*handles[a] : nullptr;
}
