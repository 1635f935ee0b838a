/* The shared counter over the network, end to end: a dedicated server (the
 * real launcher with -s) and clients connected to it over the loopback
 * interface, from a copy of examples/counter/net. Window clients run under
 * this test's Xvfb and are clicked with xdotool; headless clients have no
 * renderer and only log. Every client shows each count once, in order,
 * after clicks on either window (both drawing the same caption); a client
 * that leaves (interrupted, quitting or closing its window) and joins again
 * gets the current count; stopping the server ends every client with status
 * 0 and a message saying why; a wrong secret is refused; and the server
 * refuses calls its allow-list lacks (sent by a raw ENet client that skips
 * the client's own checks) while it still takes the one it lists. Every
 * wait is on a condition, with generous bounds. */
#include <enet/enet.h>
#include <gmock/gmock.h>
#include <netinet/in.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "child_process.h"
#include "hmac.h" /* hmac_sha256: the join proof */
#include "launched_game.h"
#include "scratch_dir.h"
#include "x11_helper.h"

/* Last: Xlib's macros (None, Bool, Status) would break the headers above. */
#include <X11/Xlib.h>

namespace fs = std::filesystem;
using tarrow_test::monotonic_seconds;
using tarrow_test::read_file;
using tarrow_test::sleep_ms;
using testing::HasSubstr;
using testing::Not;

namespace {

/* Bounds of every wait: generous, for a loaded machine and sanitized builds. */
const double k_start_seconds = 60.0;
const double k_wait_seconds = 30.0;
const double k_exit_seconds = 60.0;

const char* const k_secret = "shared-counter"; /* as examples/counter/net/cfg has it */

/* What the window clients show (cfg/menu.yml, and the caption at y 0.75). */
const int k_width = 800;
const int k_height = 600;
const int k_add_x = 400, k_add_y = 300;
const int k_quit_x = 400, k_quit_y = 420;
struct area {
    int left, top, right, bottom;
};
const area k_caption = {200, 30, 600, 130};

using pixels = std::vector<tarrow_test::rgba>;

/* The caption's pixels out of a frame (rows come bottom up); empty for an
 * empty frame. */
pixels caption_of(const pixels& frame)
{
    pixels out;
    if (frame.size() != static_cast<size_t>(k_width) * k_height) {
        return out;
    }
    for (int y = k_caption.top; y < k_caption.bottom; ++y) {
        for (int x = k_caption.left; x < k_caption.right; ++x) {
            out.push_back(frame[static_cast<size_t>(k_height - 1 - y) * k_width + x]);
        }
    }
    return out;
}

/* How many times the text occurs in the log. */
size_t count_of(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++n;
    }
    return n;
}

/* Pixels bright enough to be text on the dark clear colour. */
int bright(const pixels& caption)
{
    return static_cast<int>(
        std::count_if(caption.begin(), caption.end(), [](const auto& c) { return c.r + c.g + c.b >= 450; }));
}

/* A UDP port nothing listens on now (the kernel's pick; free again once
 * closed, so the server can take it). */
uint16_t free_udp_port()
{
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        if (fd >= 0) {
            close(fd);
        }
        return 0;
    }
    close(fd);
    return ntohs(address.sin_port);
}

/* The plugin folder of the example's modules, for the launchers' children. */
std::string g_plugin_path;
void prepare_child()
{
    setenv("TARROW_PLUGIN_PATH", g_plugin_path.c_str(), 1);
    tarrow_test::keep_mesa_loaded();
}

int ignore_x_error(Display*, XErrorEvent*) { return 0; } /* e.g. reading a window not mapped yet */

/* One launcher of the test: its pid (-1 once ended), its log and, for a
 * window client, its window. */
struct launched {
    pid_t pid = -1;
    std::string log_name;
    std::string title; /* the window's title; empty for no window */
    unsigned long window = 0;
};

/* ---- A raw ENet client, speaking the net plugin's wire format itself ---- */
/* Written from docs/net.md ("Wire format"), not with the plugin's own codec,
 * so that the format as documented is what a server is checked to speak;
 * only the join proof's HMAC-SHA-256, a standard primitive checked against
 * its published vectors in tests/net, is the plugin's. */

