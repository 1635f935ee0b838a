// The floor of the remote-call benchmark: a ping-pong written with ENet
// alone. The server echoes every packet back to its sender on the channel
// it came on; the client sends the payload of round trip i as one reliable
// packet, waits for its echo, and times each round trip. Both wait inside
// enet_host_service, so nothing else runs between a packet's arrival and
// its answer: what is left is ENet and the loopback interface.
//   bench_net_enet_floor server [--port P]     (0: any free port; prints it)
//   bench_net_enet_floor client --connect HOST:PORT [--payload 64] [--count 1000] [--warmup 100]
#include <enet/enet.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "payload.h"

namespace {

volatile sig_atomic_t g_stop = 0;

// How long enet_host_service may wait for a packet: 0 when spinning.
enet_uint32 g_wait_ms = 0;

// The value after --name, or fallback.
const char* option(int argc, char** argv, const char* name, const char* fallback)
{
    for (int i = 2; i + 1 < argc; ++i) {
        if (strcmp(argv[i], name) == 0) {
            return argv[i + 1];
        }
    }
    return fallback;
}

int serve(int argc, char** argv)
{
    ENetAddress address{};
    address.host = ENET_HOST_ANY;
    address.port = static_cast<enet_uint16>(atoi(option(argc, argv, "--port", "0")));
    ENetHost* host = enet_host_create(&address, 4, 1, 0, 0);
    if (host == nullptr) {
        fprintf(stderr, "bench_net_enet_floor: cannot listen on port %u\n", address.port);
        return 1;
    }
    printf("listening port=%u\n", host->address.port);
    fflush(stdout);
    bool served = false;
    while (g_stop == 0) {
        ENetEvent event;
        const int got = enet_host_service(host, &event, g_wait_ms);
        if (got < 0) {
            break;
        }
        if (got == 0) {
            continue;
        }
        if (event.type == ENET_EVENT_TYPE_RECEIVE) {
            ENetPacket* echo =
                enet_packet_create(event.packet->data, event.packet->dataLength, ENET_PACKET_FLAG_RELIABLE);
            enet_packet_destroy(event.packet);
            if (echo != nullptr && enet_peer_send(event.peer, event.channelID, echo) != 0) {
                enet_packet_destroy(echo);
            }
            enet_host_flush(host);
        } else if (event.type == ENET_EVENT_TYPE_CONNECT) {
            served = true;
        } else if (event.type == ENET_EVENT_TYPE_DISCONNECT && served && host->connectedPeers == 0) {
            break; /* the one client is done */
        }
    }
    enet_host_destroy(host);
    return 0;
}

// Waits up to timeout_ms for an event of the type; false on a failure or time out.
bool wait_for(ENetHost* host, ENetEventType type, ENetEvent* event, uint32_t timeout_ms)
{
    const double deadline = bench_net::now_us() + timeout_ms * 1000.0;
    while (g_stop == 0 && bench_net::now_us() < deadline) {
        const int got = enet_host_service(host, event, g_wait_ms);
        if (got < 0) {
            return false;
        }
        if (got > 0 && event->type == type) {
            return true;
        }
        if (got > 0 && event->type == ENET_EVENT_TYPE_RECEIVE) {
            enet_packet_destroy(event->packet);
        }
        if (got > 0 && event->type == ENET_EVENT_TYPE_DISCONNECT) {
            return false;
        }
    }
    return false;
}

int call(int argc, char** argv)
{
    const std::string target = option(argc, argv, "--connect", "127.0.0.1:0");
    const size_t colon = target.rfind(':');
    const uint32_t size = static_cast<uint32_t>(atoi(option(argc, argv, "--payload", "64")));
    const uint32_t count = static_cast<uint32_t>(atoi(option(argc, argv, "--count", "1000")));
    const uint32_t warmup = static_cast<uint32_t>(atoi(option(argc, argv, "--warmup", "100")));
    ENetAddress address{};
    if (colon == std::string::npos || enet_address_set_host(&address, target.substr(0, colon).c_str()) != 0) {
        fprintf(stderr, "bench_net_enet_floor: bad address %s\n", target.c_str());
        return 1;
    }
    address.port = static_cast<enet_uint16>(atoi(target.c_str() + colon + 1));
    ENetHost* host = enet_host_create(nullptr, 1, 1, 0, 0);
    ENetPeer* peer = host != nullptr ? enet_host_connect(host, &address, 1, 0) : nullptr;
    ENetEvent event;
    if (peer == nullptr || !wait_for(host, ENET_EVENT_TYPE_CONNECT, &event, 10000)) {
        fprintf(stderr, "bench_net_enet_floor: no connection to %s\n", target.c_str());
        return 1;
    }
    std::vector<double> micros;
    micros.reserve(count);
    uint64_t echoed = bench_net::k_checksum_start;
    for (uint32_t i = 0; i < warmup + count; ++i) {
        const std::string sent = bench_net::payload(i, size);
        const double start = bench_net::now_us();
        ENetPacket* packet = enet_packet_create(sent.data(), sent.size(), ENET_PACKET_FLAG_RELIABLE);
        if (packet == nullptr || enet_peer_send(peer, 0, packet) != 0) {
            fprintf(stderr, "bench_net_enet_floor: send failed\n");
            return 1;
        }
        enet_host_flush(host);
        if (!wait_for(host, ENET_EVENT_TYPE_RECEIVE, &event, 10000)) {
            fprintf(stderr, "bench_net_enet_floor: no echo of round trip %u\n", i);
            return 1;
        }
        const double end = bench_net::now_us();
        echoed = bench_net::checksum(echoed, event.packet->data, event.packet->dataLength);
        enet_packet_destroy(event.packet);
        if (i >= warmup) {
            micros.push_back(end - start);
        }
    }
    bench_net::print_round_trips(g_wait_ms == 0 ? "enet-floor-spin" : "enet-floor-block", size, warmup, micros, echoed);
    enet_peer_disconnect(peer, 0);
    wait_for(host, ENET_EVENT_TYPE_DISCONNECT, &event, 3000);
    enet_host_destroy(host);
    return 0;
}

void on_signal(int) { g_stop = 1; }

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || (strcmp(argv[1], "server") != 0 && strcmp(argv[1], "client") != 0)) {
        fprintf(stderr, "usage: %s server [--port P] [--wait spin|block] | client --connect HOST:PORT [--payload N] "
                        "[--count N] [--warmup N] [--wait spin|block]\n", argv[0]);
        return 2;
    }
    signal(SIGINT, on_signal);
    signal(SIGTERM, on_signal);
    if (enet_initialize() != 0) {
        fprintf(stderr, "bench_net_enet_floor: enet_initialize failed\n");
        return 1;
    }
    const char* wait = option(argc, argv, "--wait", "spin");
    g_wait_ms = strcmp(wait, "block") == 0 ? 100 : 0;
    const int status = strcmp(argv[1], "server") == 0 ? serve(argc, argv) : call(argc, argv);
    enet_deinitialize();
    return status;
}
