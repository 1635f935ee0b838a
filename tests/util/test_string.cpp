// Tests of the string helpers: copies, concatenation with null pieces,
// byte-wise widening and narrowing, the tokeniser and CR removal.
#include <gtest/gtest.h>

#include <string.h>
#include <wchar.h>

#include <string>
#include <vector>

#include "tarrow/string.h"

namespace {

TEST(String, CopiesAreNewBlocks)
{
    const char text[] = "plugins";
    char* copy = malloc_string(text);
    ASSERT_NE(copy, nullptr);
    // Equal text at a different address is what shows that a new block was made.
    EXPECT_NE(copy, text);
    EXPECT_STREQ(copy, text);
    free_string(copy);

    const wchar_t wide[] = L"w\u00e9de";
    wchar_t* wcopy = malloc_wstring(wide);
    ASSERT_NE(wcopy, nullptr);
    EXPECT_NE(wcopy, wide);
    EXPECT_EQ(wcscmp(wcopy, wide), 0);
    free_string(wcopy);

    // An empty string still yields a block of its own, so a null result is kept for failure.
    char* empty = malloc_string("");
    ASSERT_NE(empty, nullptr);
    EXPECT_STREQ(empty, "");
    free_string(empty);
    free_string(nullptr);
}

// The array has three slots whatever n is, because the test passes all three pieces in each call.
struct CatCase {
    uint32_t n;
    const char* pieces[3];
    const char* joined;
};

class CatStrings : public testing::TestWithParam<CatCase> {};

TEST_P(CatStrings, JoinsTheFirstNPieces)
{
    const CatCase& c = GetParam();
    // Pieces beyond n are passed but must not be read.
    char* s = cat_strings(c.n, c.pieces[0], c.pieces[1], c.pieces[2]);
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s, c.joined);
    free_string(s);

    // Sized up front and kept until the call is over, since wpieces points into these strings. The
    // pieces are plain ASCII, so widening them char by char keeps their values.
    std::vector<std::wstring> wide(3);
    const wchar_t* wpieces[3];
    for (int i = 0; i < 3; ++i) {
        if (c.pieces[i] != nullptr) {
            wide[i].assign(c.pieces[i], c.pieces[i] + strlen(c.pieces[i]));
        }
        // A null piece stays null, so the wide version meets the same gaps as the narrow one.
        wpieces[i] = c.pieces[i] != nullptr ? wide[i].c_str() : nullptr;
    }
    wchar_t* w = cat_wstrings(c.n, wpieces[0], wpieces[1], wpieces[2]);
    ASSERT_NE(w, nullptr);
    const std::string joined = c.joined;
    EXPECT_EQ(std::wstring(w), std::wstring(joined.begin(), joined.end()));
    free_string(w);
}

// A null piece is skipped and does not end the list: "a", null, "b" gives "ab". With n = 2 and two
// nulls the "z" is out of range, so the result is an empty string, not null.
INSTANTIATE_TEST_SUITE_P(Pieces, CatStrings,
                         testing::Values(CatCase{0, {"x", "y", "z"}, ""}, CatCase{3, {"a", nullptr, "b"}, "ab"},
                                         CatCase{2, {nullptr, nullptr, "z"}, ""},
                                         CatCase{1, {"solo", "y", "z"}, "solo"},
                                         CatCase{3, {"fx/", "line_2d", ".vsh"}, "fx/line_2d.vsh"},
                                         CatCase{3, {"", "mid", ""}, "mid"}));

TEST(String, StrtowcsStoresSignedBytes)
{
    wchar_t* w = strtowcs("A\xE9\x80\xFF\x7F");
    ASSERT_NE(w, nullptr);
    // Bytes from 0x80 up become negative: 0xE9 is 233, and 233 - 256 = -23. 0x7F is the largest
    // byte that keeps its value.
    const wchar_t want[] = {L'A', static_cast<wchar_t>(-23), static_cast<wchar_t>(-128), static_cast<wchar_t>(-1),
                            0x7F, 0};
    // Six elements, so the terminator is compared too.
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(w[i], want[i]) << "index " << i;
    }
    free_string(w);
}

TEST(String, WcstostrKeepsTheLowByteAndRoundTrips)
{
    // Only the low eight bits survive: 0x141 becomes 0x41, which is 'A', 0xFFFFFFE9 becomes 0xE9,
    // and the 0xFF above 'z' is lost.
    const wchar_t wide[] = {0x141, static_cast<wchar_t>(0xFFFFFFE9u), 0xFF00 | 'z', 0x7F, 0};
    char* s = wcstostr(wide);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(std::string(s), std::string("A\xE9z\x7F"));
    free_string(s);

    char all[256];
    // Byte i goes to index i - 1, which fills 0 to 254 with every non-zero byte and leaves index
    // 255 for the terminator.
    for (int i = 1; i < 256; ++i) {
        all[i - 1] = static_cast<char>(i);
    }
    all[255] = '\0';
    wchar_t* w = strtowcs(all);
    ASSERT_NE(w, nullptr);
    // A length of 255 shows that no byte was widened to zero, which would have cut the string
    // short.
    EXPECT_EQ(wcslen(w), 255u);
    char* back = wcstostr(w);
    ASSERT_NE(back, nullptr);
    EXPECT_STREQ(back, all);
    free_string(w);
    free_string(back);
}

