// Test helpers for the call types: a type-information record owned for one
// scope, and a variadic front for the va_list vector builder.
#ifndef TARROW_TESTS_UTIL_CALL_SIGNATURE_H
#define TARROW_TESTS_UTIL_CALL_SIGNATURE_H

#include <stdarg.h>

#include <vector>

#include "tarrow/dynamic_call.h"

namespace tarrow_test {

// A "void" signature of the given argument type names.
struct Signature {
    call_type_info* info;
    explicit Signature(std::vector<const char*> types)
        : info(dynamic_call_create_type_info("void", static_cast<int32_t>(types.size()), types.data()))
    {
    }
    ~Signature() { dynamic_call_destroy_type_info(info); }
    Signature(const Signature&) = delete;
    Signature& operator=(const Signature&) = delete;
};

inline void** create_v(const call_type_info* info, ...)
{
    va_list args;
    va_start(args, info);
    void** argv = vdynamic_call_create_argument_vector_from_varargs(info, args);
    va_end(args);
    return argv;
}

} // namespace tarrow_test

#endif
