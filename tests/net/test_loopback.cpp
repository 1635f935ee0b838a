/* The net plugin on the loopback interface with real ENet: a server game in
 * a child process and headless client games here, joined, calling the
 * server's services and receiving its events; hostile peers refused and
 * dropped while the server keeps serving the others. */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture_stderr.h"
#include "every_value.h"
#include "loopback.h"

using namespace net_test;

namespace {

class NetLoopback : public testing::Test {
protected:
    void SetUp() override
    {
        g_arrived.clear();
        game_init();
        yaml_init();
    }

    void TearDown() override
    {
        for (game* g : m_clients) {
            game_destroy(g);
        }
        m_clients.clear();
        yaml_deinit();
        game_deinit();
        plugins_set_directory(nullptr);
    }

    /* A client game named name that joins the server with the settings
     * (the secret given, or the tests' own), and records the listed events;
     * null when its net plugin did not start. */
    game* join(const char* name, const std::string& settings = "",
               std::vector<const char*> recorded = {"probe.echoed", "probe.told", "probe.membership",
                                                    "net.disconnected"},
               std::initializer_list<const char*> modules = {"net_module"})
    {
        game* g = game_create(name, GAME_MODE_HOST);
        EXPECT_NE(g, nullptr);
        game_set_setting(g, "net.connect", server_address().c_str());
        const bool own_secret = settings.find("secret:") != std::string::npos;
        file_net_settings(g, (own_secret ? "" : std::string("secret: ") + k_secret + "\n") +
                                 "connect_timeout_ms: 20000\n" + settings);
        if (!load(g, modules)) {
            game_destroy(g);
            return nullptr;
        }
        for (const char* e : recorded) {
            event_register_listener(g, e, record_event);
        }
        m_clients.push_back(g);
        return g;
    }

    /* Calls the game's service of that name with the vector; its int32_t result (-1 when it stores none). */
    static int32_t call(game* g, const char* name, std::vector<void*> argv)
    {
        service* svc = service_get(g, name);
        EXPECT_NE(svc, nullptr) << name;
        int32_t result = -1;
        if (svc != nullptr) {
            svc->exec(svc, &result, argv.data());
        }
        return result;
    }

    bool pump_until_arrived(const std::string& text) { return pump_until(m_clients, [&] { return arrived(text); }); }

    /* Leaves the game: its plugins stop (the net plugin disconnects) and it goes. */
    void leave(game* g)
    {
        std::erase(m_clients, g);
        game_destroy(g);
    }

