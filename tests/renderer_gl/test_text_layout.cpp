// GL-free tests of text layout: the quads and indices of a line of text
// from the worked example's glyphs, centring, spaces, characters the group
// does not have, the group's index space, and characters named in UTF-8.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <wchar.h>

#include <string>
#include <vector>

#include "capture_stderr.h"
#include "logic_fixtures.h"
#include "text_layout.h"

namespace {

using tarrow_test::count_lines;
using tarrow_test::example_glyphs;
using tarrow_test::indices_of;
using testing::HasSubstr;

// One corner of a quad as a test expects it: x and y are fractions of the 800 by 600 view, y
// falling downwards, and u and v are texture coordinates.
struct expected_vertex {
    float x, y, u, v;
};

// Compares vertices in order. The count is asserted first because the loop reads one vertex for
// each expected one; a mismatch returns from this helper only, and the calling test goes on.
void expect_vertices(const ordered_vector& vertices, const std::vector<expected_vertex>& expected)
{
    ASSERT_EQ(vertices.count, expected.size());
    const text_vertex* v = static_cast<const text_vertex*>(vertices.data);
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        // Positions are sums of float steps, so they get an absolute tolerance: near zero, the few
        // units in the last place that EXPECT_FLOAT_EQ allows would be too strict.
        EXPECT_NEAR(v[i].x, expected[i].x, 1e-6);
        EXPECT_NEAR(v[i].y, expected[i].y, 1e-6);
        EXPECT_FLOAT_EQ(v[i].u, expected[i].u);
        EXPECT_FLOAT_EQ(v[i].v, expected[i].v);
    }
}

// Gives each test its own glyph table and empty output vectors. The vectors hold raw elements, so
// the sizes set in SetUp must match the types that the tests cast the data to.
class TextLayout : public testing::Test {
protected:
    example_glyphs glyphs;
    ordered_vector vertices;
    ordered_vector indices;

    void SetUp() override
    {
        ordered_vector_init_vector(&vertices, sizeof(text_vertex));
        ordered_vector_init_vector(&indices, sizeof(uint16_t));
    }
    void TearDown() override
    {
        ordered_vector_clear_free(&vertices);
        ordered_vector_clear_free(&indices);
    }
    // Lays out a line for a view 800 pixels wide and returns what was logged. Success is expected
    // every time, even when characters are skipped or the text is cut. The vectors are not cleared
    // here, so a test that lays out again clears what it checks first.
    std::string lay_out(const wchar_t* string, float x, float y, uint8_t centered)
    {
        return tarrow_test::capture_stderr([&] {
            EXPECT_EQ(text_layout(&glyphs.table, string, x, y, centered, 800, &vertices, &indices, nullptr), 1);
        });
    }
    // Reads vertex 0 unchecked, so at least one quad must have been laid out.
    float first_x() const { return static_cast<const text_vertex*>(vertices.data)[0].x; }
};

TEST_F(TextLayout, TwoGlyphExample)
{
    EXPECT_EQ(lay_out(L"Ag", 0.0f, 0.0f, 0), "");
    // g hangs 6 of the view's 600 pixels below the line's y and is 26 pixels tall, while A starts
    // at y itself.
    const float g_top = -0.01f;
    const float g_bottom = -0.01f - 26.0f / 600.0f;
    // Each quad runs top left, top right, bottom left, bottom right. A is 18 pixels wide and
    // followed by a 3 pixel gap, so g starts at 21 / 800 = 0.02625.
    expect_vertices(vertices, {
                                  {0.0f, 0.0f, 0.0f, 0.0f},
                                  {0.0225f, 0.0f, 0.28125f, 0.0f},
                                  {0.0f, -25.0f / 600.0f, 0.0f, 0.390625f},
                                  {0.0225f, -25.0f / 600.0f, 0.28125f, 0.390625f},
                                  {0.02625f, g_top, 0.34375f, 0.09375f},
                                  {0.04375f, g_top, 0.5625f, 0.09375f},
                                  {0.02625f, g_bottom, 0.34375f, 0.5f},
                                  {0.04375f, g_bottom, 0.5625f, 0.5f},
                              });
    // Two triangles share the edge between corners 1 and 2; the second quad repeats the pattern
    // with 4 added.
    EXPECT_THAT(indices_of(indices), testing::ElementsAre(0, 2, 1, 1, 2, 3, 4, 6, 5, 5, 6, 7));
}

