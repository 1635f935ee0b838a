/* A test plugin offering services with and without results; it also tries
 * to register a second service and event of the same names and reports the
 * refusals. */
#include <stdio.h> /* snprintf */
#include <string.h>

#include "plain_plugin.h"

static uint32_t g_calls = 0;

static void add(service* svc, void* result, void** argv)
{
    (void)svc;
    ++g_calls;
    if (result != NULL) {
        *(uint32_t*)result = *(const uint32_t*)argv[0] + *(const uint32_t*)argv[1];
    }
}

static void calls(service* svc, void* result, void** argv)
{
    (void)svc;
    (void)argv;
    if (result != NULL) {
        *(uint32_t*)result = g_calls;
    }
}

static void length(service* svc, void* result, void** argv)
{
    (void)svc;
    ++g_calls;
    if (result != NULL) {
        *(uint32_t*)result = (uint32_t)strlen((const char*)argv[0]);
    }
}

/* Registers a service; a refusal frees the type information and says so. */
static void offer(const char* name, service_func exec, const char* ret, int32_t count, const char** types)
{
    call_type_info* info = dynamic_call_create_type_info(ret, count, types);
    if (info == NULL) {
        return;
    }
    if (service_create(g_self, name, exec, info) == NULL) {
        dynamic_call_destroy_type_info(info);
        LLOG(LLOG_PROGRESS, g_self->game, "svc", "service ", name, " refused");
    }
}

static void announce(const char* name)
{
    call_type_info* info = dynamic_call_create_type_info("void", 0, NULL);
    if (info != NULL && event_create(g_self, name, info) == NULL) {
        dynamic_call_destroy_type_info(info);
        LLOG(LLOG_PROGRESS, g_self->game, "svc", "event ", name, " refused");
    }
}

TARROW_API plugin* plugin_init(game* g)
{
    g_calls = 0;
    g_self = plugin_create(g, "svc", "test", "Tarrow", "Offers services", NULL);
    const char* two_numbers[] = {"uint32_t", "uint32_t"};
    const char* one_string[] = {"const char*"};
    offer("svc.add", add, "uint32_t", 2, two_numbers);
    offer("svc.add", add, "uint32_t", 2, two_numbers);
    offer("svc.calls", calls, "uint32_t", 0, NULL);
    offer("svc.length", length, "uint32_t", 1, one_string);
    announce("svc.changed");
    announce("svc.changed");
    return g_self;
}

PLAIN_PLUGIN_START

PLAIN_PLUGIN_STOP_AND_DEINIT