    std::vector<game*> m_clients;
};

TEST_F(NetLoopback, ConnectsAndOffersTheRemoteServicesWithTheirTypes)
{
    server_process server;
    game* c1 = nullptr;
    /* net.connected fires inside the net plugin's start: the stand-in, started before it, sees it. */
    const std::string log = tarrow_test::capture_stderr(
        [&] { c1 = join("c1", "", {}, {"menu_stand_in", "net_module"}); });
    ASSERT_NE(c1, nullptr) << log << server.log();
    EXPECT_NE(log.find("Connected to " + server_address() + " as client 1"), std::string::npos) << log;
    EXPECT_NE(log.find("c1/menu_stand_in: saw net.connected"), std::string::npos) << log;

    service* echo = service_get(c1, "probe.echo");
    ASSERT_NE(echo, nullptr);
    ASSERT_EQ(echo->type_info->argument_count, 12u);
    EXPECT_STREQ(echo->type_info->argument_type_strs[10], "const char*");
    EXPECT_STREQ(echo->type_info->argument_type_strs[11], "const wchar_t*");
    EXPECT_NE(event_get(c1, "probe.echoed"), nullptr);
    /* Not on the allow-list, or unable to travel: not offered. */
    EXPECT_EQ(service_get(c1, "probe.raw"), nullptr);
    EXPECT_EQ(service_get(c1, "probe.hidden"), nullptr);
    EXPECT_TRUE(server.wait_for_log("Client 1 joined from 127.0.0.1:"));
    EXPECT_TRUE(server.wait_for_log("\"probe.raw\" is not offered to clients: argument 1 is a pointer or a raw buffer"));
    EXPECT_EQ(server.log().find(k_secret), std::string::npos) << "the secret is never logged";
}

/* Through the proxy service and through net.call, every argument arrives
 * as its type and comes back in the event the server fires. */
TEST_F(NetLoopback, CallsArriveTypedAndTheirEventsComeBack)
{
    server_process server;
    game* c1 = join("c1");
    ASSERT_NE(c1, nullptr) << server.log();
    struct way {
        const char* service;
        bool with_name;
    };
    for (way w : {way{"probe.echo", false}, way{"net.call", true}}) {
        g_arrived.clear();
        every_value values;
        std::vector<void*> argv = values.argv();
        if (w.with_name) {
            argv.insert(argv.begin(), const_cast<char*>("probe.echo"));
        }
        const int32_t sent = call(c1, w.service, argv);
        if (w.with_name) {
            EXPECT_EQ(sent, 1);
        }
        EXPECT_TRUE(pump_until_arrived(std::string("c1: probe.echoed") + k_every_value_text)) << w.service;
    }
}

/* To everyone or to one, on the reliable channel or, for an event the
 * settings mark unreliable, on the unreliable one. */
TEST_F(NetLoopback, BroadcastsAnEventToEveryClientOrToOne)
{
    for (const char* settings : {"", "unreliable: [probe.told]\npoll_wait_ms: 20\n"}) {
        g_arrived.clear();
        server_process server(settings);
        game* c1 = join("c1");
        game* c2 = join("c2");
        ASSERT_TRUE(c1 != nullptr && c2 != nullptr) << server.log();
        uint32_t everyone = 0, second = 2;
        int32_t seven = 7, nine = 9;
        call(c1, "probe.tell", {&everyone, &seven});
        EXPECT_TRUE(pump_until_arrived("c1: probe.told(7)")) << settings;
        EXPECT_TRUE(pump_until_arrived("c2: probe.told(7)")) << settings;
        call(c1, "probe.tell", {&second, &nine});
        /* Calls of one client arrive in order: the echo after it comes back after it. */
        every_value values;
        call(c1, "probe.echo", values.argv());
        EXPECT_TRUE(pump_until_arrived(std::string("c1: probe.echoed") + k_every_value_text));
        EXPECT_TRUE(pump_until_arrived("c2: probe.told(9)")) << settings;
        EXPECT_FALSE(arrived("c1: probe.told(9)")) << settings;
        leave(c1);
        leave(c2);
    }
}

/* Each hostile join is refused with its reason, and a good client joins
 * and is served afterwards. */
TEST_F(NetLoopback, RefusesHostileJoinsAndKeepsServing)
{
    server_process server("handshake_timeout_ms: 1000\n");
    struct hostile {
        const char* what;
        uint32_t connect_data;
        std::vector<uint8_t> first_packet;
        int64_t reason;
        const char* server_says;
    };
    const hostile cases[] = {
        {"wrong protocol version at connect", k_wire_connect_data + 1, {}, WIRE_REASON_VERSION,
         "wrong protocol version"},
        {"wrong protocol version in HELLO", k_wire_connect_data, wire_encode_hello(k_wire_version + 1, k_secret),
         WIRE_REASON_VERSION, "wrong protocol version"},
        {"wrong secret", k_wire_connect_data, wire_encode_hello(k_wire_version, "open sesamE"), WIRE_REASON_SECRET,
         "wrong secret"},
        {"secret one byte short", k_wire_connect_data, wire_encode_hello(k_wire_version, "open sesam"),
         WIRE_REASON_SECRET, "wrong secret"},
        {"a call before the handshake", k_wire_connect_data, wire_encode_named(WIRE_CALL, "probe.noop", {{0}}),
         WIRE_REASON_PROTOCOL, "a message before the handshake"},
        {"garbage", k_wire_connect_data, {0xFF, 0x00, 0x13, 0x37}, WIRE_REASON_PROTOCOL, "does not decode"},
        {"a length past the end", k_wire_connect_data, {WIRE_HELLO, 1, 0, 0xFF, 0xFF, 'x'}, WIRE_REASON_PROTOCOL,
         "runs past the end"},
        {"silence after connecting", k_wire_connect_data, {}, WIRE_REASON_HANDSHAKE_TIMEOUT,
         "no handshake within net.handshake_timeout_ms"},
    };
    for (const hostile& h : cases) {
        raw_peer peer;
        const bool connected = peer.connect(h.connect_data);
        if (h.connect_data == k_wire_connect_data) {
            ASSERT_TRUE(connected) << h.what;
        }
        if (!h.first_packet.empty()) {
            peer.send(h.first_packet);
        }
        EXPECT_EQ(peer.disconnect_data(), h.reason) << h.what;
        EXPECT_TRUE(server.wait_for_log(h.server_says)) << h.what << "\n" << server.log();
    }
    game* good = join("good");
    ASSERT_NE(good, nullptr) << server.log();
    every_value values;
    call(good, "probe.echo", values.argv());
    EXPECT_TRUE(pump_until_arrived(std::string("good: probe.echoed") + k_every_value_text));
}

TEST_F(NetLoopback, AClientWithTheWrongSecretDoesNotStart)
{
    server_process server;
    game* c = nullptr;
    const std::string log = tarrow_test::capture_stderr([&] { c = join("c", "secret: not it\n"); });
    EXPECT_EQ(c, nullptr);
    EXPECT_NE(log.find("Could not join the server " + server_address() + ": wrong secret"), std::string::npos) << log;
    EXPECT_EQ(log.find("not it"), std::string::npos) << "the secret is never logged";
}

/* A joined peer's calls outside the allow-list, to a service the game
 * lacks or with wrong argument types are answered with ERROR; the peer
 * stays joined and the server goes on. */
TEST_F(NetLoopback, RefusesCallsTheAllowListDoesNotHoldOrWithWrongTypes)
{
    server_process server;
    raw_peer peer;
    ASSERT_TRUE(peer.connect(k_wire_connect_data));
    ASSERT_TRUE(peer.join()) << server.log();
    std::vector<uint8_t> one_int;
    int32_t value = 3;
    {
        const char* types[] = {"int32_t"};
        call_type_info* info = dynamic_call_create_type_info("void", 1, types);
        void* argv[] = {&value};
        const char* why = nullptr;
        ASSERT_TRUE(wire_encode_arguments(info, argv, one_int, &why));
        dynamic_call_destroy_type_info(info);
    }
    struct refused_call {
        const char* service;
        std::vector<uint8_t> arguments;
        const char* why;
    };
    const refused_call cases[] = {
        {"game.quit", {0}, "not a remote service (net.remote)"},
        {"probe.hidden", {0}, "not a remote service (net.remote)"},
        {"probe.raw", {0}, "an argument is a pointer or a raw buffer"},
        {"probe.echo", one_int, "wrong argument types: the count differs"},
        {"probe.tell", {2, TYPE_UINT32, 0, 0, 0, 0, TYPE_FLOAT, 0, 0, 0, 0}, "wrong argument types"},
    };
    for (const refused_call& c : cases) {
        peer.send(wire_encode_named(WIRE_CALL, c.service, c.arguments));
        const wire_message reply = peer.next_message();
        EXPECT_EQ(reply.kind, WIRE_ERROR) << c.service;
        EXPECT_EQ(reply.name, c.service);
        EXPECT_EQ(reply.text, c.why) << c.service;
    }
    /* A packet past net.max_packet is not taken (ENet discards it, or the plugin drops the peer). */
    peer.send(std::vector<uint8_t>(64 * 1024, WIRE_CALL));
    game* c1 = join("c1");
    ASSERT_NE(c1, nullptr) << server.log();
    EXPECT_EQ(call(c1, "net.call", {const_cast<char*>("probe.hidden")}), 0);
    every_value values;
    call(c1, "probe.echo", values.argv());
    EXPECT_TRUE(pump_until_arrived(std::string("c1: probe.echoed") + k_every_value_text));
    EXPECT_EQ(server.log().find("[error]"), std::string::npos) << server.log();
}

/* Past the rate or past the packets taken in one frame, a client is
 * dropped with a line saying which limit; the other client goes on. */
TEST_F(NetLoopback, DropsAFloodingClientWhileOthersKeepWorking)
{
    struct limit_case {
        const char* settings;
        const char* says;
    };
    const limit_case cases[] = {
        {"rate_limit: 20\nrate_burst: 40\n", "more calls than the rate limit allows (flooding)"},
        {"rate_limit: 100000\nrate_burst: 100000\nqueue_limit: 4\n",
         "more packets in one frame than the queue limit (flooding)"},
    };
    for (const limit_case& c : cases) {
        g_arrived.clear();
        server_process server(c.settings);
        game* flooder = join("flooder");
        game* calm = join("calm");
        ASSERT_TRUE(flooder != nullptr && calm != nullptr) << server.log();
        for (int i = 0; i < 2000; ++i) {
            call(flooder, "probe.noop", {});
        }
        EXPECT_TRUE(pump_until_arrived("flooder: net.disconnected()")) << server.log();
        EXPECT_TRUE(server.wait_for_log("Dropped client 1 (127.0.0.1:")) << server.log();
        EXPECT_NE(server.log().find(c.says), std::string::npos) << server.log();
        EXPECT_TRUE(pump_until_arrived("calm: probe.membership(1, 0)"));
        EXPECT_FALSE(arrived("calm: net.disconnected()"));
        every_value values;
        call(calm, "probe.echo", values.argv());
        EXPECT_TRUE(pump_until_arrived(std::string("calm: probe.echoed") + k_every_value_text));
        leave(flooder);
        leave(calm);
    }
}

TEST_F(NetLoopback, ALeaveAndARejoinFireTheServerEvents)
{
    server_process server;
    game* watcher = join("watcher");
    ASSERT_NE(watcher, nullptr) << server.log();
    game* visitor = join("visitor");
    ASSERT_NE(visitor, nullptr);
    EXPECT_TRUE(pump_until_arrived("watcher: probe.membership(2, 1)"));
    leave(visitor);
    EXPECT_TRUE(pump_until_arrived("watcher: probe.membership(2, 0)"));
    EXPECT_TRUE(server.wait_for_log("Client 2 left (disconnected"));
    visitor = join("visitor");
    ASSERT_NE(visitor, nullptr);
    EXPECT_TRUE(pump_until_arrived("watcher: probe.membership(3, 1)"));
}

/* When the server goes away a client ends its game, or shows the screen
 * the settings name and keeps running, saying why either way. */
TEST_F(NetLoopback, AClientWhoseServerGoesAwayEndsItsGameOrShowsAScreen)
{
    struct lost_case {
        const char* settings;
        bool ends;
        const char* says;
    };
    const lost_case cases[] = {
        {"", true, "(server shutting down); ending the game"},
        {"on_server_lost: menu\nlost_menu: main\nlost_screen: lost\n", false, "(server shutting down); back to the menu"},
    };
    for (const lost_case& c : cases) {
        g_arrived.clear();
        server_process server;
        game* client = join("client", c.settings, {"net.disconnected", "stand_in.screen_shown"},
                            {"menu_stand_in", "net_module"});
        ASSERT_NE(client, nullptr) << server.log();
        EXPECT_EQ(server.stop(), 0) << server.log();
        const std::string log = tarrow_test::capture_stderr(
            [&] { EXPECT_TRUE(pump_until_arrived("client: net.disconnected()")); });
        EXPECT_NE(log.find("Lost the server " + server_address() + " " + c.says), std::string::npos) << log;
        EXPECT_EQ(game_has_ended(client) == 1, c.ends);
        EXPECT_EQ(arrived("client: stand_in.screen_shown(\"main\", \"lost\")"), !c.ends);
        leave(client);
    }
}

}

