/* The service and listener registration loops; the event loops are
 * templates in the header, as they store into handles of the plugin's own
 * record type. */
#include "plugin_rows.h"

int32_t row_argument_count(const row_argument_types& types)
{
    int32_t count = 0;
    while (count < static_cast<int32_t>(k_row_argument_limit) && types[count] != nullptr) {
        ++count;
    }
    return count;
}

service* service_row_register(plugin* p, const service_row& row)
{
    return service_create_with_signature(p, row.name, row.exec, row.return_type, row_argument_count(row.argument_types),
                                         row.argument_types);
}

bool service_rows_register(plugin* p, std::span<const service_row> rows)
{
    for (const service_row& row : rows) {
        /* Refused with the name free: the type information or the record
         * could not be allocated. */
        if (service_row_register(p, row) == nullptr && service_get(p->game, row.name) == nullptr) {
            plugin_report_no_memory(p->name, "register_services");
            return false;
        }
    }
    return true;
}

bool listener_rows_register(plugin* p, std::span<const listener_row> rows)
{
    for (const listener_row& row : rows) {
        if (event_register_listener(p->game, row.event_name, row.listener) == 0 &&
            event_get(p->game, row.event_name) != nullptr) {
            plugin_report_no_memory(p->name, "register_event_listeners");
            return false;
        }
    }
    return true;
}

bool service_owner_started(const service* svc, bool started, const char* plugin_name)
{
    if (!started) {
        LLOG(LLOG_WARNING, svc->owner->game, plugin_name, "Service \"", svc->name, "\" was called while ", plugin_name,
             " is not started (before its plugin_start or after its plugin_stop); the call does nothing");
    }
    return started;
}
