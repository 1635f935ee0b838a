/* The net plugin as a client: connects and completes the handshake in
 * plugin_start, registers a proxy service for each remote service and a
 * local event for each forwarded one, sends calls and fires the server's
 * events as they arrive; when the server goes away it ends the game or
 * shows a menu screen, as the settings say. */
#include "net_state.h"

#include "quenby/quenby.h"
#include "tarrow/dynamic_call.h"

namespace {

/* How long a stopping client waits for the server to take the disconnect. */
constexpr uint32_t k_stop_wait_ms = 200;
/* The largest packet a client takes from its server. */
constexpr size_t k_client_packet_limit = 1048576;

// Takes one finished string, so callers build the whole line with + before the call; s->g must
// already be set, as start_role does before either role starts.
void log_line(net_state* s, uint32_t level, const std::string& text)
{
    LLOG(level, s->g, NET_NAME, text.c_str());
}

/* The signature's types as the C array the registry takes. */
std::vector<const char*> type_pointers(const wire_signature& sig)
{
    // The pointers borrow from sig's own strings. The vector is good only while sig is alive and
    // unchanged, so mirror builds it right beside the registration that reads it.
    std::vector<const char*> types;
    for (const std::string& type : sig.argument_types) {
        types.push_back(type.c_str());
    }
    return types;
}

/* Whether every argument type of the signature can travel, by the codes this side gives its names. */
bool travels(const wire_signature& sig)
{
    // Stops at the first argument type that cannot cross the network; a signature without
    // arguments passes. The return type is not looked at, because a remote call brings no result
    // back.
    for (const std::string& type : sig.argument_types) {
        if (!wire_type_supported(type.c_str(), dynamic_call_get_type_from_string(type.c_str()))) {
            return false;
        }
    }
    return true;
}

/* The proxies and local events of the WELCOME; names the game has already
 * stay its own. */
void mirror(net_state* s, const wire_message& m)
{
    // The registrations are made in this plugin's name. That is also how client_proxy_exec later
    // finds its way from a service to the game and its net_state, through svc->owner->game.
    plugin* p = s->record->plugin;
    for (const wire_signature& sig : m.services) {
        // Looked up before registering, so a server can never replace a service the game has. The
        // name also stays out of s->proxies, and net.call refuses names that are not in that set.
        if (service_get(s->g, sig.name.c_str()) != nullptr) {
            log_line(s, LLOG_WARNING, "Remote service \"" + sig.name + "\" is not used: the game has its own");
            continue;
        }
        std::vector<const char*> types = type_pointers(sig);
        // travels comes first, so a signature that could never be encoded is not registered at
        // all. A failure skips just this entry; the rest of the WELCOME is still taken.
        if (!travels(sig) ||
            service_create_with_signature(p, sig.name.c_str(), client_proxy_exec, sig.return_type.c_str(),
                                          static_cast<int32_t>(types.size()), types.data()) == nullptr) {
            log_line(s, LLOG_WARNING, "Remote service \"" + sig.name + "\" could not be registered");
            continue;
        }
        // Recorded only after the registration succeeded: the set is what separates the server's
        // services from the game's own, and its size is the count client_start logs.
        s->proxies.insert(sig.name);
    }
    for (const wire_signature& sig : m.events) {
        // The same rule as for services. An event the game already has is left out of s->mirrored,
        // so handle_event will not fire it on the server's behalf.
        if (event_get(s->g, sig.name.c_str()) != nullptr) {
            log_line(s, LLOG_WARNING, "Remote event \"" + sig.name + "\" is not used: the game has its own");
            continue;
        }
        std::vector<const char*> types = type_pointers(sig);
        if (!travels(sig) || event_create_with_signature(p, sig.name.c_str(), static_cast<int32_t>(types.size()),
                                                         types.data()) == nullptr) {
            log_line(s, LLOG_WARNING, "Remote event \"" + sig.name + "\" could not be registered");
            continue;
        }
        s->mirrored.insert(sig.name);
    }
}

/* Why the server went or refused, from the disconnect data and a REFUSED text. */
std::string lost_reason(uint32_t data)
{
    // Zero is what ENet delivers when a peer times out, so it gets the general text; any other
    // value is taken as a reason code and worded by wire_reason_text.
    return data != 0 ? wire_reason_text(data) : "the connection was lost or timed out";
}

// Runs its body once per net_state, since lost is never set back. It does not destroy the host,
// because client_poll is still inside its loop over it; client_stop does that later.
void server_lost(net_state* s, const std::string& why)
{
    if (s->lost) {
        return;
    }
    // All three fields change before any event is fired. A listener of the disconnect event that
    // calls a proxy service then gets a logged refusal from client_send_call instead of reaching
    // for a peer that is gone.
    s->lost = true;
    s->connected = false;
    s->server = nullptr;
    const bool menu = s->settings.on_server_lost == net_lost_action::menu;
    log_line(s, LLOG_WARNING,
             "Lost the server " + s->server_address + " (" + why + "); " + (menu ? "back to the menu" : "ending the game"));
    if (s->record->evt_disconnected != nullptr) {
        event_fire(s->record->evt_disconnected, nullptr);
    }
    if (!menu) {
        game_end(s->g);
        return;
    }
    // The menu service belongs to another part of the game and may be absent or declared
    // differently. Its arguments are passed below as a bare pointer array, so the count and both
    // types are checked first; on a mismatch the game ends as in the other setting.
    service* show = service_get(s->g, "menu.set_active_screen");
    const call_type_info* info = show != nullptr ? show->type_info : nullptr;
    if (info == nullptr || info->argument_count != 2 || info->argument_types[0] != TYPE_STRING ||
        info->argument_types[1] != TYPE_STRING) {
        log_line(s, LLOG_WARNING, "No menu to go back to (menu.set_active_screen); ending the game");
        game_end(s->g);
        return;
    }
    // A string argument is passed as the character pointer itself, unlike a number, which is
    // passed by address. Both strings live in s->settings, so they outlast the call.
    void* argv[] = {s->settings.lost_menu.data(), s->settings.lost_screen.data()};
    show->exec(show, nullptr, argv);
}

void handle_event(net_state* s, const wire_message& m)
{
    // Only names that mirror registered are accepted, so the server cannot fire an event the game
    // made for itself. The lookup can still give null for a mirrored name, which ends in the same
    // warning.
    event* evt = s->mirrored.count(m.name) != 0 ? event_get(s->g, m.name.c_str()) : nullptr;
    if (evt == nullptr) {
        log_line(s, LLOG_WARNING, "Ignored the server's event \"" + m.name + "\": not one it offered");
        return;
    }
    const char* why = nullptr;
    // Decoded by the types of the local event, not by anything the packet claims. A null vector
    // means the bytes do not fit those types, and why then holds the text for the log.
    void** argv = wire_decode_arguments(evt->type_info, m.arguments, &why);
    if (argv == nullptr) {
        log_line(s, LLOG_WARNING, "Ignored the server's event \"" + m.name + "\": " + why);
        return;
    }
    event_fire(evt, argv);
    // The vector belongs to this function and is released once the listeners have returned, with
    // the same type_info that built it.
    dynamic_call_destroy_argument_vector(evt->type_info, argv);
}

/* One packet from the server once joined. */
void handle_packet(net_state* s, const ENetPacket* packet, std::string& refusal)
{
    wire_message m;
    const char* why = nullptr;
    // A packet that does not decode is logged and skipped, and the connection stays up. The packet
    // itself is only borrowed: client_poll destroys it after this returns.
    if (!wire_decode({packet->data, packet->dataLength}, m, &why)) {
        log_line(s, LLOG_WARNING, std::string("Ignored a packet of the server that does not decode (") + why + ")");
        return;
    }
    if (m.kind == WIRE_EVENT) {
        handle_event(s, m);
    } else if (m.kind == WIRE_ERROR) {
        log_line(s, LLOG_WARNING, "The server refused the call of \"" + m.name + "\": " + m.text);
    } else if (m.kind == WIRE_REFUSED) {
        // The text is only kept here. The loss is handled when the disconnect arrives, and
        // client_poll then prefers this text to the bare reason code. Kinds not named in this
        // chain are ignored.
        refusal = m.text;
    }
}

/* Waits for the connection and the WELCOME until the deadline; the reason
 * when it fails, else empty. */
std::string handshake(net_state* s, uint32_t deadline, wire_message& welcome)
{
    ENetEvent ev;
    std::string refusal;
    for (uint32_t now = enet_time_get(); now < deadline; now = enet_time_get()) {
        // Waits in slices of at most 20 ms and never past the deadline: with 7 ms left the wait is
        // 7. The subtraction cannot go below zero, because the loop condition has just found now
        // below deadline.
        const uint32_t wait = std::min<uint32_t>(deadline - now, 20);
        const int got = enet_host_service(s->host, &ev, wait);
        if (got < 0) {
            return "the network failed";
        }
        if (got == 0) {
            continue;
        }
        if (ev.type == ENET_EVENT_TYPE_CONNECT) {
            const std::vector<uint8_t> hello = wire_encode_hello(k_wire_version, s->settings.secret);
            ENetPacket* packet = enet_packet_create(hello.data(), hello.size(), ENET_PACKET_FLAG_RELIABLE);
            if (packet == nullptr || enet_peer_send(s->server, k_channel_reliable, packet) != 0) {
                return "the handshake could not be sent";
            }
            enet_host_flush(s->host);
        } else if (ev.type == ENET_EVENT_TYPE_DISCONNECT) {
            // A refusal arrives as two events, first the REFUSED text and then the disconnect. The
            // text wins when it was seen; otherwise the disconnect's data has to explain the end.
            return refusal.empty() ? lost_reason(ev.data) : refusal;
        } else if (ev.type == ENET_EVENT_TYPE_RECEIVE) {
            wire_message m;
            const char* why = nullptr;
            const bool decoded = wire_decode({ev.packet->data, ev.packet->dataLength}, m, &why);
            enet_packet_destroy(ev.packet);
            // Returns on the WELCOME without looking further. Packets that follow it stay queued
            // in the host until client_poll, and by then mirror has registered the events they
            // name.
            if (decoded && m.kind == WIRE_WELCOME) {
                welcome = std::move(m);
                return {};
            }
            if (decoded && m.kind == WIRE_REFUSED) {
                refusal = m.text;
            }
        }
    }
    return "no answer within net.connect_timeout_ms";
}

}