namespace {

/* The menu file alone binds a button to the remote "probe.tell": its string
 * arguments are converted by the proxy's types when the menu loads, and a
 * click sends the call, whose broadcast comes back. */
TEST_F(NetLoopback, AMenuButtonCallsARemoteServiceFromTheMenuFileAlone)
{
    server_process server;
    tarrow_test::ScratchDir folder;
    folder.write("remote.yml", "name: remote\nstart_screen: s\nscreens:\n  - name: s\n    buttons:\n"
                               "      - text: Add\n        position: {x: 0.0, y: 0.0}\n        size: {x: 0.5, y: 0.2}\n"
                               "        action:\n          service: probe.tell\n          argv: [\"0\", \"42\"]\n");
    assets_set_game_folder(folder.path().c_str());
    game* g = game_create("menu", GAME_MODE_HOST);
    ASSERT_NE(g, nullptr);
    m_clients.push_back(g);
    game_set_setting(g, "net.connect", server_address().c_str());
    file_net_settings(g, std::string("secret: ") + k_secret + "\nconnect_timeout_ms: 20000\n");
    ASSERT_TRUE(tarrow_test::load_modules(g, TARROW_MODULE_DIR,
                                          {"stand_in_renderer", "input_module", "menu_module", "net_module"},
                                          TARROW_STAND_IN_DIR))
        << server.log();
    event_register_listener(g, "probe.told", record_event);
    uint32_t menu = 0;
    service* load = service_get(g, "menu.load");
    ASSERT_NE(load, nullptr);
    void* load_argv[] = {const_cast<char*>("remote.yml")};
    load->exec(load, &menu, load_argv);
    ASSERT_NE(menu, 0u);

    double x = 0.0, y = 0.0;
    uint32_t left = 0;
    void* position[] = {&x, &y};
    void* button[] = {&left};
    event_fire(event_get(g, "renderer_gl.mouse_move"), position);
    event_fire(event_get(g, "renderer_gl.mouse_button_press"), button);
    event_fire(event_get(g, "renderer_gl.mouse_button_release"), button);
    EXPECT_TRUE(pump_until_arrived("menu: probe.told(42)")) << server.log();
    assets_clear_folders();
}

}

