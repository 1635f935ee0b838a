/* A plugin's interface as rows: one row per service, event or listener,
 * registered in row order. A row whose name another plugin of the game holds
 * is skipped without a message; one missing for lack of memory fails the
 * registration, so that a plugin is made whole or not at all. */
#ifndef PLUGIN_COMMON_PLUGIN_ROWS_H
#define PLUGIN_COMMON_PLUGIN_ROWS_H

#include <stddef.h>
#include <stdint.h>

#include <span>
#include <type_traits>

#include "plugin_record.h" /* plugin_report_no_memory */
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

/* One listener on an event of the plugin's game, found by the event's name. */
struct listener_row {
    const char* event_name;
    event_listener_func listener;
};

/* Registers one service; the record, or null when refused. */
service* service_row_register(plugin* p, const service_row& row);
/* Registers the services in row order; true when each one is p's or another
 * plugin's. False, reported as register_services of the plugin, at the first
 * that is missing (out of memory); those registered stay with p. */
bool service_rows_register(plugin* p, std::span<const service_row> rows);

/* Whether a service of the plugin may act: started, as its plugin says. When
 * not, logs one warning naming the service and the plugin (called before the
 * plugin started or after it stopped: the call does nothing). */
bool service_owner_started(const service* svc, bool started, const char* plugin_name);

/* Registers the listeners on the events of p's game in row order. An event
 * the game lacks is skipped: nothing fires it. False, reported as
 * register_event_listeners of the plugin, when an event could not take its
 * listener (out of memory); those registered stay until the module leaves
 * the game. */
bool listener_rows_register(plugin* p, std::span<const listener_row> rows);

/* Creates the events in row order, storing each into its handles (the
 * record's only when record is not null); an event another plugin holds
 * leaves them null. False, reported as register_events of the plugin, at
 * the first event missing for lack of memory: the module-wide handles are
 * then put back as they were, since p's events go with p. */
template <typename Record, size_t N>
bool event_rows_register(plugin* p, const event_row<Record> (&rows)[N], std::type_identity_t<Record>* record = nullptr)
{
    event* before[N];
    for (size_t i = 0; i < N; ++i) {
        before[i] = rows[i].handle != nullptr ? *rows[i].handle : nullptr;
    }
    for (size_t i = 0; i < N; ++i) {
        const event_row<Record>& row = rows[i];
        event* created = event_create_with_signature(p, row.name, row_argument_count(row.argument_types),
                                                     row.argument_types);
        if (created == nullptr && event_get(p->game, row.name) == nullptr) {
            for (size_t k = 0; k < i; ++k) {
                if (rows[k].handle != nullptr) {
                    *rows[k].handle = before[k];
                }
            }
            plugin_report_no_memory(p->name, "register_events");
            return false;
        }
        if (row.handle != nullptr) {
            *row.handle = created;
        }
        if (row.record_handle != nullptr && record != nullptr) {
            record->*row.record_handle = created;
        }
    }
    return true;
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
