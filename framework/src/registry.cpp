/* The registry: the named services and events each game keeps, owned by
 * plugin records and looked up by the hash of their name, and the listeners
 * of events. Firing an event calls its listeners in registration order. */
#include <stdlib.h>
#include <string.h>

#include "internal.h"
#include "posix.h"
#include "tarrow/dynamic_call.h"
#include "tarrow/memory.h" /* memory_calloc */

namespace quenby {

namespace {

/* The first record of a hash chain whose name is name. */
template <typename S> S* find_in_chain(const map* names, const char* name)
{
    for (S* s = static_cast<S*>(map_find(names, name_key(name))); s != nullptr; s = s->next_same_hash) {
        if (strcmp(s->pub.name, name) == 0) {
            return s;
        }
    }
    return nullptr;
}

/* Files s under its name; false when growth fails. */
template <typename S> bool file_in_chain(map* names, S* s)
{
    const uint32_t key = name_key(s->pub.name);
    S* first = static_cast<S*>(map_find(names, key));
    if (first != nullptr) {
        s->next_same_hash = first->next_same_hash;
        first->next_same_hash = s;
        return true;
    }
    s->next_same_hash = nullptr;
    return map_insert(names, key, s) != 0;
}

template <typename S> void unfile_from_chain(map* names, S* s)
{
    const uint32_t key = name_key(s->pub.name);
    S* first = static_cast<S*>(map_find(names, key));
    if (first == s) {
        if (s->next_same_hash != nullptr) {
            map_set(names, key, s->next_same_hash);
        } else {
            map_erase(names, key);
        }
        return;
    }
    for (S* at = first; at != nullptr; at = at->next_same_hash) {
        if (at->next_same_hash == s) {
            at->next_same_hash = s->next_same_hash;
            return;
        }
    }
}

/* Whether the game already has the name (logged under the plugin's name). */
template <typename S> bool name_taken(const map* names, const char* name, const plugin_state* ps, const char* kind)
{
    if (find_in_chain<S>(names, name) == nullptr) {
        return false;
    }
    LLOG(LLOG_ERROR, ps->pub.game, ps->name, kind, name, "\" already exists in this game");
    return true;
}

/* A zeroed record holding a copy of name, filed under it in names and kept
 * in owned; null (logged) without memory. */
template <typename S> S* new_record(map* names, ordered_vector* owned, const char* name, const char* function)
{
    S* s = static_cast<S*>(memory_calloc(1, sizeof(S)));
    if (s == nullptr) {
        report_no_memory(function);
        return nullptr;
    }
    scope_guard release([s] {
        free(const_cast<char*>(s->pub.name));
        free(s);
    });
    s->pub.name = copy_text(name, function);
    if (s->pub.name == nullptr || !push_pointer(owned, s, function)) {
        return nullptr;
    }
    if (!file_in_chain(names, s)) {
        report_no_memory(function);
        ordered_vector_pop(owned);
        return nullptr;
    }
    release.dismiss();
    return s;
}

void service_state_destroy(game_state* gs, service_state* ss)
{
    unfile_from_chain(&gs->services, ss);
    dynamic_call_destroy_type_info(ss->pub.type_info);
    free(const_cast<char*>(ss->pub.name));
    free(ss);
}

void event_state_destroy(game_state* gs, event_state* es)
{
    unfile_from_chain(&gs->events, es);
    unordered_vector_clear_free(&es->pub.listeners);
    dynamic_call_destroy_type_info(es->pub.type_info);
    free(const_cast<char*>(es->pub.name));
    free(es);
}

/* The type information of a signature given as type names; null for a
 * count or name array that cannot describe one, and (logged) without memory:
 * the utility library reports only some of its failed allocations. */
call_type_info* signature_info(const char* return_type, int32_t argument_count, const char* const* argument_types,
                               const char* function)
{
    if (argument_count < 0 || (argument_count > 0 && argument_types == nullptr)) {
        return nullptr;
    }
    call_type_info* info =
        dynamic_call_create_type_info(return_type, argument_count, const_cast<const char**>(argument_types));
    if (info == nullptr) {
        report_no_memory(function);
    }
    return info;
}

/* Calls visit for each record of the vector of S* that member picks out of
 * every plugin of gs, plugins in creation order; the number visited. The
 * counts are read afresh on every step, so a visitor that breaks the rule
 * and changes the lists still stays inside them. */
template <typename S, typename R>
uint32_t for_each_record(game_state* gs, ordered_vector plugin_state::*member, void (*visit)(R*, void*),
                         void* context)
{
    uint32_t visited = 0;
    for (uint32_t p = 0; p < gs->plugins.count; ++p) {
        plugin_state* ps = static_cast<plugin_state**>(gs->plugins.data)[p];
        const ordered_vector& records = ps->*member;
        for (uint32_t i = 0; i < records.count; ++i) {
            visit(&static_cast<S**>(records.data)[i]->pub, context);
            ++visited;
        }
    }
    return visited;
}

/* The owner as a live plugin of a live game, or null. */
plugin_state* owner_state(plugin* owner)
{
    return owner != nullptr ? live_plugin(owner) : nullptr;
}

}

void destroy_services_and_events(plugin_state* ps)
{
    game_state* gs = ps->pub.game != nullptr ? state_of(ps->pub.game) : nullptr;
    /* Newest first, so a chain unlinks in the reverse of its filing. */
    while (ps->events.count > 0) {
        event_state* es = *static_cast<event_state**>(ordered_vector_back(&ps->events));
        ordered_vector_pop(&ps->events);
        event_state_destroy(gs, es);
    }
    while (ps->services.count > 0) {
        service_state* ss = *static_cast<service_state**>(ordered_vector_back(&ps->services));
        ordered_vector_pop(&ps->services);
        service_state_destroy(gs, ss);
    }
    ordered_vector_clear_free(&ps->events);
    ordered_vector_clear_free(&ps->services);
}

void purge_listeners(game_state* gs, const void* base)
{
    if (base == nullptr) {
        return;
    }
    for (uint32_t p = 0; p < gs->plugins.count; ++p) {
        plugin_state* ps = static_cast<plugin_state**>(gs->plugins.data)[p];
        for (uint32_t e = 0; e < ps->events.count; ++e) {
            unordered_vector* listeners = &static_cast<event_state**>(ps->events.data)[e]->pub.listeners;
            event_listener* items = static_cast<event_listener*>(listeners->data);
            /* Compacts in place, keeping the order of the listeners that stay. */
            uint32_t kept = 0;
            for (uint32_t i = 0; i < listeners->count; ++i) {
                if (items[i].module != base) {
                    items[kept++] = items[i];
                }
            }
            listeners->count = kept;
        }
    }
}

}

