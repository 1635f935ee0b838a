// render_module's text on real frames: a centred caption inside its button,
// hidden, shown and destroyed texts and groups, character sets that add up,
// font files that cannot be used, and glyphs too large to render.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "capture_stderr.h"
#include "frame_checks.h"
#include "gl_harness.h"
#include "test_scene.h"

namespace {

using tarrow_test::capture_stderr;
using tarrow_test::edge_x;
using tarrow_test::edge_y;
using tarrow_test::extent;
using tarrow_test::find_extent;
using tarrow_test::is_ink;
using tarrow_test::k_font_path;
using tarrow_test::pixel_box;
using tarrow_test::pixel_rect;
using tarrow_test::pixel_x;
using tarrow_test::pixel_y;
using tarrow_test::renderer_session;
using tarrow_test::rgba;
using tarrow_test::run;
using testing::HasSubstr;

TEST(GlText, CentredCaptionSitsInsideItsButton)
{
    renderer_session session;
    ASSERT_TRUE(session.load());
    const uint32_t group = session.text_group(k_font_path, 9);
    EXPECT_EQ(group, 1u);
    session.load_character_set(group, nullptr);
    const uint32_t plain = session.text(group, false, edge_x(100), edge_y(560), L"Tarrow");
    EXPECT_EQ(plain, 1u);
    const pixel_rect button = {260, 250, 539, 349};
    const float centre_y = (pixel_y(button.y0) + pixel_y(button.y1)) * 0.5f;
    const uint32_t centred = session.text(group, true, 0.0f, centre_y + 0.02f, L"Tarrow");
    EXPECT_EQ(centred, 2u);
    pixel_box(session, button, 0x0000FFFFu); // blue: not taken for ink
    const std::vector<rgba> frame = session.frame();

    const extent line = find_extent(frame, {0, 450, 799, 599}, is_ink);
    ASSERT_GT(line.count, 100);
    EXPECT_NEAR(line.x0, 100, 1);
    EXPECT_LE(line.y1, 560);
    EXPECT_GT(line.y0, 500);
    const int width = line.x1 - line.x0 + 1;

    // Every caption pixel lies inside the button, centred on 400. Glyphs are
    // drawn at half their atlas size, and the line's measure includes a gap
    // of 3 atlas pixels (1.5 window pixels) after the last glyph.
    const extent caption = find_extent(frame, {0, 150, 799, 449}, is_ink);
    const extent inside = find_extent(frame, button, is_ink);
    EXPECT_EQ(inside.count, caption.count);
    EXPECT_GT(inside.x0, button.x0 + 1);
    EXPECT_LT(inside.x1, button.x1 - 1);
    EXPECT_GT(inside.y0, button.y0 + 1);
    EXPECT_LT(inside.y1, button.y1 - 1);
    EXPECT_NEAR(inside.x1 - inside.x0 + 1, width, 1);
    EXPECT_NEAR(inside.x0, 400.0 - (width + 1.5) / 2.0, 1.5);
}

TEST(GlText, HiddenTextIsAbsentAndDestroyedTextGone)
{
    renderer_session session;
    ASSERT_TRUE(session.load());
    const uint32_t group = session.text_group(k_font_path, 9);
    session.load_character_set(group, L"Hi");
    const uint32_t first = session.text(group, false, pixel_x(100), pixel_y(500), L"Hi");
    const uint32_t second = session.text(group, false, pixel_x(100), pixel_y(200), L"Hi");
    const pixel_rect upper = {0, 300, 799, 599};
    const pixel_rect lower = {0, 0, 799, 299};
    std::vector<rgba> frame = session.frame();
    const int ink = find_extent(frame, upper, is_ink).count;
    ASSERT_GT(ink, 50);
    EXPECT_EQ(find_extent(frame, lower, is_ink).count, ink);

    session.by_id("renderer_gl.text_hide", first);
    session.by_id("renderer_gl.text_hide", 0);
    session.by_id("renderer_gl.text_show", 99);
    frame = session.frame();
    EXPECT_EQ(find_extent(frame, upper, is_ink).count, 0);
    EXPECT_EQ(find_extent(frame, lower, is_ink).count, ink);

    session.by_id("renderer_gl.text_show", first);
    frame = session.frame();
    EXPECT_EQ(find_extent(frame, upper, is_ink).count, ink);

    uint32_t ids[2] = {group, second};
    session.call("renderer_gl.text_destroy", {&ids[0], &ids[1]});
    session.call("renderer_gl.text_destroy", {&ids[0], &ids[1]}); // gone already
    session.by_id("renderer_gl.text_show", second);
    frame = session.frame();
    EXPECT_EQ(find_extent(frame, lower, is_ink).count, 0);
    EXPECT_EQ(find_extent(frame, upper, is_ink).count, ink);

    // Destroying the group takes its texts and their ids with it.
    session.by_id("renderer_gl.text_group_destroy", group);
    session.by_id("renderer_gl.text_show", first);
    session.by_id("renderer_gl.text_hide", first);
    char centred = 1;
    uint32_t id = first;
    session.call("renderer_gl.text_set_centered", {&id, &centred});
    frame = session.frame();
    EXPECT_EQ(find_extent(frame, upper, is_ink).count, 0);
    EXPECT_EQ(session.text(group, false, 0.0f, 0.0f, L"Hi"), 3u); // handed out, names nothing
    EXPECT_EQ(session.text_group(k_font_path, 9), 2u);
}

// A character set adds to the group's set; a null one adds the 86 default
// characters. A character outside the set is rendered on its first use, so
// no text reports a look-up error, and a text draws the same whether its
// characters came from the set or were rendered on demand.
TEST(GlText, CharacterSetsAddUp)
{
    renderer_session session;
    ASSERT_TRUE(session.load());
    const uint32_t group = session.text_group(k_font_path, 9);
    const wchar_t* all_default =
        L"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890 +-*/!?'^\"$%&()[]{}#@~,.";
    struct step {
        bool load;
        const wchar_t* characters; // null: the default set
        const wchar_t* text;
    };
    const step steps[] = {
        {true, L"H", L"Hi"},      // i on demand
        {true, L"i", L"Hi"},      // the second set joins the first
        {true, L"H", L"Hi"},      // known characters again: nothing lost
        {false, nullptr, all_default},
        {true, nullptr, all_default},
        {false, nullptr, L"\u00e9Hi"}, // not in the default set
        {true, L"\u00e9", L"\u00e9Hi"},
    };
    std::map<std::wstring, std::vector<int>> ink;
    for (const step& s : steps) {
        if (s.load) {
            session.load_character_set(group, s.characters);
        }
        uint32_t id = 0;
        const std::string log =
            capture_stderr([&] { id = session.text(group, false, -0.95f, 0.2f, s.text); });
        EXPECT_NE(id, 0u);
        EXPECT_EQ(log, "");
        const std::vector<rgba> frame = session.frame();
        ink[s.text].push_back(find_extent(frame, {0, 0, 799, 599}, is_ink).count);
        uint32_t no_group = 0;
        session.call("renderer_gl.text_destroy", {&no_group, &id});
    }
    // The line's baseline follows the tallest glyph of the set, so the same
    // text lands a fraction of a pixel higher or lower as the set grows and
    // its edges cover pixels a little differently.
    for (const auto& [text, counts] : ink) {
        ASSERT_GT(counts.front(), 20);
        for (int count : counts) {
            EXPECT_NEAR(count, counts.front(), counts.front() * 0.08);
        }
    }
}

TEST(GlText, FontFailuresAreLogged)
{
    renderer_session session;
    ASSERT_TRUE(session.load());
    run("echo 'not a font' > notes.txt");
    const std::string log = capture_stderr([&] {
        EXPECT_EQ(session.text_group("ttf/missing.ttf", 9), 0u);
        EXPECT_EQ(session.text_group("notes.txt", 9), 0u);
    });
    EXPECT_THAT(log, HasSubstr("Failed to open font file \"ttf/missing.ttf\""));
    EXPECT_THAT(log, HasSubstr("The font file \"notes.txt\" could be opened and read, but it appears that its font "
                               "format is unsupported"));
    EXPECT_EQ(session.text_group(k_font_path, 9), 1u);

    // A result-less call still creates its object.
    uint32_t size = 9;
    service* svc = service_get(session.the_game(), "renderer_gl.text_group_create");
    svc->exec(svc, nullptr, std::vector<void*>{const_cast<char*>(k_font_path), &size}.data());
    EXPECT_EQ(session.text_group(k_font_path, 9), 3u);
}

void u16(std::string& out, uint32_t v) { out += {char(v >> 8), char(v)}; }
void u32(std::string& out, uint32_t v)
{
    u16(out, v >> 16);
    u16(out, v & 0xFFFF);
}

uint32_t crc32(const std::string& bytes)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

// A colour strike ("sbix") for 38 pixels an em, the menu's 9 points at 300
// dpi, whose glyph 1 is a PNG of side x side pixels: its header, then the
// start of its image data, which FreeType reads only after it has made room
// for the whole image.
std::string sbix_strike(uint32_t side)
{
    std::string header = "IHDR";
    u32(header, side);
    u32(header, side);
    header += {8, 6, 0, 0, 0}; // 8-bit RGBA
    std::string png = "\x89PNG\r\n\x1a\n";
    u32(png, 13);
    png += header;
    u32(png, crc32(header));
    u32(png, 0);
    png += "IDAT";
    std::string glyph(4, '\0'); // no origin offset
    glyph += "png " + png;
    std::string table;
    for (uint16_t v : {1, 1}) {
        u16(table, v); // version, flags
    }
    for (uint32_t v : {1u, 12u}) {
        u32(table, v); // one strike, right after these
    }
    u16(table, 38);
    u16(table, 72);
    for (uint32_t v : {16u, 16u, 16u + static_cast<uint32_t>(glyph.size())}) {
        u32(table, v); // glyph 0 has no picture
    }
    return table + glyph;
}

// A TrueType font of one glyph, a square of 2 * half font units a side on
// the baseline's origin, that every character from ' ' to U+02FF maps to,
// with units_per_em as given: the smallest font FreeType opens. With a
// png_side, the glyph also has a colour picture of that size at 9 points.
std::string square_font(uint16_t units_per_em, int16_t half, uint32_t png_side = 0)
{
    const uint16_t h = static_cast<uint16_t>(half);
    const uint16_t minus_h = static_cast<uint16_t>(-half);
    std::string glyf;
    for (uint16_t v : {uint16_t{1}, minus_h, minus_h, h, h, uint16_t{3}, uint16_t{0}}) {
        u16(glyf, v); // one contour, its box, its last point, no instructions
    }
    glyf += std::string(4, '\x01'); // four points on the outline, given as 16-bit steps
    const int16_t xs[] = {static_cast<int16_t>(-half), static_cast<int16_t>(2 * half), 0, static_cast<int16_t>(-2 * half)};
    const int16_t ys[] = {static_cast<int16_t>(-half), 0, static_cast<int16_t>(2 * half), 0};
    for (int16_t d : xs) {
        u16(glyf, static_cast<uint16_t>(d));
    }
    for (int16_t d : ys) {
        u16(glyf, static_cast<uint16_t>(d));
    }
    std::string head, hhea, maxp, hmtx, loca, cmap, post;
    for (uint32_t v : {0x10000u, 0x10000u, 0u, 0x5F0F3CF5u}) {
        u32(head, v);
    }
    u16(head, 0);
    u16(head, units_per_em);
    head += std::string(16, '\0'); // created, modified
    for (uint16_t v : {minus_h, minus_h, h, h, uint16_t{0}, uint16_t{8}, uint16_t{2}, uint16_t{1}, uint16_t{0}}) {
        u16(head, v); // box, style, smallest size, direction, long offsets, glyph format
    }
    u32(hhea, 0x10000);
    for (uint16_t v : {h, minus_h, uint16_t{0}, uint16_t(2 * half), uint16_t{0}, minus_h, h, uint16_t{1}}) {
        u16(hhea, v);
    }
    hhea += std::string(14, '\0');
    u16(hhea, 2); // advances for both glyphs
    u32(maxp, 0x10000);
    for (uint16_t v : {2, 4, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}) {
        u16(maxp, v);
    }
    for (uint16_t v : {uint16_t{0}, uint16_t{0}, uint16_t(2 * half), minus_h}) {
        u16(hmtx, v);
    }
    for (uint32_t v : {0u, 0u, static_cast<uint32_t>(glyf.size())}) {
        u32(loca, v); // glyph 0 empty, glyph 1 the square
    }
    for (uint16_t v : {0, 1, 3, 10}) {
        u16(cmap, v);
    }
    u32(cmap, 12);
    u16(cmap, 13); // many characters to one glyph
    u16(cmap, 0);
    for (uint32_t v : {28u, 0u, 1u, 32u, 0x2FFu, 1u}) {
        u32(cmap, v);
    }
    u32(post, 0x30000);
    post += std::string(28, '\0');
    const std::string sbix = png_side > 0 ? sbix_strike(png_side) : "";
    std::vector<std::pair<const char*, const std::string*>> tables = {
        {"cmap", &cmap}, {"glyf", &glyf}, {"head", &head}, {"hhea", &hhea},
        {"hmtx", &hmtx}, {"loca", &loca}, {"maxp", &maxp}, {"post", &post}};
    if (png_side > 0) {
        tables.emplace_back("sbix", &sbix);
    }
    std::string font, body;
    u32(font, 0x10000);
    for (uint16_t v : {uint16_t(tables.size()), uint16_t{128}, uint16_t{3}, uint16_t(tables.size() * 16 - 128)}) {
        u16(font, v);
    }
    for (const auto& [tag, data] : tables) {
        font += tag;
        u32(font, 0); // FreeType does not check the sums
        u32(font, static_cast<uint32_t>(12 + 16 * tables.size() + body.size()));
        u32(font, static_cast<uint32_t>(data->size()));
        body += *data + std::string((4 - data->size() % 4) % 4, '\0');
    }
    return font + body;
}

long peak_kib()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A font may make its glyphs huge (small in its units, large in its
// outlines). Such glyphs are refused before FreeType renders them, whether
// they were to go to the character set's atlas or be rendered on first use,
// and the group's other work goes on: a text of them draws nothing and
// costs no bitmap. So are colour pictures that claim such a size, which
// FreeType would make room for before reading them. A square of the same
// font at a sane size draws.
TEST(GlText, GlyphsTooLargeToRenderAreRefusedUnrendered)
{
    struct Case {
        const char* file;
        uint16_t units_per_em;
        int16_t half;
        uint32_t png_side;
        uint32_t points;
        bool character_set;
        const char* logged; // null: the square draws, nothing logged
    };
    const char* const past_ems = "Glyph \"A\" is more than 16 ems wide or tall: it is not drawn";
    const Case cases[] = {
        {"square.ttf", 2048, 800, 0, 9, true, nullptr},
        {"square.ttf", 2048, 800, 0, 9, false, nullptr},
        // 18,750 pixels a side at 9 points: 343 MB a glyph, and 0.4 s.
        {"huge.ttf", 16, 4000, 0, 9, true, past_ems},
        {"huge.ttf", 16, 4000, 0, 9, false, past_ems},
        // 1,250 pixels a side at 60 points: 5 ems, but more than a page.
        {"large.ttf", 2048, 5120, 0, 60, false, "Glyph larger than an atlas page: it is not drawn"},
        // A colour picture of 32,767 pixels a side: 4 GiB, and 4 s.
        {"picture.ttf", 2048, 800, 32767, 9, true, past_ems},
        {"picture.ttf", 2048, 800, 32767, 9, false, past_ems},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.character_set ? " in the character set" : " on first use"));
        renderer_session session;
        ASSERT_TRUE(session.load());
        FILE* file = std::fopen(c.file, "wb");
        ASSERT_NE(file, nullptr);
        const std::string font = square_font(c.units_per_em, c.half, c.png_side);
        ASSERT_EQ(std::fwrite(font.data(), 1, font.size(), file), font.size());
        std::fclose(file);
        const long peak_before = peak_kib();
        uint32_t text = 0;
        const std::string log = capture_stderr([&] {
            const uint32_t group = session.text_group(c.file, c.points);
            ASSERT_NE(group, 0u);
            if (c.character_set) {
                session.load_character_set(group, L"A");
            }
            text = session.text(group, false, -0.5f, 0.0f, L"A");
        });
        EXPECT_NE(text, 0u);
        const int ink = find_extent(session.frame(), {0, 0, 799, 599}, is_ink).count;
        if (c.logged == nullptr) {
            EXPECT_EQ(log, "");
            EXPECT_GT(ink, 100);
        } else {
            EXPECT_THAT(log, HasSubstr(c.logged));
            EXPECT_THAT(log, testing::Not(HasSubstr("Glyph atlas too large")));
            EXPECT_EQ(ink, 0);
            EXPECT_LT(peak_kib() - peak_before, 100 * 1024);
        }
    }
}

}
