/* What the loopback tests of the net plugin share: a server game with the
 * net plugin and net_probe in a child process (its log in a scratch file),
 * client games in the test's own process, frames pumped by firing
 * "render", a recorder of the events that arrive, and a raw ENet peer that
 * says what a well-behaved client never would. */
#ifndef TESTS_NET_LOOPBACK_H
#define TESTS_NET_LOOPBACK_H

#include <enet/enet.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdio.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "child_process.h"
#include "yaml_text.h" /* parse */
#include "launched_game.h" /* read_file */
#include "plugin_loading.h" /* load_modules */
#include "quenby/quenby.h"
#include "scratch_dir.h"
#include "tarrow/string.h"
#include "tarrow/yaml.h"
#include "wire.h"

namespace net_test {

/* The secret of every server the tests start. */
inline const char* const k_secret = "open sesame";

/* A port of this process's own, so tests running side by side do not meet. */
inline uint16_t test_port() { return static_cast<uint16_t>(20000 + getpid() % 20000); }

/* Loads the modules (looked for in the module folder, then the tests' own) into g. */
inline bool load(game* g, std::initializer_list<const char*> names)
{
    return tarrow_test::load_modules(g, TARROW_MODULE_DIR, names, TARROW_NET_TEST_MODULE_DIR);
}

/* Files the "net" section given as YAML text with g. */
inline void file_net_settings(game* g, const std::string& yaml)
{
    ptree* doc = tarrow_test::parse(yaml);
    ASSERT_NE(doc, nullptr) << yaml;
    game_set_setting_node(g, "net", doc);
    yaml_destroy(doc);
}

/* One event that arrived in a client game, as text: "game: name(arg, ...)". */
inline std::vector<std::string> g_arrived;

/* The arguments as text, by their type codes: integers in decimal, floats
 * with %.9g, strings quoted, wide strings as their code points. */
inline std::string arguments_text(const call_type_info* info, void** argv)
{
    std::string out;
    for (uint32_t i = 0; i < info->argument_count; ++i) {
        char part[64] = "";
        const void* p = argv[i];
        switch (info->argument_types[i]) {
        case TYPE_INT8: snprintf(part, sizeof part, "%d", *static_cast<const int8_t*>(p)); break;
        case TYPE_UINT8: snprintf(part, sizeof part, "%u", *static_cast<const uint8_t*>(p)); break;
        case TYPE_INT16: snprintf(part, sizeof part, "%d", *static_cast<const int16_t*>(p)); break;
        case TYPE_UINT16: snprintf(part, sizeof part, "%u", *static_cast<const uint16_t*>(p)); break;
        case TYPE_INT32: snprintf(part, sizeof part, "%d", *static_cast<const int32_t*>(p)); break;
        case TYPE_UINT32: snprintf(part, sizeof part, "%u", *static_cast<const uint32_t*>(p)); break;
        case TYPE_INT64: snprintf(part, sizeof part, "%lld", static_cast<long long>(*static_cast<const int64_t*>(p))); break;
        case TYPE_UINT64:
            snprintf(part, sizeof part, "%llu", static_cast<unsigned long long>(*static_cast<const uint64_t*>(p)));
            break;
        case TYPE_FLOAT: snprintf(part, sizeof part, "%.9g", *static_cast<const float*>(p)); break;
        case TYPE_DOUBLE: snprintf(part, sizeof part, "%.17g", *static_cast<const double*>(p)); break;
        case TYPE_STRING: out += std::string(i > 0 ? ", " : "") + "\"" + static_cast<const char*>(p) + "\""; continue;
        case TYPE_WSTRING: {
            std::string wide = "L[";
            for (const wchar_t* w = static_cast<const wchar_t*>(p); *w != 0; ++w) {
                wide += std::to_string(static_cast<uint32_t>(*w)) + (w[1] != 0 ? " " : "");
            }
            out += std::string(i > 0 ? ", " : "") + wide + "]";
            continue;
        }
        default: snprintf(part, sizeof part, "?"); break;
        }
        out += std::string(i > 0 ? ", " : "") + part;
    }
    return out;
}

/* The recorder: listens to any event of a client game. */
inline void record_event(event* e, void** argv)
{
    g_arrived.push_back(std::string(e->owner->game->name) + ": " + e->name + "(" +
                        arguments_text(e->type_info, argv) + ")");
}

/* Whether text was recorded. */
inline bool arrived(const std::string& text)
{
    for (const std::string& line : g_arrived) {
        if (line == text) {
            return true;
        }
    }
    return false;
}

/* The bound on every wait: generous, as the machine may be loaded. */
constexpr double k_wait_seconds = 20.0;

/* Fires "render" of each game (a frame) until done() holds or the bound
 * passes; whether it held. */
inline bool pump_until(const std::vector<game*>& games, const std::function<bool()>& done)
{
    const double deadline = tarrow_test::monotonic_seconds() + k_wait_seconds;
    while (!done()) {
        if (tarrow_test::monotonic_seconds() > deadline) {
            return false;
        }
        for (game* g : games) {
            event* render = event_get(g, "render");
            if (render != nullptr) {
                event_fire(render, nullptr);
            }
        }
        tarrow_test::sleep_ms(1);
    }
    return true;
}

/* The server: net_module and net_probe in a game of a child process, run
 * by games_run_all until SIGTERM; its standard error goes to a file. */
class server_process {
public:
    /* Starts it with the extra "net" settings appended to the tests' own. */
    explicit server_process(const std::string& extra_settings = "")
    {
        m_log = m_dir.path("server.log");
        const std::string settings = "port: " + std::to_string(test_port()) + "\nsecret: " + k_secret +
                                     "\nremote: [probe.echo, probe.tell, probe.noop, probe.raw]\n"
                                     "events: [probe.echoed, probe.told, probe.membership, probe.hidden_called]\n" +
                                     extra_settings;
        fflush(stderr);
        m_pid = fork();
        if (m_pid == 0) {
            FILE* log = freopen(m_log.c_str(), "w", stderr);
            setvbuf(stderr, nullptr, _IONBF, 0);
            game_deinit(); /* whatever the test process had */
            game_init();
            yaml_init();
            game* g = game_create("server", GAME_MODE_HOST);
            game_set_setting(g, "server", "true");
            ptree* doc = tarrow_test::parse(settings);
            game_set_setting_node(g, "net", doc);
            yaml_destroy(doc);
            const bool loaded = load(g, {"net_module", "net_probe"});
            fprintf(stderr, "server loaded: %d\n", loaded ? 1 : 0);
            if (loaded) {
                games_set_frame_rate(500);
                games_run_all();
            }
            game_deinit();
            yaml_deinit();
            if (log != nullptr) {
                fclose(log);
            }
            _exit(loaded ? 0 : 3);
        }
    }

