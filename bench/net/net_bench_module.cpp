/* The network benchmarks as a plugin ("bench_net"), loaded after the net
 * plugin by a dedicated server and by its clients; bench/run_net writes
 * cfg/bench_net.yml and starts them. What it does, by the file's "mode":
 * - round_trip: the client calls the server's "bench_net.echo" with the
 *   payload of round trip i (bench/net/payload.h, as the raw ENet floor
 *   sends it); the server fires "bench_net.echoed" with it, which its net
 *   plugin sends back; the client times each round trip, prints the report
 *   line and quits.
 * - broadcast: once "clients" clients have joined, the server fires
 *   "bench_net.tick" "messages" times; each client checksums what it hears
 *   and, having heard all, calls "bench_net.done"; the server prints the
 *   throughput once every client is done, and quits.
 * - idle / busy: nothing, or every frame each client calls "bench_net.work"
 *   and the server fires "bench_net.state" to all (bench/run_net meters the
 *   server process meanwhile).
 * The server registers the services and events; a client (launched with
 * --connect) registers none, so its net plugin mirrors the server's. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "payload.h"
#include "plugin_scaffold.h"
#include "quenby/plugin_module.h"
#include "quenby/quenby.h"
#include "tarrow/yaml.h"

namespace {

const char* const k_config_file = "cfg/bench_net.yml";

enum class bench_mode { round_trip, broadcast, idle, busy };

struct bench_record {
    struct plugin* plugin;
    struct game* game;
};

uint32_t g_key = 0;
per_game<bench_record> g_records = {"bench_net", &g_key, key_lifetime::kept, nullptr, nullptr};

const plugin_identity k_identity = {"benchmark", "Tarrow developers", "Meters remote calls and broadcasts",
                                    "https://tarrow.invalid", 0, 0, 1};

/* One game per process runs the benchmark: its settings and state are the module's. */
struct bench_config {
    bench_mode mode = bench_mode::round_trip;
    uint32_t payload = 64;
    uint32_t count = 1000;
    uint32_t warmup = 100;
    uint32_t clients = 1;
    uint32_t messages = 1000;
} g_config;

bool g_client = false;
service* g_quit = nullptr;
event* g_echoed = nullptr; /* the server's events */
event* g_tick = nullptr;
event* g_state = nullptr;
service* g_echo = nullptr; /* the client's proxies */
service* g_done = nullptr;
service* g_work = nullptr;

/* round_trip, on the client */
uint32_t g_sent = 0;
double g_sent_at = 0.0;
std::vector<double> g_micros;
uint64_t g_echo_checksum = bench_net::k_checksum_start;
std::string g_payload;

/* broadcast */
uint32_t g_joined = 0;
uint32_t g_heard = 0;
uint64_t g_heard_checksum = bench_net::k_checksum_start;
uint32_t g_done_count = 0;
uint32_t g_done_matching = 0;
double g_broadcast_start = 0.0;
uint64_t g_expected_checksum = 0;

/* busy */
uint32_t g_frame = 0;
uint64_t g_work_calls = 0;
double g_second_start = 0.0; /* the server's count of work calls, per second */

uint32_t read_count(ptree* doc, const char* key, uint32_t fallback)
{
    const char* text = yaml_get_value(doc, key);
    return text != nullptr ? static_cast<uint32_t>(strtoul(text, nullptr, 10)) : fallback;
}

void read_config(bench_record* record)
{
    ptree* doc = yaml_load(k_config_file);
    if (doc == nullptr) {
        LLOG(LLOG_WARNING, record->game, g_records.plugin_name, "No \"", k_config_file, "\": round trips");
        return;
    }
    const char* mode = yaml_get_value(doc, "mode");
    if (mode != nullptr) {
        g_config.mode = strcmp(mode, "broadcast") == 0 ? bench_mode::broadcast
                        : strcmp(mode, "idle") == 0    ? bench_mode::idle
                        : strcmp(mode, "busy") == 0    ? bench_mode::busy
                                                       : bench_mode::round_trip;
    }
    g_config.payload = read_count(doc, "payload", g_config.payload);
    g_config.count = read_count(doc, "count", g_config.count);
    g_config.warmup = read_count(doc, "warmup", g_config.warmup);
    g_config.clients = read_count(doc, "clients", g_config.clients);
    g_config.messages = read_count(doc, "messages", g_config.messages);
    yaml_destroy(doc);
}

