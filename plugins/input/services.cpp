/* Service hooks of the input plugin, kept so its start follows the same
 * steps as every other plugin's. */
#include "services.h"

void register_services(plugin*) {}

void get_required_services(plugin*) {}

void get_optional_services(plugin*) {}
