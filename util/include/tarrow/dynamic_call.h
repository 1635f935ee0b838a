/* Run-time call types: type information built from type-name strings, and
 * argument vectors that carry values to services and event listeners. */
#ifndef TARROW_DYNAMIC_CALL_H
#define TARROW_DYNAMIC_CALL_H

#include <stdarg.h>
#include <stdint.h>

#include "tarrow/export.h"
#include "tarrow/ordered_vector.h"

TARROW_BEGIN_C

typedef int32_t call_type_code;

enum {
    TYPE_UNKNOWN = 0,
    TYPE_VOID = 1,
    TYPE_INT8 = 2,
    TYPE_UINT8 = 3,
    TYPE_INT16 = 4,
    TYPE_UINT16 = 5,
    TYPE_INT32 = 6,
    TYPE_UINT32 = 7,
    TYPE_INT64 = 8,
    TYPE_UINT64 = 9,
    TYPE_INTPTR = 10,
    TYPE_UINTPTR = 11,
    TYPE_FLOAT = 12,
    TYPE_DOUBLE = 13,
    TYPE_STRING = 14,
    TYPE_WSTRING = 15
};

typedef struct call_type_info {
    char* return_type_str;
    char** argument_type_strs;
    call_type_code* argument_types;
    call_type_code return_type;
    uint32_t argument_count;
    uint8_t has_unknown_type;
} call_type_info;

TARROW_API call_type_info* dynamic_call_create_type_info(const char* ret, int32_t count, const char** types);
TARROW_API void dynamic_call_destroy_type_info(call_type_info* info);
TARROW_API call_type_code dynamic_call_get_type_from_string(const char* name);
TARROW_API int dynamic_call_do_typecheck(const call_type_info* info, const char* ret, uint32_t argc, const char** types);

/* An argument vector is one block of 2 * argument_count 8-byte slots: the
 * pointer array, then the scalar storage. It owns its string copies and is
 * released with dynamic_call_destroy_argument_vector and the same info. */
TARROW_API void** dynamic_call_create_argument_vector_from_strings(const call_type_info* info, const ordered_vector* strings);
TARROW_API int dynamic_call_set_argument_vector_from_strings(const call_type_info* info, void** block, const ordered_vector* strings);
TARROW_API void** dynamic_call_create_argument_vector_from_varargs(const call_type_info* info, ...);
TARROW_API void** vdynamic_call_create_argument_vector_from_varargs(const call_type_info* info, va_list args);
TARROW_API int dynamic_call_set_argument_vector_from_varargs(const call_type_info* info, void** block, ...);
TARROW_API int vdynamic_call_set_argument_vector_from_varargs(const call_type_info* info, void** block, va_list args);
TARROW_API void dynamic_call_destroy_argument_vector(const call_type_info* info, void** argv);

TARROW_END_C

#endif