// Each failure after the host exists must destroy it and set the pointers back to null, because
// client_stop and client_poll take a non-null host as a running client. Returns 1 only when
// joined.
int client_start(net_state* s)
{
    // The setting must be present, since a string cannot be built from null; role_of picks the
    // client role only when it is.
    s->server_address = game_get_setting(s->g, "net.connect");
    std::string host_name;
    ENetAddress address{};
    if (!net_parse_address(s->server_address.c_str(), host_name, address.port)) {
        log_line(s, LLOG_ERROR, "Cannot connect to \"" + s->server_address + "\": not host:port");
        return 0;
    }
    if (s->settings.secret.empty()) {
        log_line(s, LLOG_ERROR, "Cannot join " + s->server_address + ": no join secret is set (net.secret)");
        return 0;
    }
    // Fills in the host part alone; the port was already set by net_parse_address. The lookup may
    // block while the name is being resolved.
    if (enet_address_set_host(&address, host_name.c_str()) != 0) {
        log_line(s, LLOG_ERROR, "Cannot join " + s->server_address + ": the host name does not resolve");
        return 0;
    }
    // No address to bind, room for a single peer, and zero for both bandwidths, which ENet reads
    // as no limit.
    s->host = enet_host_create(nullptr, 1, k_channel_count, 0, 0);
    if (s->host == nullptr) {
        log_line(s, LLOG_ERROR, "Cannot join " + s->server_address + ": no UDP socket");
        return 0;
    }
    /* net.max_packet bounds what clients send; a server's WELCOME lists all
     * it offers and may be longer, so a client takes up to the setting's top. */
    s->host->maximumPacketSize = k_client_packet_limit;
    s->server = enet_host_connect(s->host, &address, k_channel_count, k_wire_connect_data);
    if (s->server == nullptr) {
        log_line(s, LLOG_ERROR, "Cannot join " + s->server_address + ": no connection could be made");
        enet_host_destroy(s->host);
        s->host = nullptr;
        return 0;
    }
    // Minimum and maximum are equal, so the connection is given up once a reliable packet has gone
    // unacknowledged for timeout_ms, however many resends that took.
    enet_peer_timeout(s->server, 0, s->settings.timeout_ms, s->settings.timeout_ms);
    wire_message welcome;
    const std::string failed = handshake(s, enet_time_get() + s->settings.connect_timeout_ms, welcome);
    if (!failed.empty()) {
        log_line(s, LLOG_ERROR, "Could not join the server " + s->server_address + ": " + failed);
        // The reset drops the peer at once without telling the server. The peer lives inside the
        // host, so its pointer is cleared before the host goes.
        enet_peer_reset(s->server);
        s->server = nullptr;
        enet_host_destroy(s->host);
        s->host = nullptr;
        return 0;
    }
    s->client_id = welcome.client_id;
    // The proxies must exist before connected is set and evt_connected is fired, so that a
    // listener of that event can already call the server's services.
    mirror(s, welcome);
    s->connected = true;
    log_line(s, LLOG_PROGRESS,
             "Connected to " + s->server_address + " as client " + std::to_string(s->client_id) + " (" +
                 std::to_string(s->proxies.size()) + " remote services, " + std::to_string(s->mirrored.size()) +
                 " remote events)");
    if (s->record->evt_connected != nullptr) {
        event_fire(s->record->evt_connected, nullptr);
    }
    return 1;
}

