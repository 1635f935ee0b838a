/* Asset files read through the framework's resolver. */
#include "plugin_assets.h"

#include <unistd.h> /* access */

#include "tarrow/platform.h" /* file_load_into_memory */
#include "tarrow/string.h"   /* free_string */

// Both functions turn a name into a path with assets_resolve, take a null path as a refusal, and
// free the path before returning.
uint32_t asset_load(const game* g, const char* plugin_name, const char* name, void** out, uint32_t flags,
                    bool* refused)
{
    *out = nullptr;
    char* path = assets_resolve(g, plugin_name, name);
    // Set before any reading, so a file that resolves but cannot be read still reports false here.
    if (refused != nullptr) {
        *refused = path == nullptr;
    }
    if (path == nullptr) {
        return 0;
    }
    const uint32_t size = file_load_into_memory(path, out, flags);
    free_string(path);
    return size;
}

bool asset_exists(const game* g, const char* plugin_name, const char* name)
{
    char* path = assets_resolve(g, plugin_name, name);
    const bool readable = path != nullptr && access(path, R_OK) == 0;
    free_string(path);
    return readable;
}