void quit()
{
    if (g_quit != nullptr) {
        g_quit->exec(g_quit, nullptr, nullptr);
    }
}

/* ---- the server ---- */

/* "bench_net.echo": fires "bench_net.echoed" with the same text. */
void echo(service*, void*, void** argv)
{
    void* event_argv[] = {argv[0]};
    event_fire(g_echoed, event_argv);
}

/* "bench_net.done": a client heard argv[0] ticks whose checksum is argv[1]. */
void done(service*, void*, void** argv)
{
    const uint32_t heard = *static_cast<const uint32_t*>(argv[0]);
    const uint64_t checksum = *static_cast<const uint64_t*>(argv[1]);
    ++g_done_count;
    g_done_matching += heard == g_config.messages && checksum == g_expected_checksum ? 1 : 0;
    if (g_done_count < g_config.clients) {
        return;
    }
    const double seconds = (bench_net::now_us() - g_broadcast_start) * 1e-6;
    const double deliveries = static_cast<double>(g_config.messages) * g_config.clients;
    printf("tarrow-bench-net program=tarrow-broadcast clients=%u messages=%u payload_bytes=%u matching_clients=%u "
           "seconds=%.4f deliveries_per_s=%.0f\n",
           g_config.clients, g_config.messages, g_config.payload, g_done_matching, seconds, deliveries / seconds);
    fflush(stdout);
    quit();
}

/* "bench_net.work": a busy client's call of one frame; only counted. */
void work(service*, void*, void**) { ++g_work_calls; }

void on_client_joined(event*, void**)
{
    ++g_joined;
    if (g_config.mode != bench_mode::broadcast || g_joined != g_config.clients) {
        return;
    }
    g_expected_checksum = bench_net::k_checksum_start;
    std::vector<std::string> payloads;
    for (uint32_t i = 0; i < g_config.messages; ++i) {
        payloads.push_back(bench_net::payload(i, g_config.payload));
        g_expected_checksum = bench_net::checksum(g_expected_checksum, payloads.back().data(), payloads.back().size());
    }
    g_broadcast_start = bench_net::now_us();
    for (uint32_t i = 0; i < g_config.messages; ++i) {
        void* argv[] = {&i, payloads[i].data()};
        event_fire(g_tick, argv);
    }
}

/* ---- the client ---- */

void send_echo()
{
    g_payload = bench_net::payload(g_sent, g_config.payload);
    void* argv[] = {g_payload.data()};
    g_sent_at = bench_net::now_us();
    g_echo->exec(g_echo, nullptr, argv);
}

void on_echoed(event*, void** argv)
{
    const double at = bench_net::now_us();
    const char* text = static_cast<const char*>(argv[0]);
    g_echo_checksum = bench_net::checksum(g_echo_checksum, text, strlen(text));
    if (g_sent >= g_config.warmup) {
        g_micros.push_back(at - g_sent_at);
    }
    if (++g_sent < g_config.warmup + g_config.count) {
        send_echo();
        return;
    }
    bench_net::print_round_trips("tarrow", g_config.payload, g_config.warmup, g_micros, g_echo_checksum);
    quit();
}

void on_tick(event*, void** argv)
{
    const char* text = static_cast<const char*>(argv[1]);
    g_heard_checksum = bench_net::checksum(g_heard_checksum, text, strlen(text));
    if (++g_heard == g_config.messages) {
        void* done_argv[] = {&g_heard, &g_heard_checksum};
        g_done->exec(g_done, nullptr, done_argv);
    }
}

