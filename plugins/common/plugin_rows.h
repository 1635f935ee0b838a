/* A plugin's interface as rows: one row per service or event, with its
 * signature as type names, registered in row order. A row that cannot be
 * registered is skipped without a message; the others still are. */
#ifndef PLUGIN_COMMON_PLUGIN_ROWS_H
#define PLUGIN_COMMON_PLUGIN_ROWS_H

#include <stddef.h>
#include <stdint.h>

#include <ranges>
#include <span>

#include "quenby/quenby.h"

/* The most arguments a row can declare. */
inline constexpr size_t k_row_argument_limit = 6;

/* A row's argument types: the leading non-null entries, the rest null. */
using row_argument_types = const char* [k_row_argument_limit];

struct service_row {
    const char* name;
    const char* return_type;
    row_argument_types argument_types;
    service_func exec;
};

/* The record type of rows that keep no handle in a per-game record. */
struct no_record {};

/* An event row. Its handles (either may be null) receive the created event,
 * or null when it was refused. */
template <typename Record = no_record> struct event_row {
    using record_type = Record;
    const char* name;
    row_argument_types argument_types;       /* events return "void" */
    event** handle;                          /* module-wide handle */
    event* Record::*record_handle = nullptr; /* the per-game record's handle */
};

/* How many argument types a row declares. */
int32_t row_argument_count(const row_argument_types& types);

/* Registers one service; the record, or null when refused. */
service* service_row_register(plugin* p, const service_row& row);
/* Registers the services in row order. */
void service_rows_register(plugin* p, std::span<const service_row> rows);

/* Creates the events in row order, storing each into its handles (the
 * record's only when record is not null). */
template <typename Rows>
void event_rows_register(plugin* p, const Rows& rows,
                         typename std::ranges::range_value_t<Rows>::record_type* record = nullptr)
{
    for (const auto& row : rows) {
        event* created = event_create_with_signature(p, row.name, row_argument_count(row.argument_types),
                                                     row.argument_types);
        if (row.handle != nullptr) {
            *row.handle = created;
        }
        if (row.record_handle != nullptr && record != nullptr) {
            record->*row.record_handle = created;
        }
    }
}

/* Points the module-wide handles at the events of that name in g (null g:
 * clears them). */
template <typename Rows> void event_rows_bind(const Rows& rows, game* g)
{
    for (const auto& row : rows) {
        if (row.handle != nullptr) {
            *row.handle = g != nullptr ? event_get(g, row.name) : nullptr;
        }
    }
}

/* For g, whose events are about to go: the module-wide handles naming them
 * are bound to the events of fallback instead (null, or g itself: cleared). */
template <typename Rows> void event_rows_forget(const Rows& rows, const game* g, game* fallback)
{
    for (const auto& row : rows) {
        if (row.handle != nullptr && *row.handle != nullptr && (*row.handle)->owner->game == g) {
            *row.handle = fallback != nullptr && fallback != g ? event_get(fallback, row.name) : nullptr;
        }
    }
}

#endif
