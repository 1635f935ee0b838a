// Argument vectors: the one block that carries argument values to a service
// or a listener, laid out by a type-information record's codes and filled
// from text (as menu files give them) or from variable arguments.
#include "tarrow/dynamic_call.h"

#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

#include "tarrow/memory.h" // memory_malloc
#include "tarrow/string.h"

namespace {

// Decimal text as atoi reads it: leading white space, an optional sign, then
// digits up to the first other character. Text beyond the 32-bit range
// saturates at INT32_MIN / INT32_MAX instead of being undefined.
int32_t text_to_int32(const char* text)
{
    const char* c = text;
    while (*c == ' ' || (*c >= '\t' && *c <= '\r')) {
        ++c;
    }
    const bool negative = *c == '-';
    if (*c == '-' || *c == '+') {
        ++c;
    }
    const int64_t limit = negative ? -static_cast<int64_t>(INT32_MIN) : INT32_MAX;
    int64_t magnitude = 0;
    for (; *c >= '0' && *c <= '9'; ++c) {
        magnitude = magnitude * 10 + (*c - '0');
        if (magnitude > limit) {
            magnitude = limit;
        }
    }
    return static_cast<int32_t>(negative ? -magnitude : magnitude);
}

size_t block_bytes(const call_type_info* info) { return static_cast<size_t>(info->argument_count) * 16u; }

// The block of a new vector: 16 bytes per argument, never a zero-size request
// so an empty signature still yields a valid block.
void** allocate_block(const call_type_info* info, const char* function)
{
    const size_t bytes = block_bytes(info);
    void** block = static_cast<void**>(memory_malloc(bytes != 0 ? bytes : 1));
    if (block == nullptr) {
        fprintf(stderr, "malloc() failed in %s() -- not enough memory\n", function);
    }
    return block;
}

// Copies width bytes of value to the start of argument i's value slot and
// points argv[i] at it.
void store(const call_type_info* info, void** block, uint32_t i, const void* value, size_t width)
{
    void* slot = block + info->argument_count + i;
    memcpy(slot, value, width);
    block[i] = slot;
}

template <typename T> void store_as(const call_type_info* info, void** block, uint32_t i, int64_t value)
{
    const T narrowed = static_cast<T>(value);
    store(info, block, i, &narrowed, sizeof(narrowed));
}

// Stores the low bytes of value that the argument's type holds.
void store_integer(const call_type_info* info, void** block, uint32_t i, int64_t value)
{
    switch (info->argument_types[i]) {
    case TYPE_INT8:
    case TYPE_UINT8: store_as<uint8_t>(info, block, i, value); break;
    case TYPE_INT16:
    case TYPE_UINT16: store_as<uint16_t>(info, block, i, value); break;
    case TYPE_INT32:
    case TYPE_UINT32: store_as<uint32_t>(info, block, i, value); break;
    default: store_as<uint64_t>(info, block, i, value); break;
    }
}

void report_wrong_count(uint32_t required, uint32_t provided)
{
    fputs("Cannot create argument list: Wrong number of arguments\n", stderr);
    fprintf(stderr, "    Required: %d\n", static_cast<int>(required));
    fprintf(stderr, "    Provided: %d\n", static_cast<int>(provided));
}

bool is_string(call_type_code code) { return code == TYPE_STRING || code == TYPE_WSTRING; }

// Argument values read from an ordered_vector of strings, one per argument.
struct TextSource {
    const call_type_info* info;
    const char* element;
    uint32_t element_size;
    const char* text = nullptr;

    void next()
    {
        memcpy(&text, element, sizeof(text));
        element += element_size;
    }
    int64_t small() const { return text_to_int32(text); }
    // 64-bit integers are read from text through the same 32-bit conversion,
    // on purpose: text gives them as such ("-1" is every bit set), so values
    // beyond the 32-bit range cannot be written this way.
    int64_t large() const { return text_to_int32(text); }
    double real() const { return strtod(text, nullptr); }
    void* string() const { return malloc_string(text); }
    void* wide_string() const { return strtowcs(text); }
    void refuse(const char* what, uint32_t i) const
    {
        fprintf(stderr, "Cannot create argument in vector: %s type \"%s\"\n", what, info->argument_type_strs[i]);
    }
};

// Argument values read from a variable-argument list, as promoted by the call.
struct VarargSource {
    va_list args;

