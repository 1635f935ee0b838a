/* The UTF-8 decoder: well-formed text of every length, and each kind of
 * malformed input (overlong forms, surrogates, values past U+10FFFF, stray
 * and missing continuation bytes) turned into U+FFFD without swallowing the
 * characters that follow. */
#include <gtest/gtest.h>

#include <string>

#include "tarrow/memory.h"
#include "tarrow/string.h"
#include "utf8.h"

namespace {

// Checks decoding and encoding against tables of bytes and code points, then the wide-string
// helpers built for C strings. This helper gathers code points by calling utf8_next until the
// offset reaches the end, so each call has to move the offset forward, even on malformed bytes, or
// the loop would not finish. The size is passed explicitly, so truncated input ends where the
// string does.
std::u32string decode(const std::string& bytes)
{
    std::u32string out;
    for (size_t at = 0; at < bytes.size();) {
        out.push_back(utf8_next(bytes.data(), bytes.size(), &at));
    }
    return out;
}

constexpr char32_t R = U'\uFFFD';

struct decode_case {
    const char* what;
    std::string bytes;
    std::u32string code_points;
};

}

TEST(Utf8, DecodesWellFormedAndReplacesMalformedSequences)
{
    // Some literals are split before a letter such as e or a: a hex escape takes every hex digit
    // that follows, so \x9F and e written together would be read as one escape.
    const decode_case cases[] = {
        {"ascii", "Start", U"Start"},
        {"two bytes", "Gr\xC3\xB6\xC3\x9F" "e", U"Gr\u00f6\u00dfe"},
        {"three bytes", "\xE2\x80\x93", U"\u2013"},
        {"cyrillic", "\xD0\x9D\xD0\xB0", U"\u041d\u0430"},
        {"four bytes", "\xF0\x9F\x98\x80!", U"\U0001F600!"},
        {"largest", "\xF4\x8F\xBF\xBF", U"\U0010FFFF"},
        {"first of three", "\xE0\xA0\x80", U"\u0800"},
        {"last before surrogates", "\xED\x9F\xBF", U"\uD7FF"},
        {"overlong two", "\xC0\xAF" "a", {R, R, U'a'}},
        {"overlong two C1", "\xC1\xBF", {R, R}},
        {"overlong three", "\xE0\x80\xAF" "a", {R, R, R, U'a'}},
        {"overlong four", "\xF0\x80\x80\xAF", {R, R, R, R}},
        {"surrogate high", "\xED\xA0\x80" "a", {R, R, R, U'a'}},
        {"surrogate low", "\xED\xBF\xBF", {R, R, R}},
        {"past 10FFFF", "\xF4\x90\x80\x80", {R, R, R, R}},
        {"lead F5", "\xF5\x80\x80\x80", {R, R, R, R}},
        {"lead FF", "a\xFF" "b", {U'a', R, U'b'}},
        {"stray continuation", "a\x80" "b", {U'a', R, U'b'}},
        {"truncated two at end", "a\xC3", {U'a', R}},
        {"truncated three at end", "\xE2\x80", {R}},
        {"truncated four then ascii", "\xF0\x9F\x98" "a", {R, U'a'}},
        {"truncated then new lead", "\xE2\x80\xC3\xB6", {R, U'\u00f6'}},
    };
    // The number of replacements matters too. E2 80 at the end is a valid beginning cut short and
    // gives one, while in E0 80 AF the 80 may not follow E0, so the lead and both stray bytes give
    // one each, three in all.
    for (const decode_case& c : cases) {
        EXPECT_EQ(decode(c.bytes), c.code_points) << c.what;
    }
}

TEST(Utf8, WideStringsHoldOneElementPerCodePoint)
{
    const char* caption = "Gr\xC3\xB6\xC3\x9F" "e \xE2\x80\x93 \xD0\x9D\xD0\xB0\xD1\x81\xD1\x82\xD1\x80\xD0\xBE\xD0\xB9\xD0\xBA\xD0\xB8";
    // Counts code points, not bytes: 5 for the first word, 3 for the dash and its spaces and 9 for
    // the last word make 17, from 30 bytes.
    EXPECT_EQ(utf8_length(caption), 17u);
    wchar_t* wide = utf8_to_wide(caption);
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(std::wstring(wide), std::wstring(L"Gr\u00f6\u00dfe \u2013 \u041d\u0430\u0441\u0442\u0440\u043e\u0439\u043a\u0438"));
    free_string(wide);
    EXPECT_EQ(utf8_to_wide(nullptr), nullptr);
    EXPECT_EQ(utf8_length(nullptr), 0u);

    // Starts as x, so the check below shows that the terminator was really written for empty text.
    wchar_t empty[1] = {L'x'};
    EXPECT_EQ(utf8_decode_into("", empty, 1), 0u);
    EXPECT_EQ(empty[0], L'\0');
}

TEST(Utf8, DecodingIntoABufferStopsAtItsCapacity)
{
    // Room for three characters and the terminator, so the fourth character of the input is
    // dropped and 3 is returned.
    wchar_t out[4];
    EXPECT_EQ(utf8_decode_into("\xC3\xB6\xC3\xB6\xC3\xB6\xC3\xB6", out, 4), 3u);
    EXPECT_EQ(std::wstring(out), std::wstring(L"\u00f6\u00f6\u00f6"));
    EXPECT_EQ(utf8_decode_into("abc", out, 0), 0u);
}

TEST(Utf8, WideCopyWithoutMemoryIsNull)
{
    memory_fail_nth(1);
    EXPECT_EQ(utf8_to_wide("abc"), nullptr);
    // Put back so that the failure asked for above does not reach later tests.
    memory_fail_nth(0);
}

TEST(Utf8, EncodingWritesScalarValuesAndReplacesTheRest)
{
    struct encode_case {
        uint32_t code;
        std::string bytes;
    };
    // The last two are no scalar values, a surrogate and the number just past 0x10FFFF, and both
    // become the three bytes of U+FFFD.
    const encode_case cases[] = {
        {'A', "A"},
        {0xF6, "\xC3\xB6"},
        {0x2013, "\xE2\x80\x93"},
        {0x1F600, "\xF0\x9F\x98\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
        {0xD800, "\xEF\xBF\xBD"},
        {0x110000, "\xEF\xBF\xBD"},
    };
    for (const encode_case& c : cases) {
        // Four bytes hold the longest encoding; no terminator is expected, as the returned length
        // bounds the string.
        char out[4];
        EXPECT_EQ(std::string(out, utf8_encode(c.code, out)), c.bytes) << c.code;
    }
}
