/* The plugin_init and plugin_deinit that every plugin shares: a plugin gives
 * its records, identity and registration, and includes this one header for
 * the rest of the scaffold (rows, arguments, records, step tables). */
#ifndef PLUGIN_COMMON_PLUGIN_SCAFFOLD_H
#define PLUGIN_COMMON_PLUGIN_SCAFFOLD_H

#include <stddef.h>
#include <stdint.h>

#include "plugin_arguments.h"
#include "plugin_record.h"
#include "plugin_rows.h"
#include "plugin_steps.h"
#include "quenby/quenby.h"

/* What plugin_create and plugin_set_version are told; the name is the
 * per-game record's plugin name. */
struct plugin_identity {
    const char* category;
    const char* author;
    const char* description;
    const char* web_address;
    uint32_t major, minor, patch;
};

/* A registration hook: one that cannot fail, or one that answers false when
 * the plugin could not register all it offers. Null: nothing to register. */
class registration_hook {
public:
    constexpr registration_hook(std::nullptr_t = nullptr) {}
    constexpr registration_hook(void (*hook)(plugin*)) : m_cannot_fail(hook) {}
    constexpr registration_hook(bool (*hook)(plugin*)) : m_may_fail(hook) {}

    bool operator()(plugin* p) const
    {
        if (m_may_fail != nullptr) {
            return m_may_fail(p);
        }
        if (m_cannot_fail != nullptr) {
            m_cannot_fail(p);
        }
        return true;
    }

private:
    void (*m_cannot_fail)(plugin*) = nullptr;
    bool (*m_may_fail)(plugin*) = nullptr;
};

/* The plugin's registration hooks, run in this order. */
struct plugin_registration {
    registration_hook services;
    registration_hook events;
};

/* plugin_init: g's per-game record, the plugin record with the identity
 * (native language, the version), kept in the per-game record's plugin
 * field, then the services and events. Null when the per-game record or the
 * plugin record cannot be made or a hook fails; the records are then gone
 * again (the plugin record with what it registered). */
template <typename Record>
plugin* scaffold_plugin_init(per_game<Record>& records, game* g, const plugin_identity& identity,
                             plugin_registration registration)
{
    Record* record = per_game_create(records, g);
    if (record == nullptr) {
        return nullptr;
    }
    plugin* p = plugin_create(g, records.plugin_name, identity.category, identity.author, identity.description,
                              identity.web_address);
    if (p == nullptr) {
        per_game_destroy(records, g);
        return nullptr;
    }
    record->plugin = p;
    plugin_set_programming_language(p, PLUGIN_LANGUAGE_NATIVE);
    plugin_set_version(p, identity.major, identity.minor, identity.patch);
    if (!registration.services(p) || !registration.events(p)) {
        plugin_destroy(p);
        per_game_destroy(records, g);
        return nullptr;
    }
    return p;
}

/* plugin_deinit: the plugin record destroyed (its services and events go
 * with it), then the per-game record; nothing when g has no record. */
template <typename Record> void scaffold_plugin_deinit(per_game<Record>& records, game* g)
{
    Record* record = per_game_find(records, g);
    if (record == nullptr) {
        return;
    }
    plugin_destroy(record->plugin);
    per_game_destroy(records, g);
}

#endif
