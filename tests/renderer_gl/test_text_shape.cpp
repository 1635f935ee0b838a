// GL-free tests of shaping with the demo's font (DejaVu Sans) through
// HarfBuzz: one glyph per code point for Latin and Cyrillic captions, the
// missing-glyph box for a code point the font lacks, kerning, the fi
// ligature, and right-to-left runs laid out in display order.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>
#include <vector>

#include "text_shape.h"

namespace {

class TextShape : public testing::Test {
protected:
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    text_shaper shaper{};
    ordered_vector out{};

    void SetUp() override
    {
        ASSERT_EQ(FT_Init_FreeType(&library), 0);
        ASSERT_EQ(FT_New_Face(library, TARROW_GAME_DIR "/ttf/DejaVuSans.ttf", 0, &face), 0);
        ASSERT_EQ(FT_Set_Char_Size(face, 9 * 64, 0, 300, 300), 0);
        ASSERT_EQ(text_shaper_init(&shaper, face), 1);
        ordered_vector_init_vector(&out, sizeof(shaped_glyph));
    }
    void TearDown() override
    {
        ordered_vector_clear_free(&out);
        text_shaper_release(&shaper);
        FT_Done_Face(face);
        FT_Done_FreeType(library);
    }
    std::vector<shaped_glyph> shape(const wchar_t* string)
    {
        EXPECT_EQ(text_shape(&shaper, string, &out), 1);
        const shaped_glyph* g = static_cast<const shaped_glyph*>(out.data);
        return std::vector<shaped_glyph>(g, g + out.count);
    }
    std::u32string codes(const std::vector<shaped_glyph>& glyphs)
    {
        std::u32string s;
        for (const shaped_glyph& g : glyphs) {
            s.push_back(static_cast<char32_t>(g.code));
        }
        return s;
    }
};

}

TEST_F(TextShape, CaptionGetsOneGlyphPerCodePoint)
{
    const wchar_t* caption = L"Gr\u00f6\u00dfe \u2013 \u041d\u0430\u0441\u0442\u0440\u043e\u0439\u043a\u0438";
    const std::vector<shaped_glyph> glyphs = shape(caption);
    EXPECT_EQ(codes(glyphs), std::u32string(U"Gr\u00f6\u00dfe \u2013 \u041d\u0430\u0441\u0442\u0440\u043e\u0439\u043a\u0438"));
    for (const shaped_glyph& g : glyphs) {
        EXPECT_NE(g.glyph, 0u) << static_cast<uint32_t>(g.code);
        EXPECT_EQ(g.font, TEXT_FONT_PRIMARY);
        EXPECT_EQ(g.mark, 0);
    }
}

TEST_F(TextShape, ACodePointTheFontLacksGetsTheMissingGlyphBox)
{
    const std::vector<shaped_glyph> glyphs = shape(L"a\u4e2db");
    ASSERT_EQ(glyphs.size(), 3u);
    EXPECT_NE(glyphs[0].glyph, 0u);
    EXPECT_EQ(glyphs[1].glyph, 0u);
    EXPECT_EQ(glyphs[1].code, 0x4e2du);
    EXPECT_NE(glyphs[2].glyph, 0u);
}

TEST_F(TextShape, KerningAndLigaturesComeFromTheFont)
{
    // DejaVu Sans kerns "AV" closer; "HH" has no pair.
    const std::vector<shaped_glyph> kerned = shape(L"AV");
    ASSERT_EQ(kerned.size(), 2u);
    EXPECT_LT(kerned[0].kerning, 0);
    EXPECT_EQ(shape(L"HH")[0].kerning, 0);
    // "fi" shapes into one ligature glyph, not the glyphs of f and i.
    const std::vector<shaped_glyph> ligature = shape(L"fi");
    ASSERT_EQ(ligature.size(), 1u);
    EXPECT_NE(ligature[0].glyph, FT_Get_Char_Index(face, 'f'));
    EXPECT_NE(ligature[0].glyph, FT_Get_Char_Index(face, 'i'));
    EXPECT_NE(ligature[0].glyph, 0u);
    EXPECT_EQ(shape(L"f i").size(), 3u);
}