    /* Ends it with SIGTERM and waits for it; its exit status (-1: it did not end). */
    int stop()
    {
        if (m_pid <= 0) {
            return m_status;
        }
        kill(m_pid, SIGTERM);
        m_status = tarrow_test::child_exit_status(&m_pid, k_wait_seconds);
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            tarrow_test::child_exit_status(&m_pid, k_wait_seconds);
        }
        return m_status;
    }

    ~server_process() { stop(); }

    /* What it has logged so far. */
    std::string log() const { return tarrow_test::read_file(m_log); }
    /* Waits until its log holds text; whether it did. */
    bool wait_for_log(const std::string& text, const std::vector<game*>& pumped = {}) const
    {
        return pump_until(pumped, [&] { return log().find(text) != std::string::npos; });
    }

private:
    tarrow_test::ScratchDir m_dir;
    std::string m_log;
    pid_t m_pid = -1;
    int m_status = -1;
};

/* "127.0.0.1:<port>" of the test server. */
inline std::string server_address() { return "127.0.0.1:" + std::to_string(test_port()); }

/* A raw ENet peer on the test server: connects with any connect data and
 * sends any bytes, then reports what came back. */
class raw_peer {
public:
    raw_peer()
    {
        enet_initialize();
        m_host = enet_host_create(nullptr, 1, 2, 0, 0);
    }
    ~raw_peer()
    {
        if (m_host != nullptr) {
            enet_host_destroy(m_host);
        }
        enet_deinitialize();
    }

    /* Connects with the data; whether the connection was made. */
    bool connect(uint32_t data)
    {
        ENetAddress address{};
        enet_address_set_host(&address, "127.0.0.1");
        address.port = test_port();
        m_peer = enet_host_connect(m_host, &address, 2, data);
        return m_peer != nullptr && wait([&](const ENetEvent& ev) { return ev.type == ENET_EVENT_TYPE_CONNECT; });
    }

    void send(const std::vector<uint8_t>& bytes)
    {
        enet_peer_send(m_peer, 0, enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
        enet_host_flush(m_host);
    }

    /* Sends HELLO with the secret and waits for WELCOME; whether it came. */
    bool join(const std::string& secret = k_secret)
    {
        send(wire_encode_hello(k_wire_version, secret));
        return next_message().kind == WIRE_WELCOME;
    }

    /* The next message that decodes, events skipped (the server forwards
     * its own to every joined peer); a REFUSED with reason 255 when the
     * server disconnected or nothing came. */
    wire_message next_message()
    {
        wire_message m;
        m.kind = WIRE_REFUSED;
        m.reason = 255;
        wait([&](const ENetEvent& ev) {
            if (ev.type == ENET_EVENT_TYPE_DISCONNECT) {
                m_disconnect = static_cast<int64_t>(ev.data);
                return true;
            }
            if (ev.type != ENET_EVENT_TYPE_RECEIVE) {
                return false;
            }
            const char* why = nullptr;
            const bool decoded = wire_decode({ev.packet->data, ev.packet->dataLength}, m, &why);
            std::vector<uint8_t> keep(ev.packet->data, ev.packet->data + ev.packet->dataLength);
            enet_packet_destroy(ev.packet);
            if (decoded) {
                m_last = std::move(keep); /* arguments point into it */
                wire_decode(m_last, m, &why);
            }
            return decoded && m.kind != WIRE_EVENT;
        });
        return m;
    }

    /* The data of the server's disconnect once it came (waiting for it), else -1. */
    int64_t disconnect_data()
    {
        if (m_disconnect < 0) {
            wait([&](const ENetEvent& ev) {
                if (ev.type == ENET_EVENT_TYPE_RECEIVE) {
                    enet_packet_destroy(ev.packet);
                }
                if (ev.type == ENET_EVENT_TYPE_DISCONNECT) {
                    m_disconnect = static_cast<int64_t>(ev.data);
                    return true;
                }
                return false;
            });
        }
        return m_disconnect;
    }

private:
    bool wait(const std::function<bool(const ENetEvent&)>& done)
    {
        const double deadline = tarrow_test::monotonic_seconds() + k_wait_seconds;
        ENetEvent ev;
        while (tarrow_test::monotonic_seconds() < deadline) {
            if (enet_host_service(m_host, &ev, 10) > 0 && done(ev)) {
                return true;
            }
        }
        return false;
    }

    ENetHost* m_host = nullptr;
    ENetPeer* m_peer = nullptr;
    int64_t m_disconnect = -1;
    std::vector<uint8_t> m_last;
};

}

#endif
