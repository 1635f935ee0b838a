// The library's definition behind an interposed one; see interposed.h.
#include "interposed.h"

#include <dlfcn.h> /* dlopen, dlsym */
#include <stdio.h>
#include <stdlib.h> /* abort */

void* tarrow_test::library_definition(const char* library, const char* symbol, const char* who)
{
    void* handle = dlopen(library, RTLD_LAZY | RTLD_NOLOAD);
    void* found = handle != nullptr ? dlsym(handle, symbol) : nullptr;
    if (found == nullptr) {
        fprintf(stderr, "%s: %s's %s not found\n", who, library, symbol);
        abort();
    }
    return found;
}
