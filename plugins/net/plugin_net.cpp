/* Entry points of net_module ("net"): its services and events, the role it
 * takes at start (server, client or idle, from what the launcher filed with
 * the game) and the frame listener that takes what the network brought. */
#include <stdio.h>
#include <string.h>

#include "net_state.h"
#include "plugin_scaffold.h"
#include "quenby/plugin_module.h"

namespace {

using step = plugin_step<glob>;

/* "net.call": argv[0] the service name, then that service's arguments. */
void net_call_wrapper(service* svc, void* result, void** argv)
{
    // svc declares only the name, so only that is read through it. A null state covers a game
    // whose net plugin has not been started.
    const char* name = nullptr;
    net_state* s = net_state_of(svc->owner->game);
    if (!argument_read(svc, argv, 0, name) || name == nullptr || s == nullptr || s->role != net_role::client) {
        LLOG(LLOG_WARNING, svc->owner->game, NET_NAME, "\"net.call\" needs a service name and a client game");
        result_store<int32_t>(result, 0);
        return;
    }
    // The set of proxies is asked first, so net.call reaches only what the server offered and
    // never a service of the local game.
    service* proxy = s->proxies.count(name) != 0 ? service_get(s->g, name) : nullptr;
    if (proxy == nullptr) {
        LLOG(LLOG_WARNING, s->g, NET_NAME, "Call of \"", name, "\" not sent: the server offers no such service");
        result_store<int32_t>(result, 0);
        return;
    }
    // The remaining arguments start one slot further on and are read by the proxy's types. The
    // caller must supply them in that number and order, as nothing here can check them.
    result_store<int32_t>(result, client_send_call(s, name, proxy->type_info, argv + 1) ? 1 : 0);
}

/* "net.broadcast": argv[0] the event name, argv[1] the client id (0: all),
 * then the event's arguments. */
void net_broadcast_wrapper(service* svc, void* result, void** argv)
{
    const char* name = nullptr;
    uint32_t client_id = 0;
    net_state* s = net_state_of(svc->owner->game);
    if (!arguments_read(svc, argv, name, client_id) || name == nullptr || s == nullptr ||
        s->role != net_role::server) {
        LLOG(LLOG_WARNING, svc->owner->game, NET_NAME, "\"net.broadcast\" needs an event name and a server game");
        result_store<int32_t>(result, 0);
        return;
    }
    // An event must be both listed in net.events and present in the game; the list is asked first,
    // so an unlisted name is refused without a lookup.
    event* evt = net_listed(s->settings.events, name) ? event_get(s->g, name) : nullptr;
    if (evt == nullptr) {
        LLOG(LLOG_WARNING, s->g, NET_NAME, "Event \"", name, "\" not sent: not an event of the game listed in net.events");
        result_store<int32_t>(result, 0);
        return;
    }
    // Skips the name and the client id, leaving the event's own arguments, which are read by the
    // event's types.
    result_store<int32_t>(result, server_send_event(s, name, evt->type_info, argv + 2, client_id) ? 1 : 0);
}

// Each row declares only the fixed leading arguments; what follows them depends on the service or
// event named. The int32_t return type has to match the result_store<int32_t> calls in the
// wrappers.
const service_row k_services[] = {
    {"net.call", "int32_t", {"const char*"}, net_call_wrapper},
    {"net.broadcast", "int32_t", {"const char*", "uint32_t"}, net_broadcast_wrapper},
};

// The last column is the glob field for the created event, which the two roles test for null
// before they fire it. The uint32_t of the first two is the client id.
const event_row<glob> k_events[] = {
    {"net.client_joined", {"uint32_t"}, nullptr, &glob::evt_client_joined},
    {"net.client_left", {"uint32_t"}, nullptr, &glob::evt_client_left},
    {"net.connected", {}, nullptr, &glob::evt_connected},
    {"net.disconnected", {}, nullptr, &glob::evt_disconnected},
};

bool register_services(plugin* p) { return service_rows_register(p, k_services); }
bool register_events(plugin* p) { return event_rows_register(p, k_events, glob_get(p->game)); }

/* Takes what the network brought, once per frame. */
void on_frame(event* evt, void** argv)
{
    (void)argv;
    // Null until start_role files a state and again after stop_role. The listener is registered
    // before the role starts, so it has to bear a frame without one.
    net_state* s = net_state_of(evt->owner->game);
    if (s == nullptr) {
        return;
    }
    if (s->role == net_role::server) {
        server_poll(s);
    } else if (s->role == net_role::client) {
        client_poll(s);
    }
}

// context is the game that start_role hands to net_settings_read along with this function.
void warn_setting(void* context, const char* message)
{
    LLOG(LLOG_WARNING, static_cast<game*>(context), NET_NAME, message);
}

/* The role from the game's settings: "net.connect" makes a client, server
 * mode a server, else nothing. */
net_role role_of(const game* g)
{
    // The client role wins when both settings are present. For the server the value must be
    // exactly "true": "1" or "True" leaves the game idle.
    if (game_get_setting(g, "net.connect") != nullptr) {
        return net_role::client;
    }
    const char* server = game_get_setting(g, "server");
    return server != nullptr && strcmp(server, "true") == 0 ? net_role::server : net_role::idle;
}

// Either returns 1 with record->state filed, or 0 with the state deleted and the field null again.
// An idle game also gets a state, but ENet is not initialised for it.
int start_role(glob* record)
{
    game* g = record->plugin->game;
    auto* s = new (std::nothrow) net_state;
    if (s == nullptr) {
        plugin_report_no_memory(NET_NAME, "plugin_start");
        return 0;
    }
    s->record = record;
    s->g = g;
    s->role = role_of(g);
    s->settings = net_settings_read(game_get_setting_node(g, "net"), warn_setting, g);
    // Filed before the role starts, because client_start fires evt_connected from within, and
    // listeners or proxies it sets off find the state through net_state_of.
    record->state = s;
    if (s->role == net_role::idle) {
        return 1;
    }
    if (enet_initialize() != 0) {
        LLOG(LLOG_ERROR, g, NET_NAME, "The network could not be set up (enet_initialize)");
        delete s;
        record->state = nullptr;
        return 0;
    }
    const int started = s->role == net_role::server ? server_start(s) : client_start(s);
    // Undoes enet_initialize here, since stop_role returns early on a null state and would not do
    // it. The role's own start has already closed its host.
    if (started == 0) {
        enet_deinitialize();
        delete s;
        record->state = nullptr;
    }
    return started;
}

// Called by both plugin_stop and plugin_deinit; the second call finds a null state and does
// nothing.
void stop_role(glob* record)
{
    net_state* s = record->state;
    if (s == nullptr) {
        return;
    }
    if (s->role != net_role::idle) {
        if (s->role == net_role::server) {
            server_stop(s);
        } else {
            client_stop(s);
        }
        // Comes after the role has closed its host, and only for roles that initialised ENet.
        enet_deinitialize();
    }
    delete s;
    record->state = nullptr;
}

// The role is last because starting it may connect and fire events. The listener has no undo of
// its own; without a state it simply returns.
const step k_start_order[] = {
    step::may_fail("listener", [](glob* record) { return event_register_listener(record->plugin->game, "render", on_frame); },
                   nullptr),
    step::may_fail("role", start_role, stop_role),
};

const plugin_identity k_identity = {"network", "The Tarrow developers",
                                    "Dedicated server and remote clients over ENet", "https://tarrow.invalid/",
                                    0, 1, 0};

}