using namespace quenby;

extern "C" {

TARROW_API service* service_create(plugin* owner, const char* name, service_func exec, call_type_info* type_info)
{
    plugin_state* ps = owner_state(owner);
    if (ps == nullptr || !valid_name(name) || exec == nullptr || type_info == nullptr) {
        return nullptr;
    }
    game_state* gs = state_of(owner->game);
    if (name_taken<service_state>(&gs->services, name, ps, "Service \"")) {
        return nullptr;
    }
    service_state* ss = new_record<service_state>(&gs->services, &ps->services, name, "service_create");
    if (ss == nullptr) {
        return nullptr;
    }
    ss->pub.owner = owner;
    ss->pub.exec = exec;
    /* Accepted: the type information is ours from here on. */
    ss->pub.type_info = type_info;
    return &ss->pub;
}

TARROW_API service* service_create_with_signature(plugin* owner, const char* name, service_func exec,
                                                  const char* return_type, int32_t argument_count,
                                                  const char* const* argument_types)
{
    call_type_info* info =
        signature_info(return_type, argument_count, argument_types, "service_create_with_signature");
    if (info == nullptr) {
        return nullptr;
    }
    service* svc = service_create(owner, name, exec, info);
    if (svc == nullptr) {
        dynamic_call_destroy_type_info(info);
    }
    return svc;
}

TARROW_API service* service_get(game* g, const char* name)
{
    game_state* gs = live_game(g);
    if (gs == nullptr || name == nullptr) {
        return nullptr;
    }
    service_state* ss = find_in_chain<service_state>(&gs->services, name);
    return ss != nullptr ? &ss->pub : nullptr;
}

TARROW_API event* event_create(plugin* owner, const char* name, call_type_info* type_info)
{
    plugin_state* ps = owner_state(owner);
    if (ps == nullptr || !valid_name(name) || type_info == nullptr) {
        return nullptr;
    }
    game_state* gs = state_of(owner->game);
    if (name_taken<event_state>(&gs->events, name, ps, "Event \"")) {
        return nullptr;
    }
    event_state* es = new_record<event_state>(&gs->events, &ps->events, name, "event_create");
    if (es == nullptr) {
        return nullptr;
    }
    es->pub.owner = owner;
    unordered_vector_init_vector(&es->pub.listeners, sizeof(event_listener));
    es->pub.type_info = type_info;
    return &es->pub;
}

TARROW_API event* event_create_with_signature(plugin* owner, const char* name, int32_t argument_count,
                                              const char* const* argument_types)
{
    call_type_info* info = signature_info("void", argument_count, argument_types, "event_create_with_signature");
    if (info == nullptr) {
        return nullptr;
    }
    event* evt = event_create(owner, name, info);
    if (evt == nullptr) {
        dynamic_call_destroy_type_info(info);
    }
    return evt;
}

TARROW_API event* event_get(game* g, const char* name)
{
    game_state* gs = live_game(g);
    if (gs == nullptr || name == nullptr) {
        return nullptr;
    }
    event_state* es = find_in_chain<event_state>(&gs->events, name);
    return es != nullptr ? &es->pub : nullptr;
}

TARROW_API uint32_t services_for_each(game* g, service_visit_func visit, void* context)
{
    game_state* gs = live_game(g);
    if (gs == nullptr || visit == nullptr) {
        return 0;
    }
    return for_each_record<service_state>(gs, &plugin_state::services, visit, context);
}

TARROW_API uint32_t events_for_each(game* g, event_visit_func visit, void* context)
{
    game_state* gs = live_game(g);
    if (gs == nullptr || visit == nullptr) {
        return 0;
    }
    return for_each_record<event_state>(gs, &plugin_state::events, visit, context);
}

TARROW_API int event_register_listener(game* g, const char* event_name, event_listener_func listener)
{
    event* evt = listener != nullptr ? event_get(g, event_name) : nullptr;
    if (evt == nullptr) {
        return 0;
    }
    const event_listener* items = static_cast<const event_listener*>(evt->listeners.data);
    for (uint32_t i = 0; i < evt->listeners.count; ++i) {
        if (items[i].listener == listener) {
            return 1;
        }
    }
    event_listener entry{};
    entry.listener = listener;
    entry.module = object_base_of(reinterpret_cast<const void*>(listener));
    if (unordered_vector_push(&evt->listeners, &entry) == 0) {
        return 0;
    }
    return 1;
}

TARROW_API void event_fire(event* evt, void** argv)
{
    if (evt == nullptr) {
        return;
    }
    /* Listeners added while firing wait for the next firing; the list is
     * re-read on every step because an addition may move it. */
    const uint32_t count = evt->listeners.count;
    for (uint32_t i = 0; i < count && i < evt->listeners.count; ++i) {
        event_listener_func listener = static_cast<const event_listener*>(evt->listeners.data)[i].listener;
        listener(evt, argv);
    }
}
}
