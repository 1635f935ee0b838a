/* What the net plugin keeps for a game while it runs as a server or a
 * client, and the operations of the two roles (server.cpp, client.cpp). */
#ifndef NET_STATE_H
#define NET_STATE_H

#include <stdint.h>

#include <enet/enet.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "glob.h"
#include "settings.h"
#include "wire.h"

/* The channels: ordered reliable, and unreliable. */
inline constexpr uint8_t k_channel_reliable = 0;
inline constexpr uint8_t k_channel_unreliable = 1;
inline constexpr size_t k_channel_count = 2;

/* One connection the server holds. */
struct net_slot {
    ENetPeer* peer = nullptr;
    uint32_t id = 0;          /* from 1, never reused in one run */
    std::string address;      /* "ip:port", for log lines */
    bool joined = false;      /* presented the secret */
    bool dropped = false;     /* being disconnected: nothing more is taken */
    uint32_t connected_at = 0; /* enet_time_get() */
    double tokens = 0;        /* calls it may make now */
    uint32_t refilled_at = 0;
    uint32_t packets_this_frame = 0;
};

/* What the plugin does in a game: nothing, listen, or join a server. */
enum class net_role { idle, server, client };

/* A game's net state from plugin_start to plugin_stop, owned by its per-game record. */
struct net_state {
    glob* record = nullptr;          /* the per-game record holding it */
    game* g = nullptr;               /* its game */
    net_settings settings;           /* the game's checked "net" section */
    net_role role = net_role::idle;
    ENetHost* host = nullptr;        /* owned; null while idle or not listening */

    /* Server */
    std::vector<std::unique_ptr<net_slot>> slots; /* the connections held, joined or not */
    uint32_t next_id = 1;                         /* the id the next joining client gets */
    std::set<std::string> warned; /* remote names already warned about */

    /* Client */
    ENetPeer* server = nullptr;     /* the server's peer, owned by host; null once lost */
    std::string server_address;     /* "host:port" as given */
    uint32_t client_id = 0;         /* the id the server gave */
    bool connected = false;         /* joined and not lost: calls are sent */
    bool lost = false;              /* the server went away (handled once) */
    std::set<std::string> proxies;  /* the services made for the server's */
    std::set<std::string> mirrored; /* the events made for the server's */
};

/* "ip:port" of an ENet address. */
std::string net_address_text(const ENetAddress& address);

/* Server: listens (a server without a secret does not, logged); 0 when the
 * port cannot be had. */
int server_start(net_state* s);
/* Disconnects every client (bounded wait) and closes the host. */
void server_stop(net_state* s);
/* Takes what arrived: connections, packets, departures; drops slow handshakes. */
void server_poll(net_state* s);
/* Sends event name with its arguments (argv read by info) to every joined
 * client (client_id 0) or to one; false (logged) when it cannot. */
bool server_send_event(net_state* s, const char* name, const call_type_info* info, void* const* argv,
                       uint32_t client_id);
/* The forwarding listener of the server's events listed in net.events. */
void server_on_forwarded_event(event* evt, void** argv);

/* Client: connects to net.connect and completes the handshake within
 * connect_timeout_ms; 0 (logged) when it cannot. */
int client_start(net_state* s);
/* Disconnects (bounded wait) and closes the host. */
void client_stop(net_state* s);
/* Takes what arrived: events of the server, refusals, the server leaving. */
void client_poll(net_state* s);
/* Sends a call of the server's service name with its arguments (argv read
 * by info); false (logged) when not connected or a type cannot travel. */
bool client_send_call(net_state* s, const char* name, const call_type_info* info, void* const* argv);
/* The exec of every proxy service: sends the call. */
void client_proxy_exec(service* svc, void* result, void** argv);

/* The record's state for the game of a service, event or plugin, or null. */
net_state* net_state_of(const game* g);

#endif
