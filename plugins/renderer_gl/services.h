/* The renderer's services (the 22 specified, then its own): thin adapters from argument vectors to the
 * shape, sprite, text and window operations. */
#ifndef RENDERER_GL_SERVICES_H
#define RENDERER_GL_SERVICES_H

#include "quenby/quenby.h"

/* True from a successful plugin_start to plugin_stop; services that need
 * the GL context do nothing outside that time. */
extern bool g_renderer_running;

/* Registers the services in their fixed order; a row another plugin holds
 * is skipped without a message. False (reported) when memory ran out. */
bool register_services(plugin* p);

#endif