const uint32_t k_protocol_version = 1;
const uint32_t k_connect_data = 0x54520000u | k_protocol_version;
enum message_kind : uint8_t {
    HELLO = 1,
    WELCOME = 2,
    REFUSED = 3,
    CALL = 4,
    EVENT = 5,
    ERROR_REPLY = 6,
    CHALLENGE = 7
};
const size_t k_challenge_size = 32;
const uint8_t k_tag_int32 = 6;
const uint8_t k_tag_uint32 = 7;
const uint8_t k_tag_string = 14;

void put_u16(std::string* out, uint16_t v)
{
    out->push_back(static_cast<char>(v & 0xff));
    out->push_back(static_cast<char>(v >> 8));
}
void put_u32(std::string* out, uint32_t v)
{
    for (int i = 0; i < 4; ++i) {
        out->push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    }
}
void put_str(std::string* out, const std::string& text)
{
    put_u16(out, static_cast<uint16_t>(text.size()));
    *out += text;
}

/* Reads the wire's little-endian fields from a received message; a read
 * past the end sets bad and yields zeros. */
struct reader {
    const std::string& bytes;
    size_t at = 0;
    bool bad = false;
    uint32_t unsigned_of(size_t size)
    {
        if (at + size > bytes.size()) {
            bad = true;
            return 0;
        }
        uint32_t v = 0;
        for (size_t i = 0; i < size; ++i) {
            v |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
        }
        at += size;
        return v;
    }
    std::string str()
    {
        const uint32_t size = unsigned_of(2);
        if (bad || at + size > bytes.size()) {
            bad = true;
            return {};
        }
        std::string text = bytes.substr(at, size);
        at += size;
        return text;
    }
};

/* The services and events a WELCOME offers, by name. */
struct welcome {
    std::vector<std::string> services;
    std::vector<std::string> events;
};

welcome read_welcome(const std::string& message)
{
    welcome out;
    reader r{message};
    r.unsigned_of(1); /* the kind */
    r.unsigned_of(4); /* the client id */
    const uint32_t services = r.unsigned_of(2);
    for (uint32_t i = 0; i < services && !r.bad; ++i) {
        out.services.push_back(r.str());
        r.str(); /* the return type */
        const uint32_t arguments = r.unsigned_of(1);
        for (uint32_t a = 0; a < arguments; ++a) {
            r.str();
        }
    }
    const uint32_t events = r.unsigned_of(2);
    for (uint32_t i = 0; i < events && !r.bad; ++i) {
        out.events.push_back(r.str());
        r.unsigned_of(1); /* flags */
        const uint32_t arguments = r.unsigned_of(1);
        for (uint32_t a = 0; a < arguments; ++a) {
            r.str();
        }
    }
    return out;
}

class raw_client {
public:
    raw_client() { m_host = enet_host_create(nullptr, 1, 2, 0, 0); }
    ~raw_client()
    {
        if (m_peer != nullptr) {
            enet_peer_reset(m_peer);
        }
        if (m_host != nullptr) {
            enet_host_destroy(m_host);
        }
    }
    raw_client(const raw_client&) = delete;
    raw_client& operator=(const raw_client&) = delete;

    /* Connects with the protocol's connect data; true once ENet says so. */
    bool connect(uint16_t port)
    {
        ENetAddress address{};
        enet_address_set_host(&address, "127.0.0.1");
        address.port = port;
        m_peer = m_host != nullptr ? enet_host_connect(m_host, &address, 2, k_connect_data) : nullptr;
        ENetEvent event;
        return m_peer != nullptr && next(&event, k_wait_seconds) && event.type == ENET_EVENT_TYPE_CONNECT;
    }

    void send(const std::string& message)
    {
        ENetPacket* packet = enet_packet_create(message.data(), message.size(), ENET_PACKET_FLAG_RELIABLE);
        enet_peer_send(m_peer, 0, packet);
        enet_host_flush(m_host);
    }

