// Dynamic libraries: load with every symbol bound at once and kept local,
// look symbols up, unload. Failures are reported with dlerror()'s text.
#include <dlfcn.h>
#include <stdio.h>

#include "tarrow/platform.h"

namespace {
void report_dl_error()
{
    const char* text = dlerror();
    if (text != nullptr) {
        fprintf(stderr, "Error loading plugin: %s\n", text);
    }
}
}

extern "C" {

TARROW_API void* module_open(const char* name)
{
    void* module = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        report_dl_error();
    }
    return module;
}

// A null handle would search the global scope instead of one library.
TARROW_API void* module_sym(void* module, const char* symbol)
{
    if (module == nullptr) {
        return nullptr;
    }
    dlerror();
    void* address = dlsym(module, symbol);
    if (address == nullptr) {
        report_dl_error();
    }
    return address;
}

TARROW_API int module_close(void* module)
{
    if (module == nullptr) {
        return 0;
    }
    return dlclose(module) == 0 ? 1 : 0;
}
}