TEST_F(TextShape, RightToLeftRunsAreLaidOutInDisplayOrder)
{
    struct order_case {
        const wchar_t* text;
        std::u32string shown; // code points left to right on the screen
    };
    const order_case cases[] = {
        // Hebrew inside a left-to-right line: the Hebrew word reads right to left.
        {L"ab \u05d0\u05d1\u05d2 cd", U"ab \u05d2\u05d1\u05d0 cd"},
        // A right-to-left line: its runs go from the right, digits stay in order.
        {L"\u05d0\u05d1 12 \u05d2", U"\u05d2 12 \u05d1\u05d0"},
        {L"\u05d0 ab \u05d1", U"\u05d1 ab \u05d0"},
        {L"abc", U"abc"},
        // Neutrals between two right-to-left letters go right to left with them.
        {L"a \u05d0!?\u05d1 b", U"a \u05d1?!\u05d0 b"},
        // Neutrals between directions that differ take the line's.
        {L"\u05d0!a", U"a!\u05d0"},
    };
    for (const order_case& c : cases) {
        EXPECT_EQ(codes(shape(c.text)), c.shown);
    }
    // Right-to-left glyphs say so (they are placed by their advances).
    for (const shaped_glyph& g : shape(L"ab \u05d0\u05d1")) {
        EXPECT_EQ(g.rtl, g.code >= 0x05d0 ? 1 : 0) << g.code;
        EXPECT_GT(g.advance, 0) << g.code;
    }
    EXPECT_EQ(text_direction_of(0x05d0), TEXT_RTL);
    EXPECT_EQ(text_direction_of(0x0628), TEXT_RTL); // Arabic
    EXPECT_EQ(text_direction_of('a'), TEXT_LTR);
    EXPECT_EQ(text_direction_of('7'), TEXT_LTR);
    EXPECT_EQ(text_direction_of(' '), TEXT_NEUTRAL);
}

TEST_F(TextShape, ControlCharactersAreLeftOut)
{
    EXPECT_EQ(codes(shape(L"a\nb\tc")), std::u32string(U"abc"));
    EXPECT_TRUE(shape(L"").empty());
}

// Runs are cut so that HarfBuzz never shapes more than 1024 code points at
// once (it looks back over every mark before a mark): before a space once a
// run holds 512, where a cut shows nowhere, and at 1024 anyway. Every code
// point is shaped all the same, in order, and a cut right-to-left run still
// reads right to left.
TEST_F(TextShape, LongRunsAreCutBeforeASpaceOrAtTheLongest)
{
    struct cut_case {
        const char* what;
        std::wstring text;
        std::vector<uint32_t> lengths; // of the runs, in logical order
    };
    std::wstring words;
    for (int i = 0; i < 300; ++i) {
        words += L"abc "; // spaces at 3, 7, ..., 515, ...
    }
    std::wstring accents = L"a" + std::wstring(3000, L'\u0301');
    const cut_case cases[] = {
        {"words", words, {515, 512, 173}}, // each cut made at the first space past 512
        {"a letter and 3,000 accents", accents, {1024, 1024, 953}},
        {"one word", std::wstring(1024, L'x'), {1024}},
    };
    for (const cut_case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(text_runs(&shaper, c.text.c_str(), static_cast<uint32_t>(c.text.size())), 1);
        std::vector<uint32_t> lengths;
        const text_run* runs = static_cast<const text_run*>(shaper.runs.data);
        for (uint32_t i = 0; i < shaper.runs.count; ++i) {
            lengths.push_back(runs[i].length);
        }
        EXPECT_EQ(lengths, c.lengths);
    }
    EXPECT_EQ(shape(accents.c_str()).size(), 3000u); // 'a' and its first accent make one glyph, á

    // 1,500 Hebrew letters in three runs: the screen shows them last first.
    std::wstring hebrew;
    for (int i = 0; i < 1500; ++i) {
        hebrew += static_cast<wchar_t>(0x05d0 + i % 27);
    }
    std::u32string shown(hebrew.rbegin(), hebrew.rend());
    EXPECT_EQ(codes(shape(hebrew.c_str())), shown);
}