// Does nothing when there is no host, so it may follow a failed start or an earlier stop.
void client_stop(net_state* s)
{
    if (s->host == nullptr) {
        return;
    }
    // After a lost server this part is skipped, since nobody is left to take the disconnect, and
    // the host is closed at once.
    if (s->server != nullptr && s->connected) {
        enet_peer_disconnect(s->server, WIRE_REASON_NONE);
        const uint32_t deadline = enet_time_get() + k_stop_wait_ms;
        ENetEvent ev;
        // enet_peer_disconnect only queues the notice; servicing the host is what sends it and
        // receives the answer. Packets still arriving are destroyed unread, and the loop gives up
        // after k_stop_wait_ms, 200 ms.
        while (enet_time_get() < deadline && enet_host_service(s->host, &ev, 10) >= 0) {
            if (ev.type == ENET_EVENT_TYPE_DISCONNECT) {
                break;
            }
            if (ev.type == ENET_EVENT_TYPE_RECEIVE) {
                enet_packet_destroy(ev.packet);
            }
        }
    }
    s->connected = false;
    s->server = nullptr;
    enet_host_destroy(s->host);
    s->host = nullptr;
}

void client_poll(net_state* s)
{
    if (s->host == nullptr || s->lost) {
        return;
    }
    ENetEvent ev;
    // Lives for one poll. A disconnect that turns up in a later poll than its REFUSED text is
    // explained from its own data.
    std::string refusal;
    uint32_t wait = s->settings.poll_wait_ms; /* only the first look waits */
    // Takes everything that has arrived, not one event per frame. The test of lost comes first, so
    // the host is not serviced again once server_lost has run.
    for (; !s->lost && enet_host_service(s->host, &ev, wait) > 0; wait = 0) {
        if (ev.type == ENET_EVENT_TYPE_RECEIVE) {
            handle_packet(s, ev.packet, refusal);
            enet_packet_destroy(ev.packet);
        } else if (ev.type == ENET_EVENT_TYPE_DISCONNECT) {
            server_lost(s, refusal.empty() ? lost_reason(ev.data) : refusal);
        }
    }
    if (!s->lost) {
        // Sends what is queued now, acknowledgements included, instead of leaving it until the
        // next frame's service call.
        enet_host_flush(s->host);
    }
}

