/* Run-time call types: type information built from type-name strings, and
 * argument vectors that carry values to services and event listeners. */
#ifndef TARROW_DYNAMIC_CALL_H
#define TARROW_DYNAMIC_CALL_H

#include <stdarg.h>
#include <stdint.h>

#include "tarrow/export.h"
#include "tarrow/ordered_vector.h"

TARROW_BEGIN_C

/* Type codes. The numbering is fixed: the string types are 14 and 15, and
 * each unsigned integer is its signed partner plus one. Beside each code,
 * typical names that give it; the rules below decide for any other name. */
typedef int32_t call_type_code;

enum {
    TYPE_UNKNOWN = 0,  /* "short", "long", "bool", "size_t", "unsigned", "wchar_t", "char**", "int*" */
    TYPE_VOID = 1,     /* "void": a return type; argument vectors refuse it */
    TYPE_INT8 = 2,     /* "int8_t", "char" */
    TYPE_UINT8 = 3,    /* "uint8_t", "unsigned char" */
    TYPE_INT16 = 4,    /* "int16_t" */
    TYPE_UINT16 = 5,   /* "uint16_t" */
    TYPE_INT32 = 6,    /* "int32_t", "int" */
    TYPE_UINT32 = 7,   /* "uint32_t", "unsigned int" */
    TYPE_INT64 = 8,    /* "int64_t" */
    TYPE_UINT64 = 9,   /* "uint64_t" */
    TYPE_INTPTR = 10,  /* "intptr_t": 64 bits */
    TYPE_UINTPTR = 11, /* "uintptr_t" */
    TYPE_FLOAT = 12,   /* "float" */
    TYPE_DOUBLE = 13,  /* "double" */
    TYPE_STRING = 14,  /* "char*", "const char*", "unsigned char*": zero-terminated 8-bit text */
    TYPE_WSTRING = 15  /* "wchar_t*", "const wchar_t*": zero-terminated wide text */
};

/* How a type name becomes a code. The name is deliberately not parsed: it is
 * matched by case-sensitive substrings and a count of its '*'s anywhere, so
 * qualifiers and blanks matter only through what these tests see. The first
 * rule that holds decides:
 *   contains "int"      an integer; TYPE_UNKNOWN with any '*'. Width: "intptr"
 *                       pointer-sized, else a '8', "16", "32", "64" (tested in
 *                       that order), else 32 bits; unsigned when it has a 'u'
 *                       anywhere (so "point" is TYPE_INT32, "uint" TYPE_UINT32)
 *   contains "wchar_t"  TYPE_WSTRING with exactly one '*', else TYPE_UNKNOWN
 *   contains "char"     no '*': TYPE_UINT8 with a 'u', else TYPE_INT8; one '*':
 *                       TYPE_STRING whatever the qualifiers; more: TYPE_UNKNOWN
 *   contains "float", "double" or "void" (in that order)
 *                       that type; TYPE_UNKNOWN with any '*'
 *   anything else       TYPE_UNKNOWN */

/* One service's or event's signature. The record, its strings and arrays
 * belong to whoever holds it; nothing in it changes after creation. */
typedef struct call_type_info {
    char* return_type_str;          /* own copy of the return type name, as given */
    char** argument_type_strs;      /* own copies of the argument type names, in order */
    call_type_code* argument_types; /* the code of each argument, same order */
    call_type_code return_type;     /* the code of the return type */
    uint32_t argument_count;        /* entries in both arrays */
    uint8_t has_unknown_type;       /* 1 when any of the codes is TYPE_UNKNOWN */
} call_type_info;

/* Type information */
/* A new record with own copies of ret and of count names (types may be null for 0); unknown names set
 * has_unknown_type instead of failing. Freed by dynamic_call_destroy_type_info, or by the framework once
 * service_create/event_create accept it. Null for count < 0, null types or no memory (with a message). */