    /* The next message of the kind (others are skipped), empty when none
     * came in time; *disconnected tells whether the server hung up. */
    std::string receive(uint8_t kind, bool* disconnected = nullptr)
    {
        const double deadline = monotonic_seconds() + k_wait_seconds;
        ENetEvent event;
        while (next(&event, deadline - monotonic_seconds())) {
            if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
                m_peer = nullptr;
                if (disconnected != nullptr) {
                    *disconnected = true;
                }
                return {};
            }
            if (event.type == ENET_EVENT_TYPE_RECEIVE) {
                std::string message(reinterpret_cast<const char*>(event.packet->data), event.packet->dataLength);
                enet_packet_destroy(event.packet);
                if (!message.empty() && static_cast<uint8_t>(message[0]) == kind) {
                    return message;
                }
            }
        }
        return {};
    }

private:
    bool next(ENetEvent* event, double seconds)
    {
        const double deadline = monotonic_seconds() + seconds;
        while (monotonic_seconds() < deadline) {
            const int got = enet_host_service(m_host, event, 50);
            if (got > 0) {
                return true;
            }
            if (got < 0) {
                return false;
            }
        }
        return false;
    }

    ENetHost* m_host = nullptr;
    ENetPeer* m_peer = nullptr;
};

/* HELLO answering a CHALLENGE message: the version, then HMAC-SHA-256 of
 * "tarrow-net-join-1" and the challenge's bytes, keyed with the secret. */
std::string hello(const std::string& challenge, const std::string& secret)
{
    std::string message(1, static_cast<char>(HELLO));
    put_u16(&message, k_protocol_version);
    const std::string signed_text = "tarrow-net-join-1" + challenge.substr(1, k_challenge_size);
    const sha256_digest proof =
        hmac_sha256({reinterpret_cast<const uint8_t*>(secret.data()), secret.size()},
                    {reinterpret_cast<const uint8_t*>(signed_text.data()), signed_text.size()});
    message.append(proof.begin(), proof.end());
    return message;
}

/* ---- The fixture: a copy of the example's game folder, its launchers ---- */

