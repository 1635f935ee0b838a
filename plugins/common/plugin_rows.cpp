/* The service registration loop; the event loops are templates in the
 * header, as they store into handles of the plugin's own record type. */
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

void service_rows_register(plugin* p, std::span<const service_row> rows)
{
    for (const service_row& row : rows) {
        service_row_register(p, row);
    }
}