namespace {

/* Without -s or --connect the plugin does nothing and says nothing; its
 * services refuse outside their role with a warning and a result of 0. */
TEST_F(NetLoopback, AnIdlePluginIsSilentAndItsServicesRefuse)
{
    game* g = game_create("idle", GAME_MODE_HOST);
    ASSERT_NE(g, nullptr);
    m_clients.push_back(g);
    const std::string start = tarrow_test::capture_stderr([&] { ASSERT_TRUE(load(g, {"net_module"})); });
    EXPECT_EQ(start, "");
    uint32_t everyone = 0;
    struct refusal {
        const char* service;
        std::vector<void*> argv;
        const char* says;
    };
    const refusal cases[] = {
        {"net.call", {const_cast<char*>("probe.echo")}, "\"net.call\" needs a service name and a client game"},
        {"net.call", {nullptr}, "\"net.call\" needs a service name and a client game"},
        {"net.broadcast", {const_cast<char*>("probe.told"), &everyone},
         "\"net.broadcast\" needs an event name and a server game"},
    };
    for (const refusal& r : cases) {
        int32_t result = -1;
        const std::string log = tarrow_test::capture_stderr([&] { result = call(g, r.service, r.argv); });
        EXPECT_EQ(result, 0) << r.service;
        EXPECT_NE(log.find(r.says), std::string::npos) << log;
    }
}

}

namespace {

/* A client's calls arrive in the order made, and the events they fire come
 * back in that order too (both on the reliable channel). */
TEST_F(NetLoopback, CallsOfOneClientArriveInOrder)
{
    server_process server;
    game* c1 = join("c1", "", {"probe.told"});
    ASSERT_NE(c1, nullptr) << server.log();
    uint32_t everyone = 0;
    std::vector<std::string> expected;
    for (int32_t i = 1; i <= 100; ++i) {
        call(c1, "probe.tell", {&everyone, &i});
        expected.push_back("c1: probe.told(" + std::to_string(i) + ")");
    }
    EXPECT_TRUE(pump_until_arrived("c1: probe.told(100)")) << server.log();
    EXPECT_EQ(g_arrived, expected);
}

}