// True means the call was handed to ENet, not that the server ran it. A refusal by the server
// comes back later as WIRE_ERROR and is only logged by handle_packet.
bool client_send_call(net_state* s, const char* name, const call_type_info* info, void* const* argv)
{
    if (!s->connected || s->server == nullptr) {
        log_line(s, LLOG_WARNING, std::string("Call of \"") + name + "\" not sent: not connected to a server");
        return false;
    }
    std::vector<uint8_t> arguments;
    const char* why = nullptr;
    if (!wire_encode_arguments(info, argv, arguments, &why)) {
        log_line(s, LLOG_WARNING, std::string("Call of \"") + name + "\" not sent: " + why);
        return false;
    }
    const std::vector<uint8_t> bytes = wire_encode_named(WIRE_CALL, name, arguments);
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
    // A successful send passes the packet to ENet, which frees it when done. After a failed send
    // it is still ours and must be destroyed here.
    if (packet == nullptr || enet_peer_send(s->server, k_channel_reliable, packet) != 0) {
        if (packet != nullptr) {
            enet_packet_destroy(packet);
        }
        log_line(s, LLOG_WARNING, std::string("Call of \"") + name + "\" not sent: the connection refused it");
        return false;
    }
    enet_host_flush(s->host);
    return true;
}

// Every service made by mirror runs through this one function, which tells them apart by
// svc->name. The caller learns nothing of a failed send; client_send_call logs it.
void client_proxy_exec(service* svc, void* result, void** argv)
{
    (void)result; /* a remote call is one-way: the slot is left as it is */
    net_state* s = net_state_of(svc->owner->game);
    if (s != nullptr && s->role == net_role::client) {
        client_send_call(s, svc->name, svc->type_info, argv);
    }
}
