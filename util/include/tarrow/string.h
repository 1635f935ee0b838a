/* Heap copies and concatenations of narrow and wide strings, plain
 * widening/narrowing conversion, a re-entrant tokeniser and CR removal.
 * Every string returned here is released with free_string. */
#ifndef TARROW_STRING_H
#define TARROW_STRING_H

#include <stdint.h>
#include <wchar.h> /* wchar_t */

#include "tarrow/export.h"

TARROW_BEGIN_C

/* Strings are zero-terminated; wide ones are arrays of wchar_t (32 bits on
 * Linux). Callers pass non-null strings except where a line says otherwise.
 * Every allocating function returns a new heap string owned by the caller,
 * or null after "malloc() failed in <function>() -- not enough memory" on
 * standard error. */

/* Copies */
/* Releases a string from this library, narrow or wide, or any block it says to free this way;
 * null does nothing. */
TARROW_API void free_string(void* string);
/* A new copy of string; null without memory. */
TARROW_API char* malloc_string(const char* string);
/* A new copy of a wide string; null without memory. */
TARROW_API wchar_t* malloc_wstring(const wchar_t* string);
/* A new string of the n const char* pieces that follow, joined in order; a null piece counts as
 * empty and n 0 gives "". Null without memory. */
TARROW_API char* cat_strings(uint32_t n, ...);
/* As cat_strings, with n const wchar_t* pieces. */
TARROW_API wchar_t* cat_wstrings(uint32_t n, ...);

/* Conversions, one character for one, no character-set decoding */
/* A new wide string in which each byte holds its signed 8-bit value: bytes at or above 0x80 are
 * sign-extended (0xE9 gives 0xFFFFFFE9), deliberately. Null without memory. */
TARROW_API wchar_t* strtowcs(const char* string);
/* A new narrow string of the low 8 bits of each wide character; null without memory. */
TARROW_API char* wcstostr(const wchar_t* string);

/* In place */
/* The next token of text split at delimiter, or null when the walk is over. Pass the text to start
 * a walk and null to go on; *cursor, kept by the caller, holds the position, so walks can interleave.
 * The delimiter ending each token is overwritten by a zero byte and tokens point into the text.
 * An empty token ends the walk, deliberately: "a..b" gives "a" then null, ".a" null at once. */
TARROW_API char* strtok_r_portable(char* text, char delimiter, char** cursor);
/* Removes carriage returns in place: CR LF becomes LF and, deliberately, any other CR goes too, the
 * character after it kept unexamined (so CR CR LF becomes CR LF); a final CR is dropped. */
TARROW_API void crlf2lf(char* text);

TARROW_END_C

#endif