class SharedCounter : public testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(enet_initialize(), 0); }
    static void TearDownTestSuite() { enet_deinitialize(); }

    void SetUp() override
    {
        XSetErrorHandler(ignore_x_error);
        Display* display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr) << "no X display: run under scripts/with-xvfb";
        XCloseDisplay(display);
        g_plugin_path = TARROW_NET_E2E_MODULES;
        dir = folder.path();
        fs::copy(fs::path(TARROW_COUNTER_NET_GAME) / "cfg", dir / "cfg", fs::copy_options::recursive);
        /* Shaders and the font, which an installed launcher would find in its share/tarrow. */
        for (const char* part : {"fx", "ttf"}) {
            fs::copy(fs::path(TARROW_GAME_DIR) / part, dir / part, fs::copy_options::recursive);
        }
        ASSERT_TRUE(fs::exists(dir / "ttf" / "DejaVuSans.ttf")) << "build the demo_assets target";
        port = free_udp_port();
        ASSERT_NE(port, 0);
        std::string server = read_file(dir / "cfg" / "server.yml");
        const size_t at = server.find("  port: 7777\n");
        ASSERT_NE(at, std::string::npos) << server;
        server.replace(at, 13, "  port: " + std::to_string(port) + "\n");
        folder.write("cfg/server.yml", server);
        const std::string client = read_file(dir / "cfg" / "client.yml");
        const std::string headless = read_file(dir / "cfg" / "headless.yml");
        for (const char* name : {"A", "B"}) {
            folder.write(std::string("cfg/client-") + name + ".yml",
                         client + "window: {title: Counter " + name + "}\n");
        }
        std::string wrong = headless;
        const size_t secret = wrong.find(k_secret);
        ASSERT_NE(secret, std::string::npos) << wrong;
        wrong.replace(secret, strlen(k_secret), "not-the-secret");
        folder.write("cfg/wrong-secret.yml", wrong);
    }

    void TearDown() override
    {
        for (auto& [name, p] : launchers) {
            if (p.pid > 0) {
                kill(p.pid, SIGKILL);
                waitpid(p.pid, nullptr, 0);
            }
        }
    }

    std::string address() const { return "127.0.0.1:" + std::to_string(port); }

    launched& start(const std::string& name, const std::vector<std::string>& arguments, const std::string& title)
    {
        launched& p = launchers[name];
        p.log_name = name + ".log";
        p.title = title;
        p.window = 0;
        p.pid = tarrow_test::start_launcher_with(TARROW_LAUNCHER, dir, p.log_name.c_str(), arguments, prepare_child);
        EXPECT_GT(p.pid, 0);
        return p;
    }

    /* The dedicated server, once it listens. */
    launched& start_server()
    {
        launched& server = start("server", {"-s", "-c", "cfg/server.yml"}, "");
        EXPECT_TRUE(wait_log(server, k_listening)) << log(server);
        return server;
    }

    /* A client with a window (settings cfg/client-<name>.yml), once its window is there. */
    launched& start_window_client(const std::string& name)
    {
        launched& p = start(name, {"-c", "cfg/client-" + name + ".yml", "--connect", address()}, "Counter " + name);
        const double deadline = monotonic_seconds() + k_start_seconds;
        while (p.window == 0 && monotonic_seconds() < deadline && running(p)) {
            p.window = tarrow_test::x11_find_window(p.title.c_str()).id;
            sleep_ms(50);
        }
        EXPECT_NE(p.window, 0u) << "no window \"" << p.title << "\"; log:\n" << log(p);
        return p;
    }

    /* A client without a window, with the settings file given. */
    launched& start_headless_client(const std::string& name, const std::string& settings = "cfg/headless.yml")
    {
        return start(name, {"-c", settings, "--connect", address()}, "");
    }

    std::string log(const launched& p) const { return read_file(dir / p.log_name); }

    bool running(launched& p) { return p.pid > 0 && waitpid(p.pid, nullptr, WNOHANG) == 0; }

    /* Whether the log comes to hold the text within the time. */
    bool wait_log(const launched& p, const std::string& text, double seconds = k_wait_seconds)
    {
        return wait_until([&] { return log(p).find(text) != std::string::npos; }, seconds);
    }

    bool wait_until(const std::function<bool()>& check, double seconds = k_wait_seconds)
    {
        const double deadline = monotonic_seconds() + seconds;
        do {
            if (check()) {
                return true;
            }
            sleep_ms(20);
        } while (monotonic_seconds() < deadline);
        return false;
    }

    /* Every count a client showed, in order, from its "Count is <n>" lines. */
    std::vector<long> counts_shown(const launched& p) const
    {
        std::vector<long> counts;
        const std::string text = log(p);
        const std::string marker = "/counter_view: Count is ";
        for (size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + 1)) {
            counts.push_back(strtol(text.c_str() + at + marker.size(), nullptr, 10));
        }
        return counts;
    }

    /* The count a client showed last; -1 before any. */
    long shown_count(const launched& p) const
    {
        const std::vector<long> counts = counts_shown(p);
        return counts.empty() ? -1 : counts.back();
    }

    bool wait_count(const launched& p, long count) { return wait_until([&] { return shown_count(p) == count; }); }

    /* Two 800x600 windows cannot both be whole on the 1024x768 screen, and
     * without a compositor a covered window's pixels are not kept: the
     * window read or clicked is raised first, and given a few frames to draw
     * itself again. */
    void to_front(const launched& p)
    {
        if (front == p.window) {
            return;
        }
        const std::string command = "xdotool windowraise " + std::to_string(p.window);
        ASSERT_EQ(system(command.c_str()), 0) << command;
        front = p.window;
        sleep_ms(200);
    }

    pixels caption(const launched& p)
    {
        to_front(p);
        return caption_of(tarrow_test::x11_window_pixels(p.window, k_width, k_height));
    }

    void click(const launched& p, int x, int y)
    {
        to_front(p);
        const std::string command = "xdotool mousemove --window " + std::to_string(p.window) + " " +
                                    std::to_string(x) + " " + std::to_string(y) + " click 1";
        ASSERT_EQ(system(command.c_str()), 0) << command;
    }

    int wait_exit(launched& p) { return tarrow_test::child_exit_status(&p.pid, k_exit_seconds); }

    /* Ends a launcher as Ctrl+C would; its exit status. */
    int interrupt(launched& p)
    {
        kill(p.pid, SIGINT);
        return wait_exit(p);
    }

    /* A launcher that ended cleanly logged no error and no sanitizer report. */
    void expect_clean_log(const launched& p)
    {
        const std::string text = log(p);
        EXPECT_THAT(text, Not(HasSubstr("[error]"))) << p.log_name;
        EXPECT_THAT(text, Not(HasSubstr("[fatal]"))) << p.log_name;
        EXPECT_THAT(text, Not(HasSubstr("Sanitizer"))) << p.log_name;
        EXPECT_THAT(text, Not(HasSubstr("runtime error"))) << p.log_name;
    }

    /* Net plugin messages the test waits on. */
    const std::string k_listening = "net: Listening on UDP port ";

    tarrow_test::ScratchDir folder;
    fs::path dir;
    uint16_t port = 0;
    std::map<std::string, launched> launchers;
    unsigned long front = 0; /* the window raised last */
};

