/* UTF-8 text from menu files and service callers turned into code points
 * (32-bit wchar_t): every malformed sequence becomes one U+FFFD, so a bad
 * byte can neither hide the characters after it nor yield a surrogate or a
 * value past U+10FFFF. */
#ifndef PLUGIN_COMMON_UTF8_H
#define PLUGIN_COMMON_UTF8_H

#include <stddef.h>
#include <stdint.h>
#include <wchar.h>

/* The code point malformed input decodes to. */
#define UTF8_REPLACEMENT 0xFFFDu

/* Decodes the code point at text[*at] of a string of length bytes and moves
 * *at past it. Overlong forms, surrogates, values past U+10FFFF, stray
 * continuation bytes and sequences cut short yield UTF8_REPLACEMENT and
 * consume the longest valid prefix (at least one byte), as Unicode's
 * "maximal subpart" rule says. *at must be below length. */
uint32_t utf8_next(const char* text, size_t length, size_t* at);

/* How many code points the zero-terminated text decodes to; null counts 0. */
size_t utf8_length(const char* text);

/* Decodes the zero-terminated text into out (capacity code points, the
 * terminating zero included) and returns the count written before the zero;
 * stops short at the capacity. Allocates nothing. */
size_t utf8_decode_into(const char* text, wchar_t* out, size_t capacity);

/* Writes the code point as UTF-8 into out (1 to 4 bytes) and returns the
 * count; a surrogate or a value past U+10FFFF is written as U+FFFD. */
size_t utf8_encode(uint32_t code, char out[4]);

/* A new zero-terminated wide string of the text's code points (release with
 * free_string); null for a null text or without memory (nothing reported:
 * the caller names its own failure). */
wchar_t* utf8_to_wide(const char* text);

#endif
