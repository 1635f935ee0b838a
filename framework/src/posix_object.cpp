/* Where the running program and its loaded objects live: the executable's
 * directory (the default plugin directory is found from it), the loaded
 * object that holds a code address (to drop listeners of unloaded modules)
 * and whether a resolved export belongs to the module itself (also for optional
 * exports). */
#include <dlfcn.h> /* dladdr, dladdr1, dlinfo */
#include <link.h>  /* link_map */
#include <limits.h>
#include <stdio.h> /* snprintf */
#include <string.h>
#include <unistd.h>

#include "posix.h"

namespace quenby {

bool executable_directory(char* out, size_t size)
{
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) {
        return false;
    }
    path[length] = '\0';
    char* slash = strrchr(path, '/');
    if (slash == nullptr) {
        return false;
    }
    *(slash == path ? slash + 1 : slash) = '\0';
    return static_cast<size_t>(snprintf(out, size, "%s", path)) < size;
}

const void* object_base_of(const void* address)
{
    Dl_info info{};
    if (address == nullptr || dladdr(address, &info) == 0) {
        return nullptr;
    }
    return info.dli_fbase;
}

bool symbol_in_module(void* handle, const void* symbol)
{
    link_map* module_map = nullptr;
    if (dlinfo(handle, RTLD_DI_LINKMAP, &module_map) != 0 || module_map == nullptr) {
        return true; /* cannot tell: trust the lookup */
    }
    Dl_info info{};
    link_map* symbol_map = nullptr;
    if (dladdr1(symbol, &info, reinterpret_cast<void**>(&symbol_map), RTLD_DL_LINKMAP) == 0) {
        return false;
    }
    return symbol_map == module_map;
}

const void* optional_symbol(void* handle, const char* name)
{
    dlerror();
    void* address = dlsym(handle, name);
    dlerror(); /* a missing symbol is no error here */
    return address != nullptr && symbol_in_module(handle, address) ? address : nullptr;
}

}
