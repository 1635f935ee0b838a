/* The net plugin as a server: listens, checks each client's protocol
 * version and its proof of the secret, calls the allow-listed services
 * clients ask for and sends the game's forwarded events to them; a
 * misbehaving client is dropped or refused, never the server. */
#include "net_state.h"

#include <errno.h>
#include <string.h>
#include <sys/random.h> /* getrandom */

#include <algorithm>

#include "hmac.h"             /* same_digest */
#include "plugin_arguments.h" /* result_store */
#include "quenby/quenby.h"
#include "tarrow/dynamic_call.h"

namespace {

/* How long a stopping server waits for its clients to take the disconnect. */
constexpr uint32_t k_stop_wait_ms = 300;

void log_line(net_state* s, uint32_t level, const std::string& text)
{
    LLOG(level, s->g, NET_NAME, text.c_str());
}

// An id of 0 means not joined yet, since ids are handed out from 1 by handle_hello; such a client
// is named by its address alone.
std::string who(const net_slot* slot)
{
    return (slot->id != 0 ? "client " + std::to_string(slot->id) + " (" + slot->address + ")"
                          : "a client from " + slot->address);
}

/* Fresh random bytes for a challenge; false when the system has none to give. */
bool draw_challenge(wire_proof& out)
{
    // getrandom may give fewer bytes than asked or be interrupted by a signal, so the loop goes on
    // from where it stopped. EINTR adds nothing and tries again; any other error gives up, leaving
    // out partly filled.
    size_t filled = 0;
    while (filled < out.size()) {
        const ssize_t got = getrandom(out.data() + filled, out.size() - filled, 0);
        if (got < 0 && errno != EINTR) {
            return false;
        }
        filled += got > 0 ? static_cast<size_t>(got) : 0;
    }
    return true;
}

// Sends to one peer. ENet owns the packet once the send succeeds, and a failed one is destroyed
// here. The failure is not reported to the caller.
void send_bytes(ENetPeer* peer, uint8_t channel, const std::vector<uint8_t>& bytes, bool reliable)
{
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    if (packet != nullptr && enet_peer_send(peer, channel, packet) != 0) {
        enet_packet_destroy(packet);
    }
}

/* Takes the slot out of play: client_left for a joined one, the refusal
 * sent, the disconnect once it went out. The slot goes at the disconnect. */
void drop(net_state* s, net_slot* slot, uint8_t reason, const std::string& why)
{
    // The flag is set before anything else, so a second drop, even one set off by a client_left
    // listener, returns here and the client is refused and announced once.
    if (slot->dropped) {
        return;
    }
    slot->dropped = true;
    log_line(s, LLOG_WARNING, "Dropped " + who(slot) + ": " + why);
    send_bytes(slot->peer, k_channel_reliable, wire_encode_refused(reason, wire_reason_text(reason)), true);
    // Unlike a plain disconnect, this one waits until the queued packets are out, so the refusal
    // just sent still reaches the client.
    enet_peer_disconnect_later(slot->peer, reason);
    if (slot->joined) {
        // Cleared before the event is fired: a listener that broadcasts will not reach this
        // client, and forget_slot will not announce it a second time.
        slot->joined = false;
        uint32_t id = slot->id;
        // A number travels as its address, so the id is copied to a local that lives until
        // event_fire returns.
        void* argv[] = {&id};
        if (s->record->evt_client_left != nullptr) {
            event_fire(s->record->evt_client_left, argv);
        }
    }
}

/* The signature of a listed name that the game has and whose arguments
 * can travel, or false; each one that cannot is warned about once. */
template <typename Record>
bool offer(net_state* s, const std::string& name, Record* record, const char* kind, wire_signature& out)
{
    // One template serves services and events because both carry a type_info. bad is the index of
    // the first argument that cannot travel, counted from 0, so index 0 is logged as argument 1.
    uint32_t bad = 0;
    std::string why;
    if (record == nullptr) {
        why = std::string("the game has no such ") + kind;
    } else if (!wire_signature_supported(record->type_info, &bad)) {
        why = "argument " + std::to_string(bad + 1) + " is a pointer or a raw buffer";
    } else {
        const call_type_info* info = record->type_info;
        out = wire_signature{name, info->return_type_str, {}, 0};
        for (uint32_t i = 0; i < info->argument_count; ++i) {
            out.argument_types.push_back(info->argument_type_strs[i]);
        }
        return true;
    }
    // insert reports whether the name is new, which keeps later joins from repeating the warning.
    // Services and events share the set, so a name that fails as both is warned about once.
    if (s->warned.insert(name).second) {
        log_line(s, LLOG_WARNING, "\"" + name + "\" is not offered to clients: " + why);
    }
    return false;
}

/* The allow-listed services of the game and the listed events that can
 * travel; the events are forwarded from now on. */
void offered(net_state* s, std::vector<wire_signature>& services, std::vector<wire_signature>& events)
{
    // Reused for every name; offer overwrites the whole of it, flags included, before returning
    // true, so nothing carries over from the entry before.
    wire_signature sig;
    for (const std::string& name : s->settings.remote) {
        if (offer(s, name, service_get(s->g, name.c_str()), "service", sig)) {
            services.push_back(sig);
        }
    }
    for (const std::string& name : s->settings.events) {
        if (offer(s, name, event_get(s->g, name.c_str()), "event", sig)) {
            event_register_listener(s->g, name.c_str(), server_on_forwarded_event);
            // Tells the client how the event will travel. server_send_event consults the same list
            // for each send, so both must keep using it.
            sig.flags = net_listed(s->settings.unreliable, name.c_str()) ? k_wire_unreliable : 0;
            events.push_back(sig);
        }
    }
}

// Runs only for a slot that has not joined. The version is compared before the rest of the message
// is relied on, and every failed check ends in drop, not in an error reply.
void handle_hello(net_state* s, net_slot* slot, const wire_message& m)
{
    if (m.version != k_wire_version) {
        drop(s, slot, WIRE_REASON_VERSION, "wrong protocol version");
        return;
    }
    if (!same_digest(m.proof, wire_join_proof(s->settings.secret, slot->challenge))) {
        drop(s, slot, WIRE_REASON_SECRET, "wrong secret");
        return;
    }
    // Joining opens the slot to calls and events. It starts with a full allowance of rate_burst
    // calls, and refilled_at must be set with it, or the first refill would count from time 0.
    slot->joined = true;
    slot->id = s->next_id++;
    slot->tokens = s->settings.rate_burst;
    slot->refilled_at = enet_time_get();
    std::vector<wire_signature> services, events;
    offered(s, services, events);
    // Sent before client_joined is fired, so a reliable event that a listener sends to the new
    // client arrives after the WELCOME that names it.
    send_bytes(slot->peer, k_channel_reliable, wire_encode_welcome(slot->id, services, events), true);
    log_line(s, LLOG_PROGRESS, "Client " + std::to_string(slot->id) + " joined from " + slot->address);
    uint32_t id = slot->id;
    void* argv[] = {&id};
    if (s->record->evt_client_joined != nullptr) {
        event_fire(s->record->evt_client_joined, argv);
    }
}

/* One call: within the rate, allow-listed, with the service's own types. A
 * refused call is answered with ERROR; the client stays. */
void handle_call(net_state* s, net_slot* slot, const wire_message& m)
{
    const uint32_t now = enet_time_get();
    const double rate = s->settings.rate_limit;
    // Refills for the time since the last call, capped at rate_burst. With a rate of 10 per second
    // and 0.2 left, 150 ms add 1.5 to make 1.7: the call passes and leaves 0.7. The unsigned
    // difference stays right when the clock wraps.
    slot->tokens = std::min<double>(s->settings.rate_burst, slot->tokens + (now - slot->refilled_at) * rate / 1000.0);
    slot->refilled_at = now;
    if (slot->tokens < 1.0) {
        drop(s, slot, WIRE_REASON_FLOODING, "more calls than the rate limit allows (flooding)");
        return;
    }
    // Paid before the call is looked at, so refused calls use up the allowance too.
    slot->tokens -= 1.0;

    auto refuse = [&](const std::string& why) {
        log_line(s, LLOG_WARNING, "Refused the call of \"" + m.name + "\" by " + who(slot) + ": " + why);
        send_bytes(slot->peer, k_channel_reliable, wire_encode_error(m.name, why), true);
    };
    // The list is asked before the game is, so the answer for an unlisted name is the same whether
    // or not such a service exists.
    if (!net_listed(s->settings.remote, m.name.c_str())) {
        refuse("not a remote service (net.remote)");
        return;
    }
    // Looked up for each call rather than remembered from the WELCOME, so a service removed since
    // then is refused, and the types checked and decoded below are those of the service as it is
    // now.
    service* svc = service_get(s->g, m.name.c_str());
    if (svc == nullptr) {
        refuse("the game has no such service");
        return;
    }
    if (!wire_signature_supported(svc->type_info, nullptr)) {
        refuse("an argument is a pointer or a raw buffer");
        return;
    }
    const char* why = nullptr;
    // The argument bytes are read by the service's own types; if they do not fit, the vector is
    // null and why says how. Otherwise the vector is ours to release after the call.
    void** argv = wire_decode_arguments(svc->type_info, m.arguments, &why);
    if (argv == nullptr) {
        refuse(why);
        return;
    }
    uint64_t result = 0; /* room for any result; not sent back */
    svc->exec(svc, &result, argv);
    dynamic_call_destroy_argument_vector(svc->type_info, argv);
}

// The cheap checks come first: a dropped client is ignored, then the count, then the size, and
// only then is the packet decoded. The packet is borrowed, and server_poll destroys it.
void handle_packet(net_state* s, net_slot* slot, const ENetPacket* packet)
{
    if (slot->dropped) {
        return;
    }
    // Counted before decoding, so unreadable packets count as well. The limit itself is still
    // allowed: with a queue_limit of 64 the 65th packet of a frame drops the client.
    if (++slot->packets_this_frame > s->settings.queue_limit) {
        drop(s, slot, WIRE_REASON_FLOODING, "more packets in one frame than the queue limit (flooding)");
        return;
    }
    if (packet->dataLength > s->settings.max_packet) {
        drop(s, slot, WIRE_REASON_PROTOCOL, "a packet larger than net.max_packet");
        return;
    }
    wire_message m;
    const char* why = nullptr;
    if (!wire_decode({packet->data, packet->dataLength}, m, &why)) {
        drop(s, slot, WIRE_REASON_PROTOCOL, std::string("a packet that does not decode (") + why + ")");
        return;
    }
    if (!slot->joined) {
        // Before joining, a HELLO is the only message taken; afterwards only a CALL is, so a
        // second HELLO drops the client.
        if (m.kind == WIRE_HELLO) {
            handle_hello(s, slot, m);
        } else {
            drop(s, slot, WIRE_REASON_PROTOCOL, "a message before the handshake");
        }
        return;
    }
    if (m.kind == WIRE_CALL) {
        handle_call(s, slot, m);
    } else {
        drop(s, slot, WIRE_REASON_PROTOCOL, "a message a client does not send");
    }
}

// Frees the slot, so neither the pointer nor a loop over s->slots may be used after it. A client
// that drop already announced has joined cleared and leaves silently.
void forget_slot(net_state* s, net_slot* slot, const char* how)
{
    if (slot->joined) {
        log_line(s, LLOG_PROGRESS, "Client " + std::to_string(slot->id) + " left (" + how + ")");
        slot->joined = false;
        uint32_t id = slot->id;
        void* argv[] = {&id};
        if (s->record->evt_client_left != nullptr) {
            event_fire(s->record->evt_client_left, argv);
        }
    }
    // ENet uses the same peer structure again for a later connection, which must not find a
    // pointer to the freed slot.
    slot->peer->data = nullptr;
    std::erase_if(s->slots, [slot](const std::unique_ptr<net_slot>& held) { return held.get() == slot; });
}

void on_connect(net_state* s, ENetEvent& ev)
{
    const std::string address = net_address_text(ev.peer->address);
    // The number given to enet_host_connect arrives here and rules out a mismatched client before
    // any slot is made. Its peer keeps null data, so server_poll passes over whatever else it
    // sends.
    if (ev.data != k_wire_connect_data) {
        log_line(s, LLOG_WARNING, "Refused a client from " + address + ": wrong protocol version");
        enet_peer_disconnect(ev.peer, WIRE_REASON_VERSION);
        return;
    }
    auto slot = std::make_unique<net_slot>();
    slot->peer = ev.peer;
    slot->address = address;
    slot->connected_at = enet_time_get();
    if (!draw_challenge(slot->challenge)) {
        log_line(s, LLOG_WARNING, "Refused a client from " + address + ": no random bytes for its challenge");
        enet_peer_disconnect(ev.peer, WIRE_REASON_NONE);
        return;
    }
    // Moving the unique_ptr into s->slots does not move the slot itself, so this pointer holds,
    // also when the vector grows, until forget_slot clears it.
    ev.peer->data = slot.get();
    enet_peer_timeout(ev.peer, 0, s->settings.timeout_ms, s->settings.timeout_ms);
    send_bytes(ev.peer, k_channel_reliable, wire_encode_challenge(slot->challenge), true);
    s->slots.push_back(std::move(slot));
}

}

