// Run-time call types: type codes parsed from type-name strings, the
// type-information record and strict signature comparison. The argument
// vectors built for these records are in argument_vector.cpp.
#include "tarrow/dynamic_call.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "tarrow/memory.h" // memory_calloc
#include "tarrow/string.h"

namespace {

bool has(const char* name, const char* part) { return strstr(name, part) != nullptr; }

uint32_t stars(const char* name)
{
    uint32_t n = 0;
    for (const char* c = name; *c != '\0'; ++c) {
        n += *c == '*' ? 1u : 0u;
    }
    return n;
}

// The width is the first test that holds, wherever its text stands in the
// name, and any 'u' makes it unsigned: "int816" is 8 bits, "point" a signed
// 32-bit integer. Loose on purpose; names are not tokenised.
call_type_code integer_type(const char* name)
{
    call_type_code code;
    if (has(name, "intptr")) {
        code = TYPE_INTPTR;
    } else if (has(name, "8")) {
        code = TYPE_INT8;
    } else if (has(name, "16")) {
        code = TYPE_INT16;
    } else if (has(name, "32")) {
        code = TYPE_INT32;
    } else if (has(name, "64")) {
        code = TYPE_INT64;
    } else {
        code = TYPE_INT32;
    }
    return has(name, "u") ? code + 1 : code;
}

} // namespace

extern "C" {

TARROW_API call_type_code dynamic_call_get_type_from_string(const char* name)
{
    const uint32_t n = stars(name);
    if (has(name, "int")) {
        return n != 0 ? TYPE_UNKNOWN : integer_type(name);
    }
    if (has(name, "wchar_t")) {
        return n == 1 ? TYPE_WSTRING : TYPE_UNKNOWN;
    }
    if (has(name, "char")) {
        if (n == 0) {
            return has(name, "u") ? TYPE_UINT8 : TYPE_INT8;
        }
        return n == 1 ? TYPE_STRING : TYPE_UNKNOWN;
    }
    if (has(name, "float")) {
        return n != 0 ? TYPE_UNKNOWN : TYPE_FLOAT;
    }
    if (has(name, "double")) {
        return n != 0 ? TYPE_UNKNOWN : TYPE_DOUBLE;
    }
    if (has(name, "void")) {
        return n != 0 ? TYPE_UNKNOWN : TYPE_VOID;
    }
    return TYPE_UNKNOWN;
}

TARROW_API void dynamic_call_destroy_type_info(call_type_info* info)
{
    if (info == nullptr) {
        return;
    }
    if (info->argument_type_strs != nullptr) {
        for (uint32_t i = 0; i < info->argument_count; ++i) {
            free_string(info->argument_type_strs[i]);
        }
    }
    free(info->argument_type_strs);
    free(info->argument_types);
    free_string(info->return_type_str);
    free(info);
}

TARROW_API call_type_info* dynamic_call_create_type_info(const char* ret, int32_t count, const char** types)
{
    // A negative count or a missing name array cannot describe a signature.
    if (count < 0 || (count > 0 && types == nullptr)) {
        return nullptr;
    }
    call_type_info* info = static_cast<call_type_info*>(memory_calloc(1, sizeof(call_type_info)));
    if (info == nullptr) {
        fputs("malloc() failed in dynamic_call_create_type_info() -- not enough memory\n", stderr);
        return nullptr;
    }
    info->return_type_str = malloc_string(ret);
    if (info->return_type_str == nullptr) {
        dynamic_call_destroy_type_info(info);
        return nullptr;
    }
    info->return_type = dynamic_call_get_type_from_string(ret);
    info->has_unknown_type = info->return_type == TYPE_UNKNOWN ? 1 : 0;

    // At least one entry each, so the arrays exist even for no arguments.
    const size_t entries = count != 0 ? static_cast<size_t>(count) : 1u;
    info->argument_type_strs = static_cast<char**>(memory_calloc(entries, sizeof(char*)));
    info->argument_types = info->argument_type_strs != nullptr
                               ? static_cast<call_type_code*>(memory_calloc(entries, sizeof(call_type_code)))
                               : nullptr;
    if (info->argument_types == nullptr) {
        dynamic_call_destroy_type_info(info);
        return nullptr;
    }
    for (int32_t i = 0; i < count; ++i) {
        info->argument_type_strs[i] = malloc_string(types[i]);
        if (info->argument_type_strs[i] == nullptr) {
            dynamic_call_destroy_type_info(info);
            return nullptr;
        }
        info->argument_types[i] = dynamic_call_get_type_from_string(types[i]);
        if (info->argument_types[i] == TYPE_UNKNOWN) {
            info->has_unknown_type = 1;
        }
        ++info->argument_count;
    }
    return info;
}

TARROW_API int dynamic_call_do_typecheck(const call_type_info* info, const char* ret, uint32_t argc, const char** types)
{
    if (argc != info->argument_count || ret == nullptr || strcmp(ret, info->return_type_str) != 0) {
        return 0;
    }
    if (argc != 0 && types == nullptr) {
        return 0;
    }
    for (uint32_t i = 0; i < argc; ++i) {
        if (types[i] == nullptr || strcmp(types[i], info->argument_type_strs[i]) != 0) {
            return 0;
        }
    }
    return 1;
}
}
