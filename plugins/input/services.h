/* Service hooks of the input plugin: it offers and needs no services. */
#ifndef INPUT_SERVICES_H
#define INPUT_SERVICES_H

#include "quenby/quenby.h"

void register_services(plugin* p);
/* Nothing is required, so nothing can be missing. */
void get_required_services(plugin* p);
void get_optional_services(plugin* p);

#endif