// Without a secret it returns 1 with a null host: the game runs on, and the other server functions
// take the null host as not listening. Only a port that cannot be had fails the start.
int server_start(net_state* s)
{
    if (s->settings.secret.empty()) {
        log_line(s, LLOG_WARNING, "No join secret is set (net.secret): the server does not listen");
        return 1;
    }
    ENetAddress address{};
    address.host = ENET_HOST_ANY;
    address.port = s->settings.port;
    // max_clients is the number of peers ENet makes room for, joined or not; the two zeros leave
    // the bandwidth unlimited.
    s->host = enet_host_create(&address, s->settings.max_clients, k_channel_count, 0, 0);
    if (s->host == nullptr) {
        log_line(s, LLOG_ERROR, "Could not listen on UDP port " + std::to_string(s->settings.port));
        return 0;
    }
    s->host->maximumPacketSize = s->settings.max_packet;
    log_line(s, LLOG_PROGRESS,
             "Listening on UDP port " + std::to_string(s->settings.port) + " for up to " +
                 std::to_string(s->settings.max_clients) + " clients");
    return 1;
}

void server_stop(net_state* s)
{
    if (s->host == nullptr) {
        return;
    }
    for (const auto& slot : s->slots) {
        enet_peer_disconnect(slot->peer, WIRE_REASON_SHUTDOWN);
    }
    const uint32_t deadline = enet_time_get() + k_stop_wait_ms;
    ENetEvent ev;
    // Ends as soon as every slot is gone, at the latest after 300 ms. Servicing the host is what
    // sends the queued disconnects and collects their answers.
    while (!s->slots.empty() && enet_time_get() < deadline && enet_host_service(s->host, &ev, 10) >= 0) {
        // A peer without data is one on_connect refused; it has no slot to forget.
        if (ev.type == ENET_EVENT_TYPE_DISCONNECT && ev.peer->data != nullptr) {
            net_slot* slot = static_cast<net_slot*>(ev.peer->data);
            slot->joined = false; /* no events while the game stops */
            forget_slot(s, slot, "server stopping");
        } else if (ev.type == ENET_EVENT_TYPE_RECEIVE) {
            enet_packet_destroy(ev.packet);
        }
    }
    log_line(s, LLOG_PROGRESS, "Server stopped");
    // Clients that never answered are let go here. Slots only borrow their peers, which are freed
    // with the host.
    s->slots.clear();
    enet_host_destroy(s->host);
    s->host = nullptr;
}

