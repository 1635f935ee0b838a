// Heap copies and concatenations of narrow and wide strings, byte-wise
// widening and narrowing, a re-entrant one-delimiter tokeniser and in-place
// carriage-return removal.
#include "tarrow/string.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "tarrow/memory.h" // memory_malloc

namespace {
size_t length(const char* s) { return strlen(s); }
size_t length(const wchar_t* s) { return wcslen(s); }

// A block of count characters, or null after reporting the failure on
// behalf of function.
template <typename C> C* allocate(size_t count, const char* function)
{
    C* block = count <= SIZE_MAX / sizeof(C) ? static_cast<C*>(memory_malloc(count * sizeof(C))) : nullptr;
    if (block == nullptr) {
        fprintf(stderr, "malloc() failed in %s() -- not enough memory\n", function);
    }
    return block;
}

// A new string of the characters of s, each passed through each.
template <typename To, typename From, typename F> To* convert(const From* s, const char* function, F each)
{
    const size_t n = length(s);
    To* out = allocate<To>(n + 1, function);
    if (out == nullptr) {
        return nullptr;
    }
    for (size_t i = 0; i < n; ++i) {
        out[i] = each(s[i]);
    }
    out[n] = 0;
    return out;
}

template <typename C> C same(C c) { return c; }

// Joins n pieces read from args (null pieces count as empty); measures
// once, allocates once.
template <typename C> C* concatenate(uint32_t n, va_list args, const char* function)
{
    va_list measure;
    va_copy(measure, args);
    size_t total = 0;
    for (uint32_t i = 0; i < n; ++i) {
        const C* piece = va_arg(measure, const C*);
        if (piece != nullptr) {
            total += length(piece);
        }
    }
    va_end(measure);

    C* out = allocate<C>(total + 1, function);
    if (out == nullptr) {
        return nullptr;
    }
    C* end = out;
    for (uint32_t i = 0; i < n; ++i) {
        const C* piece = va_arg(args, const C*);
        if (piece != nullptr) {
            const size_t len = length(piece);
            memcpy(end, piece, len * sizeof(C));
            end += len;
        }
    }
    *end = 0;
    return out;
}
}

extern "C" {

TARROW_API void free_string(void* string) { free(string); }

TARROW_API char* malloc_string(const char* string) { return convert<char>(string, "malloc_string", same<char>); }

TARROW_API wchar_t* malloc_wstring(const wchar_t* string)
{
    return convert<wchar_t>(string, "malloc_wstring", same<wchar_t>);
}

TARROW_API char* cat_strings(uint32_t n, ...)
{
    va_list args;
    va_start(args, n);
    char* out = concatenate<char>(n, args, "cat_strings");
    va_end(args);
    return out;
}

TARROW_API wchar_t* cat_wstrings(uint32_t n, ...)
{
    va_list args;
    va_start(args, n);
    wchar_t* out = concatenate<wchar_t>(n, args, "cat_wstrings");
    va_end(args);
    return out;
}

// Each byte is widened as a signed value, so bytes 0x80 to 0xFF become
// 0xFF80 to 0xFFFF: required, and no character set is decoded.
TARROW_API wchar_t* strtowcs(const char* string)
{
    return convert<wchar_t>(string, "strtowcs",
                            [](char c) { return static_cast<wchar_t>(static_cast<signed char>(c)); });
}

TARROW_API char* wcstostr(const wchar_t* string)
{
    return convert<char>(string, "wcstostr",
                         [](wchar_t c) { return static_cast<char>(static_cast<uint32_t>(c) & 0xFFu); });
}

TARROW_API char* strtok_r_portable(char* text, char delimiter, char** cursor)
{
    char* token;
    if (text != nullptr) {
        token = text;
    } else if (*cursor != nullptr) {
        token = *cursor + 1;
    } else {
        return nullptr;
    }
    // The terminator never counts as a delimiter, so the walk cannot step past it.
    char* end = token;
    while (*end != '\0' && *end != delimiter) {
        ++end;
    }
    if (*end != '\0') {
        *end = '\0';
        *cursor = end;
    } else {
        *cursor = nullptr;
    }
    if (*token == '\0') {
        // An empty token ends the walk, even when text follows it.
        *cursor = nullptr;
        return nullptr;
    }
    return token;
}

TARROW_API void crlf2lf(char* text)
{
    char* out = text;
    const char* in = text;
    while (*in != '\0') {
        if (*in == '\r') {
            // The character after a carriage return is copied unexamined, so
            // of two carriage returns in a row the second survives: required.
            if (in[1] == '\0') {
                break;
            }
            *out++ = in[1];
            in += 2;
        } else {
            *out++ = *in++;
        }
    }
    *out = '\0';
}
}
