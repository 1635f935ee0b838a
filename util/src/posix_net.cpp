// Networking entry points. No sockets are opened yet: these keep the
// interface's shapes (1 for success) for the callers that come later.
#include "tarrow/platform.h"

extern "C" {

TARROW_API int net_init(void) { return 1; }

TARROW_API void net_deinit(void) {}

TARROW_API int net_host_udp(uint16_t) { return 1; }

TARROW_API int net_join_udp(const char*, uint16_t) { return 0; }

TARROW_API void net_disconnect(void) {}
}