TEST_F(TextLayout, CentredStartsHalfTheMeasuredWidthLeft)
{
    // The gap after the last glyph counts too: 18 + 3 + 14 + 3 = 38 pixels, or 0.0475. Half of
    // that, 0.02375, is the shift to the left checked below.
    EXPECT_FLOAT_EQ(text_line_width(&glyphs.table, L"Ag", 800, nullptr), 0.0225f + 0.00375f + 0.0175f + 0.00375f);
    lay_out(L"Ag", 0.25f, 0.5f, 1);
    ASSERT_EQ(vertices.count, 8u);
    EXPECT_NEAR(first_x(), 0.25f - 0.02375f, 1e-6);
    EXPECT_NEAR(static_cast<const text_vertex*>(vertices.data)[0].y, 0.5f, 1e-6);
    EXPECT_NEAR(static_cast<const text_vertex*>(vertices.data)[4].x, 0.25f - 0.02375f + 0.02625f, 1e-6);
}

struct spacing_case {
    const wchar_t* string;
    uint8_t centered;
    float first_x; // where the first quad starts, for x = 0
};

// A space is 20 / 800 = 0.025, so two put A at 0.05. Centred, the leading spaces count in the
// width: 0.05 - 0.07625 / 2 = 0.011875.
TEST_F(TextLayout, SpacesMoveThePenTwentyPixels)
{
    const spacing_case cases[] = {
        {L"  A", 0, 0.05f},
        {L"  A", 1, 0.05f - (0.05f + 0.0225f + 0.00375f) * 0.5f},
        {L"A", 1, -(0.0225f + 0.00375f) * 0.5f},
        {L" ", 1, 0.0f}, // nothing drawn; checked below
    };
    for (const spacing_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.centered << " \"" << c.string << "\"");
        ordered_vector_clear(&vertices);
        ordered_vector_clear(&indices);
        EXPECT_EQ(lay_out(c.string, 0.0f, 0.0f, c.centered), "");
        // A string of spaces makes no quad, so there is no first vertex to read and its first_x
        // goes unused.
        if (wcschr(c.string, L'A') != nullptr) {
            EXPECT_NEAR(first_x(), c.first_x, 1e-6);
        } else {
            EXPECT_EQ(vertices.count, 0u);
        }
    }
    EXPECT_FLOAT_EQ(text_line_width(&glyphs.table, L"  ", 800, nullptr), 0.05f);
}

TEST_F(TextLayout, MissingCharactersAreLoggedAndSkipped)
{
    std::string log = lay_out(L"ZAq", 0.0f, 0.0f, 0);
    EXPECT_THAT(log, HasSubstr("Failed to look up character: \"Z\""));
    EXPECT_THAT(log, HasSubstr("Failed to look up character: \"q\""));
    EXPECT_EQ(count_lines(log), 2u);
    ASSERT_EQ(vertices.count, 4u);
    EXPECT_FLOAT_EQ(first_x(), 0.0f); // the pen did not move for Z

    ordered_vector_clear(&vertices);
    // Measuring the width and placing the quads each look up both characters, hence four lines.
    log = lay_out(L"Z\u00e9", 0.0f, 0.0f, 1); // centring reports each twice
    EXPECT_EQ(count_lines(log), 4u);
    EXPECT_THAT(log, HasSubstr("Failed to look up character: \"\xc3\xa9\""));
    EXPECT_EQ(vertices.count, 0u);

    EXPECT_EQ(lay_out(L"", 0.0f, 0.0f, 1), "");
    EXPECT_EQ(vertices.count, 0u);
}

TEST_F(TextLayout, TextIsCutAtTheGroupIndexSpace)
{
    // One glyph more than 16-bit indices can reach: 16384 quads use 65536 vertices, the last
    // numbered 65535. The extra quad is dropped whole and logged once.
    std::wstring many(16385, L'A');
    const std::string log = lay_out(many.c_str(), 0.0f, 0.0f, 0);
    EXPECT_EQ(vertices.count, 65536u);
    EXPECT_EQ(indices.count, 16384u * 6);
    EXPECT_EQ(indices_of(indices).back(), 65535u);
    EXPECT_THAT(log, HasSubstr("Text too long"));
    EXPECT_EQ(count_lines(log), 1u);
}

struct name_case {
    uint32_t code;
    const char* utf8;
};

TEST(TextLayoutNames, CharactersAreNamedInUtf8)
{
    // One to four byte forms, then a lone surrogate and a value past the last code point,
    // 0x10FFFF, which both become the replacement character U+FFFD.
    const name_case cases[] = {
        {'A', "A"}, {0xE9, "\xc3\xa9"}, {0x20AC, "\xe2\x82\xac"}, {0x1F600, "\xf0\x9f\x98\x80"}, {0xD800, "\xef\xbf\xbd"},
        {0x110000, "\xef\xbf\xbd"},
    };
    for (const name_case& c : cases) {
        // Room for the longest UTF-8 form, four bytes, and the terminator.
        char name[5];
        text_character_name(c.code, name);
        EXPECT_STREQ(name, c.utf8) << std::hex << c.code;
    }
}

}

