/* Reading the files a menu file or a service call names: through the
 * framework's asset folders only, whole into memory, so a plugin never opens
 * a path of its own making and decoders read from the buffer. */
#ifndef PLUGIN_COMMON_PLUGIN_ASSETS_H
#define PLUGIN_COMMON_PLUGIN_ASSETS_H

#include <stdint.h>

#include "quenby/quenby.h"

/* Reads the asset name gives (flags as file_load_into_memory's) into *out
 * (free_file) and yields its size; *out stays null when the name is refused
 * (logged for g under plugin_name), the file cannot be read (reported by the
 * file reader) or memory runs out (reported), so test *out, not the size.
 * refused, when given, is set to whether the name was refused. */
uint32_t asset_load(const game* g, const char* plugin_name, const char* name, void** out, uint32_t flags,
                    bool* refused = nullptr);

/* Whether the name gives a readable file in the asset folders; a refused
 * name is logged for g under plugin_name, a missing file is not. */
bool asset_exists(const game* g, const char* plugin_name, const char* name);

#endif