void server_poll(net_state* s)
{
    if (s->host == nullptr) {
        return;
    }
    // One poll is one frame for the queue limit, so the counts begin again here.
    for (const auto& slot : s->slots) {
        slot->packets_this_frame = 0;
    }
    ENetEvent ev;
    uint32_t wait = s->settings.poll_wait_ms; /* only the first look waits */
    for (; enet_host_service(s->host, &ev, wait) > 0; wait = 0) {
        // Null for a new connection, whose slot on_connect has yet to make, and for a refused one.
        net_slot* slot = static_cast<net_slot*>(ev.peer->data);
        switch (ev.type) {
        case ENET_EVENT_TYPE_CONNECT:
            on_connect(s, ev);
            break;
        case ENET_EVENT_TYPE_RECEIVE:
            if (slot != nullptr) {
                handle_packet(s, slot, ev.packet);
            }
            // Destroyed in every case, also when no slot took the packet.
            enet_packet_destroy(ev.packet);
            break;
        case ENET_EVENT_TYPE_DISCONNECT:
            if (slot != nullptr) {
                forget_slot(s, slot, ev.data != 0 ? "disconnected" : "disconnected or timed out");
            }
            break;
        case ENET_EVENT_TYPE_NONE:
            break;
        }
    }
    const uint32_t now = enet_time_get();
    for (const auto& slot : s->slots) {
        // Dropped slots are left out, as they only wait for their disconnect. drop marks a slot
        // and does not erase it, so the loop over s->slots stays valid.
        if (!slot->joined && !slot->dropped && now - slot->connected_at > s->settings.handshake_timeout_ms) {
            drop(s, slot.get(), WIRE_REASON_HANDSHAKE_TIMEOUT, "no handshake within net.handshake_timeout_ms");
        }
    }
    enet_host_flush(s->host);
}