// Shaped steps: the classic placement with kerning added, marks over the
// glyph before them, proportional steps by advance and bearing, at a scale,
// with the page of each quad noted.
TEST_F(TextLayout, ShapedItemsAddKerningMarksAndProportionalSteps)
{
    // The items below point at these table entries, which belong to the fixture's glyph table.
    const glyph_info* a = static_cast<const glyph_info*>(map_find(&glyphs.table, 'A'));
    const glyph_info* g = static_cast<const glyph_info*>(map_find(&glyphs.table, 'g'));
    ordered_vector pages;
    ordered_vector_init_vector(&pages, sizeof(uint32_t));
    struct item_case {
        const char* what;
        std::vector<layout_item> items;
        float scale;
        std::vector<float> lefts; // each quad's left edge, x = 0
        float width;              // text_items_width
    };
    const float px = 1.0f / 800.0f;
    // Proportional steps ignore the classic gap: A is drawn at its bearing, 2, and advances 30;
    // the item without a glyph advances 10 and draws nothing; g is drawn at 40 - 1 = 39 and its
    // advance of 16 ends the line at 56. The mark sits 2 pixels from A's left edge and leaves the
    // pen alone, so the next g stays at 21 pixels. Kerning of -4 on A pulls g in and shortens the
    // line equally.
    const item_case cases[] = {
        {"unkerned: as the classic layout", {{a, 0, 0, 0, 0, 0, 0, 0, 0}, {g, 1, 0, 0, 0, 0, 0, 0, 0}}, 1.0f,
         {0.0f, 0.02625f}, 0.0225f + 0.00375f + 0.0175f + 0.00375f},
        {"kerned 4 pixels closer", {{a, 0, -4, 0, 0, 0, 0, 0, 0}, {g, 1, 0, 0, 0, 0, 0, 0, 0}}, 1.0f,
         {0.0f, 0.02625f - 4 * px}, 0.0225f + 0.00375f + 0.0175f + 0.00375f - 4 * px},
        {"a mark on A", {{a, 0, 0, 0, 0, 0, 0, 0, 0}, {g, 0, 0, 2, 0, 1, 0, 0, 0}, {g, 0, 0, 0, 0, 0, 0, 0, 0}}, 1.0f,
         {0.0f, 2 * px, 0.02625f}, 0.0225f + 0.00375f + 0.0175f + 0.00375f},
        {"proportional", {{a, 0, 0, 0, 0, 0, 1, 30, 2}, {nullptr, 0, 0, 0, 0, 0, 1, 10, 0}, {g, 0, 0, 0, 0, 0, 1, 16, -1}},
         1.0f, {2 * px, 39 * px}, 56 * px},
        {"doubled", {{a, 0, 0, 0, 0, 0, 0, 0, 0}, {g, 0, 0, 0, 0, 0, 0, 0, 0}}, 2.0f, {0.0f, 2 * 0.02625f},
         2 * (0.0225f + 0.00375f + 0.0175f + 0.00375f)},
    };
    for (const item_case& c : cases) {
        ordered_vector_clear(&vertices);
        ordered_vector_clear(&indices);
        ordered_vector_clear(&pages);
        const uint32_t count = static_cast<uint32_t>(c.items.size());
        ASSERT_EQ(text_layout_items(c.items.data(), count, 0.0f, 0.0f, 0, c.scale, 800, 600, &vertices, &indices, &pages,
                                    nullptr),
                  1);
        // Four vertices and one page entry per quad, not per item: the proportional case has three
        // items but two quads.
        ASSERT_EQ(vertices.count, c.lefts.size() * 4) << c.what;
        ASSERT_EQ(pages.count, c.lefts.size()) << c.what;
        for (size_t q = 0; q < c.lefts.size(); ++q) {
            EXPECT_NEAR(static_cast<const text_vertex*>(vertices.data)[q * 4].x, c.lefts[q], 1e-6) << c.what << " " << q;
        }
        EXPECT_NEAR(text_items_width(c.items.data(), count, c.scale, 800), c.width, 1e-6) << c.what;
    }
    // Centred, the line starts half its measure left of x; the page of g is 1.
    ordered_vector_clear(&vertices);
    ordered_vector_clear(&pages);
    // The unkerned pair measures 38 pixels, as in the classic layout, so it starts 19 pixels left
    // of 0.5, at 0.47625.
    const std::vector<layout_item>& two = cases[0].items;
    ASSERT_EQ(text_layout_items(two.data(), 2, 0.5f, 0.0f, 1, 1.0f, 800, 600, &vertices, &indices, &pages, nullptr), 1);
    EXPECT_NEAR(first_x(), 0.5f - 0.02375f, 1e-6);
    EXPECT_EQ(static_cast<const uint32_t*>(pages.data)[1], 1u);
    ordered_vector_clear_free(&pages);
}