    void next() {}
    int64_t small() { return va_arg(args, int); }
    int64_t large() { return va_arg(args, int64_t); }
    double real() { return va_arg(args, double); }
    void* string() { return malloc_string(va_arg(args, const char*)); }
    void* wide_string() { return malloc_wstring(va_arg(args, const wchar_t*)); }
    void refuse(const char* what, uint32_t) const { fprintf(stderr, "Cannot create argument in vector: %s type!\n", what); }
};

// Fills a zeroed block argument by argument; 0 at the first refused type or
// failed copy, with the arguments before it left filled.
template <typename Source> int fill(const call_type_info* info, void** block, Source& source)
{
    for (uint32_t i = 0; i < info->argument_count; ++i) {
        source.next();
        switch (info->argument_types[i]) {
        case TYPE_INT8:
        case TYPE_UINT8:
        case TYPE_INT16:
        case TYPE_UINT16:
        case TYPE_INT32:
        case TYPE_UINT32:
        // Pointer-sized integers are taken as a 32-bit int, not as intptr_t,
        // on purpose (callers pass them so), and stored sign-extended.
        case TYPE_INTPTR:
        case TYPE_UINTPTR: store_integer(info, block, i, source.small()); break;
        case TYPE_INT64:
        case TYPE_UINT64: store_integer(info, block, i, source.large()); break;
        case TYPE_FLOAT: {
            const float value = static_cast<float>(source.real());
            store(info, block, i, &value, sizeof(value));
            break;
        }
        case TYPE_DOUBLE: {
            const double value = source.real();
            store(info, block, i, &value, sizeof(value));
            break;
        }
        case TYPE_STRING:
        case TYPE_WSTRING:
            block[i] = info->argument_types[i] == TYPE_STRING ? source.string() : source.wide_string();
            if (block[i] == nullptr) {
                return 0;
            }
            break;
        case TYPE_VOID: source.refuse("Invalid", i); return 0;
        default: source.refuse("Unknown", i); return 0;
        }
    }
    return 1;
}

// Frees the string copies a vector holds (slots never filled are null), then
// its block.
void discard(const call_type_info* info, void** block)
{
    for (uint32_t i = 0; i < info->argument_count; ++i) {
        if (is_string(info->argument_types[i])) {
            free_string(block[i]);
        }
    }
    free(block);
}

// A new block filled by fill_block(block); null, with nothing left behind,
// when either step fails.
template <typename Fill> void** create_block(const call_type_info* info, const char* function, Fill fill_block)
{
    void** block = allocate_block(info, function);
    if (block == nullptr) {
        return nullptr;
    }
    if (fill_block(block) == 0) {
        discard(info, block);
        return nullptr;
    }
    return block;
}

void** create_from_va(const call_type_info* info, va_list args, const char* function)
{
    return create_block(info, function,
                        [&](void** block) { return vdynamic_call_set_argument_vector_from_varargs(info, block, args); });
}

} // namespace

extern "C" {

TARROW_API int dynamic_call_set_argument_vector_from_strings(const call_type_info* info, void** block,
                                                             const ordered_vector* strings)
{
    memset(block, 0, block_bytes(info));
    // Too few strings would be read past their end.
    if (strings->count < info->argument_count) {
        report_wrong_count(info->argument_count, strings->count);
        return 0;
    }
    TextSource source{info, static_cast<const char*>(strings->data), strings->element_size};
    return fill(info, block, source);
}

TARROW_API void** dynamic_call_create_argument_vector_from_strings(const call_type_info* info,
                                                                   const ordered_vector* strings)
{
    if (strings->count != info->argument_count) {
        report_wrong_count(info->argument_count, strings->count);
        return nullptr;
    }
    return create_block(info, "dynamic_call_create_argument_vector_from_strings", [&](void** block) {
        return dynamic_call_set_argument_vector_from_strings(info, block, strings);
    });
}

TARROW_API int vdynamic_call_set_argument_vector_from_varargs(const call_type_info* info, void** block, va_list args)
{
    memset(block, 0, block_bytes(info));
    VarargSource source;
    va_copy(source.args, args);
    const int result = fill(info, block, source);
    va_end(source.args);
    return result;
}

TARROW_API int dynamic_call_set_argument_vector_from_varargs(const call_type_info* info, void** block, ...)
{
    va_list args;
    va_start(args, block);
    const int result = vdynamic_call_set_argument_vector_from_varargs(info, block, args);
    va_end(args);
    return result;
}

TARROW_API void** vdynamic_call_create_argument_vector_from_varargs(const call_type_info* info, va_list args)
{
    return create_from_va(info, args, "vdynamic_call_create_argument_vector_from_varargs");
}

TARROW_API void** dynamic_call_create_argument_vector_from_varargs(const call_type_info* info, ...)
{
    va_list args;
    va_start(args, info);
    void** block = create_from_va(info, args, "dynamic_call_create_argument_vector_from_varargs");
    va_end(args);
    return block;
}

TARROW_API void dynamic_call_destroy_argument_vector(const call_type_info* info, void** argv)
{
    if (argv != nullptr) {
        discard(info, argv);
    }
}
}
