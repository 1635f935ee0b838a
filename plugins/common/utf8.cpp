/* The UTF-8 decoder: one pass, byte ranges checked as Unicode's table of
 * well-formed sequences gives them. */
#include "utf8.h"

#include <string.h>

#include "tarrow/memory.h" /* memory_malloc */

namespace {

// Converts between UTF-8 bytes and code points. One decoding step reads a single character and
// advances the caller's position by at least one byte, and the counting and wide-string functions
// loop over that same step. A count taken first therefore matches what is written later, and
// malformed input shows up as a replacement character, not as an error.
bool continuation(unsigned char c) { return (c & 0xC0u) == 0x80u; }

}

// The lead byte fixes its payload bits, the number of bytes to follow and the range of the second
// one. Each following byte adds six bits: E2 82 AC gives 2, then 0x82, then 0x20AC.
uint32_t utf8_next(const char* text, size_t length, size_t* at)
{
    const unsigned char* s = reinterpret_cast<const unsigned char*>(text);
    const unsigned char lead = s[*at];
    *at += 1;
    if (lead < 0x80u) {
        return lead;
    }
    uint32_t code = 0;
    size_t more = 0;
    /* The allowed range of the second byte narrows for the leads whose
     * sequences could be overlong (E0, F0), a surrogate (ED) or too large (F4). */
    unsigned char low = 0x80u;
    unsigned char high = 0xBFu;
    if (lead >= 0xC2u && lead <= 0xDFu) {
        code = lead & 0x1Fu;
        more = 1;
    } else if (lead >= 0xE0u && lead <= 0xEFu) {
        code = lead & 0x0Fu;
        more = 2;
        low = lead == 0xE0u ? 0xA0u : 0x80u;
        // ED A0 would begin at 0xD800, the first surrogate, so the second byte stops at 9F.
        high = lead == 0xEDu ? 0x9Fu : 0xBFu;
    } else if (lead >= 0xF0u && lead <= 0xF4u) {
        code = lead & 0x07u;
        more = 3;
        low = lead == 0xF0u ? 0x90u : 0x80u;
        high = lead == 0xF4u ? 0x8Fu : 0xBFu;
    } else {
        return UTF8_REPLACEMENT; /* a continuation byte, C0, C1 or F5..FF */
    }
    for (size_t i = 0; i < more; ++i) {
        if (*at >= length) {
            return UTF8_REPLACEMENT;
        }
        const unsigned char c = s[*at];
        // In E2 41 the 41 fails this test and stays unread, so the text decodes to one replacement
        // and then the letter A.
        const bool fits = i == 0 ? (c >= low && c <= high) : continuation(c);
        if (!fits) {
            return UTF8_REPLACEMENT; /* c starts the next character */
        }
        code = (code << 6) | (c & 0x3Fu);
        *at += 1;
    }
    return code;
}

size_t utf8_length(const char* text)
{
    if (text == nullptr) {
        return 0;
    }
    const size_t length = strlen(text);
    size_t count = 0;
    for (size_t at = 0; at < length; ++count) {
        utf8_next(text, length, &at);
    }
    return count;
}

size_t utf8_decode_into(const char* text, wchar_t* out, size_t capacity)
{
    if (capacity == 0) {
        return 0;
    }
    size_t count = 0;
    if (text != nullptr) {
        const size_t length = strlen(text);
        // One slot stays reserved for the zero, so a capacity of 1 writes just the terminator.
        for (size_t at = 0; at < length && count + 1 < capacity;) {
            out[count++] = static_cast<wchar_t>(utf8_next(text, length, &at));
        }
    }
    out[count] = L'\0';
    return count;
}

wchar_t* utf8_to_wide(const char* text)
{
    if (text == nullptr) {
        return nullptr;
    }
    // Both passes take the same steps, so count + 1 slots hold the whole text and its zero.
    const size_t count = utf8_length(text);
    wchar_t* wide = static_cast<wchar_t*>(memory_malloc((count + 1) * sizeof(wchar_t)));
    if (wide == nullptr) {
        return nullptr;
    }
    utf8_decode_into(text, wide, count + 1);
    return wide;
}

size_t utf8_encode(uint32_t code, char out[4])
{
    // Replaced before the length is chosen, so a surrogate comes out as the three bytes EF BF BD.
    if (code > 0x10FFFFu || (code >= 0xD800u && code <= 0xDFFFu)) {
        code = UTF8_REPLACEMENT;
    }
    if (code < 0x80u) {
        out[0] = static_cast<char>(code);
        return 1;
    }
    if (code < 0x800u) {
        out[0] = static_cast<char>(0xC0u | (code >> 6));
        out[1] = static_cast<char>(0x80u | (code & 0x3Fu));
        return 2;
    }
    if (code < 0x10000u) {
        out[0] = static_cast<char>(0xE0u | (code >> 12));
        out[1] = static_cast<char>(0x80u | ((code >> 6) & 0x3Fu));
        out[2] = static_cast<char>(0x80u | (code & 0x3Fu));
        return 3;
    }
    out[0] = static_cast<char>(0xF0u | (code >> 18));
    out[1] = static_cast<char>(0x80u | ((code >> 12) & 0x3Fu));
    out[2] = static_cast<char>(0x80u | ((code >> 6) & 0x3Fu));
    out[3] = static_cast<char>(0x80u | (code & 0x3Fu));
    return 4;
}
