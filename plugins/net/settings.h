/* The net plugin's settings: the "net" section of the settings file read
 * into one record, every value checked; a value that does not parse or is
 * out of range is warned about and the default kept. No ENet here. */
#ifndef NET_SETTINGS_H
#define NET_SETTINGS_H

#include <stdint.h>

#include <string>
#include <vector>

#include "tarrow/ptree.h"

/* What a client does when its server goes away. */
enum class net_lost_action {
    end_game, /* ends the game (the launcher exits with status 0) */
    menu      /* shows lost_screen of lost_menu */
};

/* The settings with their defaults (docs/net.md lists the ranges). */
struct net_settings {
    uint16_t port = 7777;                 /* the server's UDP port */
    uint32_t max_clients = 32;            /* connections held at once */
    std::string secret;                   /* empty: none set */
    uint32_t connect_timeout_ms = 5000;   /* a client's bound on connect and handshake */
    uint32_t handshake_timeout_ms = 5000; /* a server's bound on a connection's HELLO */
    uint32_t timeout_ms = 10000;          /* a silent peer is gone after it */
    std::vector<std::string> remote;     /* services clients may call */
    std::vector<std::string> events;     /* server events sent to clients */
    std::vector<std::string> unreliable; /* events of those sent unreliably */
    uint32_t rate_limit = 120;  /* calls per second */
    uint32_t rate_burst = 240;  /* calls at once */
    uint32_t queue_limit = 512; /* packets from one client in one frame */
    uint32_t max_packet = 4096; /* bytes */
    uint32_t poll_wait_ms = 0;  /* how long a frame waits for the network when nothing came */
    net_lost_action on_server_lost = net_lost_action::end_game;
    std::string lost_menu, lost_screen; /* with net_lost_action::menu: the screen shown */
};

/* Called with each warning's text (one line, never the secret). */
using net_warn_func = void (*)(void* context, const char* message);

/* The settings of section (the "net" node; null: all defaults), warnings
 * through warn (may be null). */
net_settings net_settings_read(ptree* section, net_warn_func warn, void* context);

/* Whether name is in list. */
bool net_listed(const std::vector<std::string>& list, const char* name);

/* host:port split into its parts; false for an empty host, a port outside
 * 1..65535, or text after the port. */
bool net_parse_address(const char* text, std::string& host, uint16_t& port);

#endif