// Null when the game has no record or its role is not started, so callers must test the result.
net_state* net_state_of(const game* g)
{
    glob* record = glob_get(g);
    return record != nullptr ? record->state : nullptr;
}

std::string net_address_text(const ENetAddress& address)
{
    // The question mark is what is shown if ENet writes no text for the address.
    char ip[64] = "?";
    enet_address_get_host_ip(&address, ip, sizeof ip);
    return std::string(ip) + ":" + std::to_string(address.port);
}

extern "C" {

QUENBY_PLUGIN_API_VERSION_EXPORT();

TARROW_API plugin* plugin_init(game* g)
{
    return scaffold_plugin_init(g_records, g, k_identity, {register_services, register_events});
}

// A second start returns 0 and leaves the running role untouched.
TARROW_API int plugin_start(game* g)
{
    glob* record = glob_get(g);
    if (record == nullptr || record->plugin == nullptr || record->state != nullptr) {
        return 0; /* not initialised, or started already */
    }
    return steps_start(k_start_order, record);
}

TARROW_API void plugin_stop(game* g)
{
    glob* record = glob_get(g);
    if (record != nullptr) {
        steps_stop(k_start_order, record);
    }
}

TARROW_API void plugin_deinit(game* g)
{
    glob* record = glob_get(g);
    if (record != nullptr) {
        stop_role(record); /* a start never stopped: the connection goes before the record */
    }
    scaffold_plugin_deinit(g_records, g);
}
}