// The arguments are encoded once and a single packet is shared by all receivers. Returns false
// without a log line when the server is not listening.
bool server_send_event(net_state* s, const char* name, const call_type_info* info, void* const* argv,
                       uint32_t client_id)
{
    if (s->host == nullptr) {
        return false;
    }
    std::vector<uint8_t> arguments;
    const char* why = nullptr;
    if (!wire_encode_arguments(info, argv, arguments, &why)) {
        log_line(s, LLOG_WARNING, std::string("Event \"") + name + "\" not sent: " + why);
        return false;
    }
    const bool reliable = !net_listed(s->settings.unreliable, name);
    const std::vector<uint8_t> bytes = wire_encode_named(WIRE_EVENT, name, arguments);
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    if (packet == nullptr) {
        return false;
    }
    // A broadcast counts as found even with nobody joined, so it returns true; only a named client
    // can be missing.
    bool found = client_id == 0;
    for (const auto& slot : s->slots) {
        if (slot->joined && (client_id == 0 || slot->id == client_id)) {
            found = true;
            // Each successful send makes ENet hold one more reference to the packet, and the last
            // peer done with it frees it. The channel follows the same choice as the packet's
            // flag.
            enet_peer_send(slot->peer, reliable ? k_channel_reliable : k_channel_unreliable, packet);
        }
    }
    // No peer took the packet, so nobody else will free it.
    if (packet->referenceCount == 0) {
        enet_packet_destroy(packet);
    }
    if (!found) {
        log_line(s, LLOG_WARNING,
                 std::string("Event \"") + name + "\" not sent: no joined client " + std::to_string(client_id));
        return false;
    }
    enet_host_flush(s->host);
    return true;
}

// The list is checked again on every firing and the event goes to all joined clients, as id 0
// asks. A null state means the role is not running, and nothing is sent.
void server_on_forwarded_event(event* evt, void** argv)
{
    net_state* s = net_state_of(evt->owner->game);
    if (s != nullptr && s->role == net_role::server && net_listed(s->settings.events, evt->name)) {
        server_send_event(s, evt->name, evt->type_info, argv, 0);
    }
}