void on_render(event*, void**)
{
    ++g_frame;
    if (g_client && g_config.mode == bench_mode::round_trip && g_frame == 1) {
        send_echo(); /* the first frame: the net plugin and the proxies are up */
    }
    if (g_config.mode != bench_mode::busy) {
        return;
    }
    std::string text = bench_net::payload(g_frame, g_config.payload);
    void* argv[] = {&g_frame, text.data()};
    if (g_client) {
        g_work->exec(g_work, nullptr, argv);
        return;
    }
    if (g_joined == 0) {
        return;
    }
    event_fire(g_state, argv);
    /* Once a second, how many calls came in: the load the meter saw. */
    const double now = bench_net::now_us();
    if (g_second_start == 0.0) {
        g_second_start = now;
        g_work_calls = 0;
    } else if (now - g_second_start >= 1e6) {
        printf("tarrow-bench-net program=tarrow-busy work_calls_per_s=%.0f\n",
               static_cast<double>(g_work_calls) * 1e6 / (now - g_second_start));
        fflush(stdout);
        g_second_start = now;
        g_work_calls = 0;
    }
}

bool register_server(plugin* p)
{
    const char* text[] = {"const char*"};
    const char* done_arguments[] = {"uint32_t", "uint64_t"};
    const char* numbered[] = {"uint32_t", "const char*"};
    g_echoed = event_create_with_signature(p, "bench_net.echoed", 1, text);
    g_tick = event_create_with_signature(p, "bench_net.tick", 2, numbered);
    g_state = event_create_with_signature(p, "bench_net.state", 2, numbered);
    return g_echoed != nullptr && g_tick != nullptr && g_state != nullptr &&
           service_create_with_signature(p, "bench_net.echo", echo, "void", 1, text) != nullptr &&
           service_create_with_signature(p, "bench_net.done", done, "void", 2, done_arguments) != nullptr &&
           service_create_with_signature(p, "bench_net.work", work, "void", 2, numbered) != nullptr;
}

/* The server's services and events, unless this game is a client. */
bool register_interface(plugin* p)
{
    g_client = game_get_setting(p->game, "net.connect") != nullptr;
    return g_client || register_server(p);
}

/* What the role and mode need: the client's proxies and mirrored events. */
int connect_parts(bench_record* record)
{
    game* g = record->game;
    g_quit = service_get(g, "game.quit");
    if (!g_client) {
        return event_register_listener(g, "net.client_joined", on_client_joined) &&
               event_register_listener(g, "render", on_render);
    }
    g_echo = service_get(g, "bench_net.echo");
    g_done = service_get(g, "bench_net.done");
    g_work = service_get(g, "bench_net.work");
    if (g_echo == nullptr || g_done == nullptr || g_work == nullptr) {
        LLOG(LLOG_ERROR, g, g_records.plugin_name, "The server's bench_net services are not mirrored here");
        return 0;
    }
    return event_register_listener(g, "bench_net.echoed", on_echoed) &&
           event_register_listener(g, "bench_net.tick", on_tick) && event_register_listener(g, "render", on_render);
}

using step = plugin_step<bench_record>;

const step k_start_order[] = {
    step::cannot_fail("settings", read_config, nullptr),
    step::may_fail("listeners", connect_parts, nullptr),
};

}

extern "C" {

TARROW_API plugin* plugin_init(game* g)
{
    return scaffold_plugin_init(g_records, g, k_identity, {register_interface, nullptr});
}

TARROW_API int plugin_start(game* g)
{
    bench_record* record = per_game_find(g_records, g);
    if (record == nullptr) {
        return 0;
    }
    record->game = g;
    return steps_start(k_start_order, record);
}

TARROW_API void plugin_stop(game* g)
{
    bench_record* record = per_game_find(g_records, g);
    if (record != nullptr) {
        steps_stop(k_start_order, record);
    }
}

TARROW_API void plugin_deinit(game* g) { scaffold_plugin_deinit(g_records, g); }
}
