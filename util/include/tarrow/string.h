/* Heap copies and concatenations of narrow and wide strings, plain
 * widening/narrowing conversion, a re-entrant tokeniser and CR removal.
 * Every string returned here is released with free_string. */
#ifndef TARROW_STRING_H
#define TARROW_STRING_H

#include <stdint.h>
#include <wchar.h> /* wchar_t */

#include "tarrow/export.h"

TARROW_BEGIN_C

TARROW_API void free_string(void* string);
TARROW_API char* malloc_string(const char* string);
TARROW_API wchar_t* malloc_wstring(const wchar_t* string);
/* n pieces follow; a null piece counts as empty. */
TARROW_API char* cat_strings(uint32_t n, ...);
TARROW_API wchar_t* cat_wstrings(uint32_t n, ...);
/* Each byte becomes one wide character holding its signed 8-bit value. */
TARROW_API wchar_t* strtowcs(const char* string);
/* Each wide character becomes its low 8 bits. */
TARROW_API char* wcstostr(const wchar_t* string);
TARROW_API char* strtok_r_portable(char* text, char delimiter, char** cursor);
TARROW_API void crlf2lf(char* text);

TARROW_END_C

#endif