TEST_F(SharedCounter, EveryClientShowsTheCountAfterClicksOnEitherWindow)
{
    launched& server = start_server();
    launched& a = start_window_client("A");
    launched& b = start_window_client("B");
    launched& h = start_headless_client("H");
    ASSERT_NE(a.window, 0u);
    ASSERT_NE(b.window, 0u);
    /* A client that joins is told the count so far. */
    for (const launched* p : {&a, &b, &h}) {
        ASSERT_TRUE(wait_count(*p, 0)) << p->log_name << ":\n" << log(*p) << "\nserver:\n" << log(server);
    }
    pixels before;
    ASSERT_TRUE(wait_until([&] {
        before = caption(a);
        return bright(before) >= 40 && caption(b) == before;
    })) << "the windows do not show the same caption";

    /* Each click adds one on the server, whichever window it was, and every
     * client shows the new count; both windows draw the same caption. */
    const struct {
        launched* window;
        long count;
    } clicks[] = {{&a, 1}, {&b, 2}, {&b, 3}, {&a, 4}};
    for (const auto& c : clicks) {
        click(*c.window, k_add_x, k_add_y);
        for (const launched* p : {&a, &b, &h}) {
            EXPECT_TRUE(wait_count(*p, c.count)) << p->log_name << " after the click for " << c.count << ":\n"
                                                 << log(*p);
        }
        EXPECT_THAT(log(server), HasSubstr("/counter: Count is now " + std::to_string(c.count) + "\n"));
        pixels now;
        EXPECT_TRUE(wait_until([&] {
            now = caption(*c.window);
            return bright(now) >= 40 && now != before && caption(a) == caption(b);
        })) << "count " << c.count << ": the captions did not change alike";
        before = now;
    }
    EXPECT_THAT(log(server), Not(HasSubstr("Count is now 5")));
    /* Every client heard each count once, in order: the count at a join
     * went to the newcomer alone. */
    for (const launched* p : {&a, &b, &h}) {
        EXPECT_THAT(counts_shown(*p), testing::ElementsAre(0, 1, 2, 3, 4)) << p->log_name;
    }

    /* Quit on one window ends that client alone. */
    click(a, k_quit_x, k_quit_y);
    EXPECT_EQ(wait_exit(a), 0) << log(a);
    expect_clean_log(a);
    click(b, k_add_x, k_add_y);
    EXPECT_TRUE(wait_count(b, 5)) << log(b);
    EXPECT_TRUE(wait_count(h, 5)) << log(h);
    EXPECT_TRUE(running(server));
}