TARROW_API call_type_info* dynamic_call_create_type_info(const char* ret, int32_t count, const char** types);
/* Frees the strings, both arrays and the record; null does nothing. */
TARROW_API void dynamic_call_destroy_type_info(call_type_info* info);
/* The code of one type name by the rules above; never fails (TYPE_UNKNOWN). */
TARROW_API call_type_code dynamic_call_get_type_from_string(const char* name);
/* 1 when argc, ret and every types[i] equal the record's, names compared byte for byte; else 0 (also
 * for a null ret or name). Deliberately by name, not code: "char*" and "const char*" share code 14
 * yet do not match, nor do "const char*" and "const char *". */
TARROW_API int dynamic_call_do_typecheck(const call_type_info* info, const char* ret, uint32_t argc, const char** types);

/* An argument vector is one block of 2 * argument_count 8-byte slots: the
 * pointer array, then the scalar storage. It owns its string copies and is
 * released with dynamic_call_destroy_argument_vector and the same info.
 * argv[i] is what a service or listener reads: for a string argument the
 * vector's own copy of the string itself; otherwise it points to slot
 * argument_count + i, which holds the value at the type's width in machine
 * byte order, the rest of the slot zero. The block carries no count or types,
 * so every call takes the info it was built against, which must outlive it.
 * An info without arguments gives a valid block with no slots. The fill
 * functions zero the block first without freeing what it held, and stop at
 * the first argument of type TYPE_UNKNOWN or TYPE_VOID ("Cannot create
 * argument in vector: Unknown type ..." / "Invalid type ..." on standard
 * error) or string copy that fails. */

/* From text: one char* per argument, elements of an ordered_vector. Integers convert as atoi does
 * (text outside the 32-bit range saturates) and keep their low bytes; 64-bit and pointer-sized ones
 * deliberately only reach the 32-bit range, sign-extended ("-1" sets all bits). Floats convert as
 * atof does; strings are copied; wide strings are made by strtowcs. */
/* A new vector, or null with nothing left behind when it stops early, without memory, or for a string
 * count other than argument_count ("Cannot create argument list: Wrong number of arguments" and counts). */
TARROW_API void** dynamic_call_create_argument_vector_from_strings(const call_type_info* info, const ordered_vector* strings);
/* Fills a caller block of 16 * argument_count bytes; 1, or 0 when it stops early or for too few strings,
 * with the arguments before the failing one filled and their string copies left in the block. */
TARROW_API int dynamic_call_set_argument_vector_from_strings(const call_type_info* info, void** block, const ordered_vector* strings);

/* From variable arguments: one value per argument, passed as a variadic call promotes it: an int for
 * the 8-, 16- and 32-bit types and, deliberately, for intptr_t and uintptr_t (stored sign-extended);
 * an int64_t for the 64-bit types; a double for float (stored rounded) and double; a char* or a
 * wchar_t* for the strings, which are copied as they are. */
/* A new vector, or null with nothing left behind when it stops early or without memory. */
TARROW_API void** dynamic_call_create_argument_vector_from_varargs(const call_type_info* info, ...);
/* As dynamic_call_create_argument_vector_from_varargs, from a va_list the caller still ends. */
TARROW_API void** vdynamic_call_create_argument_vector_from_varargs(const call_type_info* info, va_list args);
/* Fills a caller block of 16 * argument_count bytes; 1, or 0 when it stops early, with the arguments
 * before the failing one filled and their string copies left in the block. */
TARROW_API int dynamic_call_set_argument_vector_from_varargs(const call_type_info* info, void** block, ...);
/* As dynamic_call_set_argument_vector_from_varargs, from a va_list the caller still ends. */
TARROW_API int vdynamic_call_set_argument_vector_from_varargs(const call_type_info* info, void** block, va_list args);

/* Frees the string slots (types 14, 15) and the block of a vector built against info; null does nothing. */
TARROW_API void dynamic_call_destroy_argument_vector(const call_type_info* info, void** argv);

TARROW_END_C

#endif
