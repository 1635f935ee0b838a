/* A test plugin for a net server: services a client calls remotely and
 * events it forwards. "probe.echo" fires "probe.echoed" with the twelve
 * arguments it was called with, one of each type that travels;
 * "probe.tell" broadcasts "probe.told" to one client or all; the joins and
 * departures of clients fire "probe.membership". "probe.hidden" and
 * "probe.raw" exist to be refused. */
#include <stddef.h>
#include <stdint.h>

#include "../framework/plugins/plain_plugin.h" /* g_self, PLAIN_PLUGIN_STOP_AND_DEINIT */

static const char* const k_echo_types[] = {"char",     "uint8_t", "int16_t", "uint16_t",
                                           "int32_t",  "uint32_t", "int64_t", "uint64_t",
                                           "float",    "double",  "const char*", "const wchar_t*"};
static const char* const k_told_types[] = {"int32_t"};
static const char* const k_tell_types[] = {"uint32_t", "int32_t"};
static const char* const k_membership_types[] = {"uint32_t", "int32_t"};
static const char* const k_raw_types[] = {"unsigned char*"};

static void fire(game* g, const char* name, void** argv)
{
    event* e = event_get(g, name);
    if (e != NULL) {
        event_fire(e, argv);
    }
}

static void echo_wrapper(service* svc, void* result, void** argv)
{
    (void)result;
    fire(svc->owner->game, "probe.echoed", argv);
}

/* Sends "probe.told" with the value to the client (0: all) through net.broadcast. */
static void tell_wrapper(service* svc, void* result, void** argv)
{
    (void)result;
    service* broadcast = service_get(svc->owner->game, "net.broadcast");
    if (broadcast != NULL) {
        void* out[] = {(void*)"probe.told", argv[0], argv[1]};
        int32_t sent = 0;
        broadcast->exec(broadcast, &sent, out);
    }
}

static void hidden_wrapper(service* svc, void* result, void** argv)
{
    (void)result;
    (void)argv;
    fire(svc->owner->game, "probe.hidden_called", NULL);
}

static void noop_wrapper(service* svc, void* result, void** argv)
{
    (void)svc;
    (void)result;
    (void)argv;
}

static void membership(event* e, void** argv, int32_t joined)
{
    void* out[] = {argv[0], &joined};
    fire(e->owner->game, "probe.membership", out);
}

static void on_joined(event* e, void** argv) { membership(e, argv, 1); }
static void on_left(event* e, void** argv) { membership(e, argv, 0); }

TARROW_API plugin* plugin_init(game* g)
{
    g_self = plugin_create(g, "net_probe", "test", "Tarrow", "Services and events for the net tests", NULL);
    if (g_self == NULL ||
        !service_create_with_signature(g_self, "probe.echo", echo_wrapper, "void", 12, k_echo_types) ||
        !service_create_with_signature(g_self, "probe.tell", tell_wrapper, "void", 2, k_tell_types) ||
        !service_create_with_signature(g_self, "probe.hidden", hidden_wrapper, "void", 0, NULL) ||
        !service_create_with_signature(g_self, "probe.noop", noop_wrapper, "void", 0, NULL) ||
        !service_create_with_signature(g_self, "probe.raw", noop_wrapper, "void", 1, k_raw_types) ||
        !event_create_with_signature(g_self, "probe.echoed", 12, k_echo_types) ||
        !event_create_with_signature(g_self, "probe.told", 1, k_told_types) ||
        !event_create_with_signature(g_self, "probe.membership", 2, k_membership_types) ||
        !event_create_with_signature(g_self, "probe.hidden_called", 0, NULL)) {
        return NULL;
    }
    return g_self;
}

TARROW_API int plugin_start(game* g)
{
    return event_register_listener(g, "net.client_joined", on_joined) &&
           event_register_listener(g, "net.client_left", on_left);
}

PLAIN_PLUGIN_STOP_AND_DEINIT