TEST_F(SharedCounter, AClientThatLeavesAndJoinsAgainGetsTheCurrentCount)
{
    launched& server = start_server();
    launched& a = start_window_client("A");
    launched& h = start_headless_client("H");
    ASSERT_NE(a.window, 0u);
    ASSERT_TRUE(wait_count(h, 0)) << log(h);
    for (long count = 1; count <= 2; ++count) {
        click(a, k_add_x, k_add_y);
        ASSERT_TRUE(wait_count(h, count)) << log(h);
    }
    ASSERT_TRUE(wait_count(a, 2)) << log(a);
    pixels two;
    ASSERT_TRUE(wait_until([&] {
        two = caption(a);
        return bright(two) >= 40;
    }));

    /* The headless client leaves; the count goes on without it. */
    EXPECT_EQ(interrupt(h), 0) << log(h);
    expect_clean_log(h);
    click(a, k_add_x, k_add_y);
    ASSERT_TRUE(wait_count(a, 3)) << log(a);
    pixels three;
    ASSERT_TRUE(wait_until([&] {
        three = caption(a);
        return bright(three) >= 40 && three != two;
    }));

    /* Back again, the first count it shows is the current one. */
    launched& again = start_headless_client("H-again");
    ASSERT_TRUE(wait_until([&] { return shown_count(again) >= 0; })) << log(again);
    EXPECT_EQ(counts_shown(again).front(), 3) << log(again);

    /* The window client quits and comes back: its caption is the one it drew for 3. */
    click(a, k_quit_x, k_quit_y);
    ASSERT_EQ(wait_exit(a), 0) << log(a);
    launched& back = start_window_client("A");
    ASSERT_NE(back.window, 0u);
    EXPECT_TRUE(wait_count(back, 3)) << log(back);
    EXPECT_TRUE(wait_until([&] { return caption(back) == three; })) << "the rejoined window does not show 3";

    /* Closing the window, as its close button does, leaves the server too. */
    const size_t left = count_of(log(server), " left (");
    ASSERT_TRUE(tarrow_test::x11_request_close(back.window));
    EXPECT_EQ(wait_exit(back), 0) << log(back);
    expect_clean_log(back);
    EXPECT_TRUE(wait_until([&] { return count_of(log(server), " left (") == left + 1; })) << log(server);
    EXPECT_TRUE(running(server));
}

TEST_F(SharedCounter, StoppingTheServerEndsEveryClientWithStatusZero)
{
    launched& server = start_server();
    launched& a = start_window_client("A");
    launched& h = start_headless_client("H");
    ASSERT_TRUE(wait_count(a, 0)) << log(a);
    ASSERT_TRUE(wait_count(h, 0)) << log(h);

    EXPECT_EQ(interrupt(server), 0) << log(server);
    for (launched* p : {&a, &h}) {
        EXPECT_EQ(wait_exit(*p), 0) << p->log_name << ":\n" << log(*p);
        EXPECT_THAT(log(*p), HasSubstr("Lost the server " + address() + " (")) << p->log_name;
        EXPECT_THAT(log(*p), HasSubstr("); ending the game")) << p->log_name;
        expect_clean_log(*p);
    }
    expect_clean_log(server);
}

TEST_F(SharedCounter, AWrongSecretIsRefusedAndTheServerServesOn)
{
    launched& server = start_server();
    launched& wrong = start_headless_client("wrong", "cfg/wrong-secret.yml");
    /* Its net plugin cannot start, so the launcher starts nothing. */
    EXPECT_EQ(wait_exit(wrong), 1) << log(wrong);
    EXPECT_THAT(log(wrong), HasSubstr("Could not join the server " + address() + ": wrong secret\n"));
    EXPECT_EQ(shown_count(wrong), -1) << "a refused client was sent the count";
    EXPECT_THAT(log(server), testing::ContainsRegex("Dropped a client from 127\\.0\\.0\\.1:[0-9]+: wrong secret\n"));
    EXPECT_THAT(log(server), Not(HasSubstr("not-the-secret"))) << "the server logs no secret";

    /* A raw client with the wrong secret hears why and is hung up on. */
    raw_client raw;
    ASSERT_TRUE(raw.connect(port));
    const std::string challenge = raw.receive(CHALLENGE);
    ASSERT_EQ(challenge.size(), 1 + k_challenge_size);
    raw.send(hello(challenge, "also-wrong"));
    bool disconnected = false;
    const std::string refused = raw.receive(REFUSED, &disconnected);
    ASSERT_FALSE(refused.empty()) << "no REFUSED message";
    EXPECT_EQ(static_cast<uint8_t>(refused[1]), 2) << "reason 2: wrong secret";

    launched& h = start_headless_client("H");
    EXPECT_TRUE(wait_count(h, 0)) << log(h);
    EXPECT_TRUE(running(server));
}

