// Shared helpers of the framework tests that need the dynamic loader.
#include <dlfcn.h>

#include <string>

#include "support.h"

namespace tarrow_test {

bool module_is_loaded(const char* name)
{
    const std::string path = std::string(TEST_MODULE_DIR) + "/" + name + ".so";
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr) {
        return false;
    }
    dlclose(handle);
    return true;
} // namespace tarrow_test

} // namespace tarrow_test
