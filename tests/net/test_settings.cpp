/* The net plugin's "net" settings read alone: defaults, every key taken,
 * hostile values warned about and the default kept, the secret never
 * repeated, and the server address of --connect. */
#include <gtest/gtest.h>
#include <stdio.h>

#include <functional>

#include <string>
#include <vector>

#include "settings.h"
#include "yaml_text.h" /* parse */
#include "tarrow/yaml.h"

namespace {

// Holds the warnings of the latest read(), which empties it before parsing. It is global because
// collect() makes no use of its context pointer.
std::vector<std::string> g_warnings;

// Passed to net_settings_read as its warning callback. push_back builds a std::string from the
// message, so the text has to stay valid only during the call.
void collect(void* context, const char* message)
{
    (void)context;
    g_warnings.push_back(message);
}

/* The settings of a "net" section given as YAML text. */
net_settings read(const std::string& text)
{
    g_warnings.clear();
    ptree* doc = tarrow_test::parse(text);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and so
    // cannot be used in a function that returns one. After a failed parse the function therefore
    // carries on with a null document.
    EXPECT_NE(doc, nullptr) << text;
    net_settings s = net_settings_read(doc, collect, nullptr);
    // The tree goes away before the caller looks at the result, so net_settings must own its
    // strings and lists instead of pointing into the document.
    yaml_destroy(doc);
    return s;
}

// Brackets each test with yaml_init and yaml_deinit, which read() relies on. The address test
// below parses no YAML and so uses a plain TEST.
class NetSettings : public testing::Test {
protected:
    void SetUp() override { yaml_init(); }
    void TearDown() override { yaml_deinit(); }
};

TEST_F(NetSettings, DefaultsAreSafe)
{
    // A null document stands for a configuration with no "net" section at all. It has to give
    // usable defaults, not a failure.
    const net_settings s = net_settings_read(nullptr, collect, nullptr);
    EXPECT_EQ(s.port, 7777);
    EXPECT_EQ(s.max_clients, 32u);
    EXPECT_TRUE(s.secret.empty());
    EXPECT_TRUE(s.remote.empty());
    EXPECT_TRUE(s.events.empty());
    EXPECT_TRUE(s.unreliable.empty());
    EXPECT_EQ(s.on_server_lost, net_lost_action::end_game);
}

TEST_F(NetSettings, TakesEveryKey)
{
    // The three name lists are written in three shapes: remote as an inline list, events as a
    // block list and unreliable as a single name. lost_menu and lost_screen have to be there too,
    // since "menu" without them falls back to end_game with a warning.
    const net_settings s = read("port: 9000\nmax_clients: 4\nsecret: s3cret\nconnect_timeout_ms: 700\n"
                                "handshake_timeout_ms: 800\ntimeout_ms: 2000\nremote: [a.b, c.d, a.b]\n"
                                "events:\n  - e.f\nunreliable: e.f\nrate_limit: 5\nrate_burst: 6\nqueue_limit: 7\n"
                                "max_packet: 100\npoll_wait_ms: 5\non_server_lost: menu\nlost_menu: main\nlost_screen: lost\n");
    // The streamed g_warnings[0] is evaluated only when the check fails, and then the vector has
    // at least one entry.
    EXPECT_TRUE(g_warnings.empty()) << g_warnings[0];
    EXPECT_EQ(s.port, 9000);
    EXPECT_EQ(s.max_clients, 4u);
    EXPECT_EQ(s.secret, "s3cret");
    EXPECT_EQ(s.connect_timeout_ms, 700u);
    EXPECT_EQ(s.handshake_timeout_ms, 800u);
    EXPECT_EQ(s.timeout_ms, 2000u);
    EXPECT_EQ(s.remote, (std::vector<std::string>{"a.b", "c.d"})) << "a name listed twice is kept once";
    EXPECT_EQ(s.events, std::vector<std::string>{"e.f"});
    EXPECT_EQ(s.unreliable, std::vector<std::string>{"e.f"});
    EXPECT_EQ(s.rate_limit, 5u);
    EXPECT_EQ(s.rate_burst, 6u);
    EXPECT_EQ(s.queue_limit, 7u);
    EXPECT_EQ(s.max_packet, 100u);
    EXPECT_EQ(s.poll_wait_ms, 5u);
    EXPECT_EQ(s.on_server_lost, net_lost_action::menu);
    EXPECT_EQ(s.lost_menu, "main");
    EXPECT_EQ(s.lost_screen, "lost");
}

TEST_F(NetSettings, WarnsAboutHostileValuesAndKeepsTheDefault)
{
    struct hostile {
        const char* yaml;
        const char* warning;
        // A predicate for each row, because the field that must have kept its value differs from
        // row to row.
        std::function<bool(const net_settings&)> kept;
    };
    // Rows compare with a default-constructed object instead of literals, so a changed default
    // needs no edit here. The lambdas capture it by reference, so it must outlive the table.
    const net_settings defaults;
    // Several rows sit just outside a limit, such as ports 0 and 65536 or a poll wait of 1001. The
    // longest port is 2^64 + 1, which would wrap to 1 in 64-bit arithmetic and pass as valid. The
    // quotes in ' 2000' keep the leading space, so an in-range number is refused for its form
    // alone. List items are numbered from 0, so 'has space' is item 1 while its good neighbours
    // a.b and c.d are kept.
    const hostile cases[] = {
        {"port: 0", "Ignored setting \"net.port\": not a whole number from 1 to 65535",
         [&](const net_settings& s) { return s.port == defaults.port; }},
        {"port: 65536", "Ignored setting \"net.port\": not a whole number from 1 to 65535",
         [&](const net_settings& s) { return s.port == defaults.port; }},
        {"port: -1", "Ignored setting \"net.port\": not a whole number from 1 to 65535",
         [&](const net_settings& s) { return s.port == defaults.port; }},
        {"port: 80x", "Ignored setting \"net.port\": not a whole number from 1 to 65535",
         [&](const net_settings& s) { return s.port == defaults.port; }},
        {"port: 18446744073709551617", "Ignored setting \"net.port\": not a whole number from 1 to 65535",
         [&](const net_settings& s) { return s.port == defaults.port; }},
        {"max_clients: 5000", "Ignored setting \"net.max_clients\": not a whole number from 1 to 4000",
         [&](const net_settings& s) { return s.max_clients == defaults.max_clients; }},
        {"timeout_ms: ' 2000'", "Ignored setting \"net.timeout_ms\": not a whole number from 1000 to 600000",
         [&](const net_settings& s) { return s.timeout_ms == defaults.timeout_ms; }},
        {"max_packet: 1", "Ignored setting \"net.max_packet\": not a whole number from 64 to 1048576",
         [&](const net_settings& s) { return s.max_packet == defaults.max_packet; }},
        {"poll_wait_ms: 1001", "Ignored setting \"net.poll_wait_ms\": not a whole number from 0 to 1000",
         [&](const net_settings& s) { return s.poll_wait_ms == defaults.poll_wait_ms; }},
        {"rate_limit: 0", "Ignored setting \"net.rate_limit\": not a whole number from 1 to 100000",
         [&](const net_settings& s) { return s.rate_limit == defaults.rate_limit; }},
        {"secret: ''", "Ignored setting \"net.secret\": a secret has 1 to 256 bytes; none is set",
         [](const net_settings& s) { return s.secret.empty(); }},
        {"remote: [a.b, 'has space', {x: y}, c.d]", "Ignored item 1 of setting \"net.remote\": not a name",
         [](const net_settings& s) { return s.remote == std::vector<std::string>{"a.b", "c.d"}; }},
        {"remote: {x: y}", "Ignored item 0 of setting \"net.remote\": not a name",
         [](const net_settings& s) { return s.remote.empty(); }},
        {"events: \"tab\\there\"", "Ignored setting \"net.events\": not a name or a list of names",
         [](const net_settings& s) { return s.events.empty(); }},
        {"on_server_lost: explode", "Ignored setting \"net.on_server_lost\": it is \"end\" or \"menu\"",
         [](const net_settings& s) { return s.on_server_lost == net_lost_action::end_game; }},
        {"on_server_lost: menu",
         "Setting \"net.on_server_lost\" is \"menu\" without \"net.lost_menu\" and \"net.lost_screen\"; a lost server "
         "ends the game",
         [](const net_settings& s) { return s.on_server_lost == net_lost_action::end_game; }},
    };
    for (const hostile& h : cases) {
        const net_settings s = read(h.yaml);
        // ASSERT, because the next line reads element 0. Only that first warning is compared,
        // since a row may hold more than one bad item, as the remote list does.
        ASSERT_FALSE(g_warnings.empty()) << h.yaml;
        EXPECT_EQ(g_warnings[0], h.warning) << h.yaml;
        EXPECT_TRUE(h.kept(s)) << h.yaml;
    }
}

TEST_F(NetSettings, NeverRepeatsTheSecret)
{
    // 300 bytes is past the limit of 256. With one repeated letter, a message quoting four or more
    // bytes from anywhere in the secret would contain "kkkk".
    const std::string long_secret(300, 'k');
    const net_settings s = read("secret: " + long_secret + "\n");
    EXPECT_TRUE(s.secret.empty()) << "a secret past 256 bytes is refused";
    ASSERT_EQ(g_warnings.size(), 1u);
    EXPECT_EQ(g_warnings[0].find("kkkk"), std::string::npos) << g_warnings[0];
}

TEST(NetAddress, SplitsHostAndPortAndRefusesTheRest)
{
    struct address_case {
        const char* text;
        bool ok;
        const char* host;
        uint16_t port;
    };
    // Port 65536 would become 0 if it were cut to 16 bits before the range check, so the range has
    // to be tested on the wider number. The other refused rows lack a host, a colon or port
    // digits, or have stray characters in the port or a space in the host.
    const address_case cases[] = {
        {"127.0.0.1:7777", true, "127.0.0.1", 7777},
        {"example.org:1", true, "example.org", 1},
        {"h:65535", true, "h", 65535},
        {"h:65536", false, "", 0},
        {"h:0", false, "", 0},
        {":7777", false, "", 0},
        {"h", false, "", 0},
        {"h:", false, "", 0},
        {"h:77x", false, "", 0},
        {"two words:77", false, "", 0},
    };
    for (const address_case& c : cases) {
        std::string host;
        uint16_t port = 0;
        EXPECT_EQ(net_parse_address(c.text, host, port), c.ok) << c.text;
        // Host and port are compared only for accepted addresses. What they hold after a refusal
        // is left open, so callers should look at the result first.
        if (c.ok) {
            EXPECT_EQ(host, c.host) << c.text;
            EXPECT_EQ(port, c.port) << c.text;
        }
    }
    std::string host;
    uint16_t port = 0;
    EXPECT_FALSE(net_parse_address(nullptr, host, port));
}

}
