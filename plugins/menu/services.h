/* The six services of the menu plugin. */
#ifndef MENU_SERVICES_H
#define MENU_SERVICES_H

#include "quenby/quenby.h"

/* Registers "menu.button_create", "menu.button_destroy",
 * "menu.button_get_text", "menu.load", "menu.destroy" and
 * "menu.set_active_screen"; one another plugin holds is missing, silently.
 * False (reported) when memory ran out. */
bool register_services(plugin* p);

/* The wrappers: exec functions of the services above. Results are stored
 * only when a result slot is passed. Before the plugin has started, and with
 * a null argument vector or one shorter than the service's type information,
 * they do nothing and answer 0 / null. */
void button_create_wrapper(service* svc, void* result, void** argv);
void button_destroy_wrapper(service* svc, void* result, void** argv);
void button_get_text_wrapper(service* svc, void* result, void** argv);
void menu_load_wrapper(service* svc, void* result, void** argv);
void menu_destroy_wrapper(service* svc, void* result, void** argv);
void menu_set_active_screen_wrapper(service* svc, void* result, void** argv);

#endif