struct TokCase {
    const char* text;
    char delimiter;
    std::vector<std::string> tokens;
};

class Strtok : public testing::TestWithParam<TokCase> {};

TEST_P(Strtok, TokensUntilNull)
{
    const TokCase& c = GetParam();
    // The tokeniser writes into its text, so each case works on a copy of the literal.
    std::string buffer(c.text);
    char* cursor = nullptr;
    std::vector<std::string> got;
    // The limit of ten tokens ends the loop if a faulty walk never returns null.
    for (char* t = strtok_r_portable(buffer.data(), c.delimiter, &cursor); t != nullptr && got.size() < 10;
         t = strtok_r_portable(nullptr, c.delimiter, &cursor)) {
        got.emplace_back(t);
    }
    EXPECT_EQ(got, c.tokens);
    // The walk stays over.
    EXPECT_EQ(strtok_r_portable(nullptr, c.delimiter, &cursor), nullptr);
    EXPECT_EQ(strtok_r_portable(nullptr, c.delimiter, &cursor), nullptr);
}

// An empty token ends the walk, where the standard strtok_r would skip it: "a..b" yields only "a",
// and ".a" yields nothing. With '\0' as delimiter the whole text is one token.
INSTANTIATE_TEST_SUITE_P(
    Texts, Strtok,
    testing::Values(TokCase{"plugins.renderer", '.', {"plugins", "renderer"}}, TokCase{"a.", '.', {"a"}},
                    TokCase{".a", '.', {}}, TokCase{"", '.', {}}, TokCase{"a..b", '.', {"a"}},
                    TokCase{"abc", '.', {"abc"}}, TokCase{"x.y.z", '.', {"x", "y", "z"}},
                    TokCase{"x/y.z", '/', {"x", "y.z"}}, TokCase{"ab", '\0', {"ab"}}));

TEST(String, StrtokChangesTheTextInPlace)
{
    char text[] = "a.b.c";
    char* cursor = nullptr;
    EXPECT_EQ(strtok_r_portable(text, '.', &cursor), text);
    // The cursor rests on the terminator written over the delimiter, not on the next token. The
    // next call starts one past it, at text + 2.
    EXPECT_EQ(cursor, text + 1);
    EXPECT_EQ(strtok_r_portable(nullptr, '.', &cursor), text + 2);
    EXPECT_EQ(strtok_r_portable(nullptr, '.', &cursor), text + 4);
    // The last token has no delimiter after it, so the cursor becomes null, and that is how later
    // calls know the walk is over.
    EXPECT_EQ(cursor, nullptr);
    EXPECT_EQ(memcmp(text, "a\0b\0c", 6), 0);
}

// All state of a walk lives in its own cursor and text, so two walks can take turns without
// disturbing each other.
TEST(String, StrtokWalksInterleave)
{
    char first[] = "a.b";
    char second[] = "x.y";
    char* c1 = nullptr;
    char* c2 = nullptr;
    EXPECT_STREQ(strtok_r_portable(first, '.', &c1), "a");
    EXPECT_STREQ(strtok_r_portable(second, '.', &c2), "x");
    EXPECT_STREQ(strtok_r_portable(nullptr, '.', &c1), "b");
    EXPECT_STREQ(strtok_r_portable(nullptr, '.', &c2), "y");
    EXPECT_EQ(strtok_r_portable(nullptr, '.', &c1), nullptr);
    EXPECT_EQ(strtok_r_portable(nullptr, '.', &c2), nullptr);
}

struct CrlfCase {
    const char* in;
    const char* out;
};

class Crlf2lf : public testing::TestWithParam<CrlfCase> {};

TEST_P(Crlf2lf, RemovesCarriageReturns)
{
    std::string buffer(GetParam().in);
    crlf2lf(buffer.data());
    // The text shrinks in place but the std::string keeps its old size, so the result is read
    // through c_str() up to the new terminator.
    EXPECT_EQ(std::string(buffer.c_str()), std::string(GetParam().out));
}

// A lone CR goes as well as one before a line feed: "x\ry" gives "xy". The character after a
// removed CR is kept even if it is another CR, so "a\r\r" gives "a\r".
INSTANTIATE_TEST_SUITE_P(Texts, Crlf2lf,
                         testing::Values(CrlfCase{"x\r\ny", "x\ny"}, CrlfCase{"x\ry", "xy"}, CrlfCase{"x\r", "x"},
                                         CrlfCase{"x\ny", "x\ny"}, CrlfCase{"", ""}, CrlfCase{"\r\r\n", "\r\n"},
                                         CrlfCase{"\r", ""}, CrlfCase{"a\r\r", "a\r"},
                                         CrlfCase{"l1\r\nl2\r\n", "l1\nl2\n"}));

}