TEST_F(SharedCounter, TheServerRefusesCallsItsAllowListLacks)
{
    launched& server = start_server();
    launched& h = start_headless_client("H");
    ASSERT_TRUE(wait_count(h, 0)) << log(h);

    raw_client raw;
    ASSERT_TRUE(raw.connect(port));
    const std::string challenge = raw.receive(CHALLENGE);
    ASSERT_EQ(challenge.size(), 1 + k_challenge_size);
    raw.send(hello(challenge, k_secret));
    const std::string joined = raw.receive(WELCOME);
    ASSERT_FALSE(joined.empty()) << "no WELCOME; server:\n" << log(server);
    const welcome offered = read_welcome(joined);
    EXPECT_THAT(offered.services, testing::ElementsAre("counter.add"));
    EXPECT_THAT(offered.events, testing::ElementsAre("counter.changed"));

    /* Calls the client's own proxies would never send: each is answered with
     * an ERROR naming the service, the caller stays connected and the count
     * does not move. The allowed call, sent last, counts. */
    const auto int32_argument = [](int32_t v) {
        std::string a(1, '\1');
        a.push_back(static_cast<char>(k_tag_int32));
        put_u32(&a, static_cast<uint32_t>(v));
        return a;
    };
    std::string string_argument(1, '\1');
    string_argument.push_back(static_cast<char>(k_tag_string));
    put_u32(&string_argument, 1);
    string_argument += "5";
    std::string uint32_argument(1, '\1');
    uint32_argument.push_back(static_cast<char>(k_tag_uint32));
    put_u32(&uint32_argument, 5);
    const struct {
        const char* why;
        std::string service;
        std::string arguments;
    } refused[] = {
        {"the framework's quit, not listed", "game.quit", std::string(1, '\0')},
        {"a service of the server's plugins, not listed", "counter.increment", std::string(1, '\0')},
        {"one that does not exist", "counter.reset", std::string(1, '\0')},
        {"a listed service with a string for its int32_t", "counter.add", string_argument},
        {"a listed service with a uint32_t for its int32_t", "counter.add", uint32_argument},
        {"a listed service without its argument", "counter.add", std::string(1, '\0')},
    };
    for (const auto& c : refused) {
        std::string call(1, static_cast<char>(CALL));
        put_str(&call, c.service);
        call += c.arguments;
        raw.send(call);
        const std::string error = raw.receive(ERROR_REPLY);
        ASSERT_FALSE(error.empty()) << c.why << ": no ERROR reply; server:\n" << log(server);
        reader r{error};
        r.unsigned_of(1);
        EXPECT_EQ(r.str(), c.service) << c.why;
        EXPECT_TRUE(wait_log(server, "Refused the call of \"" + c.service + "\" by client ")) << c.why;
    }
    /* The net plugin passes a listed call of the right types on; the counter
     * itself refuses an amount out of its range, and counts the last one. */
    const auto add_call = [&](int32_t amount) {
        std::string call(1, static_cast<char>(CALL));
        put_str(&call, "counter.add");
        call += int32_argument(amount);
        return call;
    };
    for (const int32_t amount : {0, -1, 1001, 2147483647}) {
        raw.send(add_call(amount));
        EXPECT_TRUE(wait_log(server, "/counter: Refused to add " + std::to_string(amount) +
                                         ": the amount goes from 1 to 1000\n"))
            << amount;
    }
    raw.send(add_call(5));
    const std::string changed = raw.receive(EVENT);
    EXPECT_FALSE(changed.empty()) << "no counter.changed after the allowed call";
    EXPECT_TRUE(wait_count(h, 5)) << log(h);
    EXPECT_THAT(counts_shown(h), testing::ElementsAre(0, 5));
    EXPECT_THAT(log(server), HasSubstr("/counter: Count is now 5\n"));
    EXPECT_THAT(log(server), Not(testing::ContainsRegex("Count is now ([1-46-9]|[0-9][0-9])")));
    EXPECT_TRUE(running(server)) << log(server);
    EXPECT_TRUE(running(h));
}

} // namespace
