// render_module's text on real frames: a centred caption inside its button,
// hidden, shown and destroyed texts and groups, character sets that add up,
// font files that cannot be used, and glyphs too large to render.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "capture_stderr.h"
#include "frame_checks.h"
#include "gl_harness.h"
#include "peak_memory.h"
#include "test_scene.h"
#include "tiny_font.h"

namespace {

using tarrow_test::capture_stderr;
using tarrow_test::edge_x;
using tarrow_test::edge_y;
using tarrow_test::extent;
using tarrow_test::find_extent;
using tarrow_test::is_ink;
using tarrow_test::k_default_set;
using tarrow_test::k_font_path;
using tarrow_test::peak_resident_kib;
using tarrow_test::pixel_box;
using tarrow_test::pixel_rect;
using tarrow_test::pixel_x;
using tarrow_test::pixel_y;
using tarrow_test::renderer_session;
using tarrow_test::rgba;
using tarrow_test::run;
using tarrow_test::square_font;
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
    struct step {
        bool load;
        const wchar_t* characters; // null: the default set
        const wchar_t* text;
    };
    const step steps[] = {
        {true, L"H", L"Hi"},      // i on demand
        {true, L"i", L"Hi"},      // the second set joins the first
        {true, L"H", L"Hi"},      // known characters again: nothing lost
        {false, nullptr, k_default_set},
        {true, nullptr, k_default_set},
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

// A font may make its glyphs huge (small in its units, large in its
// outlines). Such glyphs are refused before FreeType renders them, whether
// they were to go to the character set's atlas or be rendered on first use,
// and the group's other work goes on: a text of them draws nothing, costs
// no bitmap, and the refusal is logged once. So are colour pictures that claim such a size, which
// FreeType would make room for before reading them, and glyphs built of
// too many glyphs. A square of the same font at a sane size draws, and so
// does one built of three.
TEST(GlText, GlyphsTooLargeToRenderAreRefusedUnrendered)
{
    struct Case {
        const char* file;
        uint16_t units_per_em;
        int16_t half;
        uint32_t png_side;
        uint16_t parts; // of a composite glyph the characters map to; 0: the square itself
        uint32_t points;
        bool character_set;
        const char* logged; // null: the square draws, nothing logged
    };
    const char* const past_ems = "Glyph \"A\" is more than 16 ems wide or tall: it is not drawn";
    const Case cases[] = {
        {"square.ttf", 2048, 800, 0, 0, 9, true, nullptr},
        {"square.ttf", 2048, 800, 0, 0, 9, false, nullptr},
        // 18,750 pixels a side at 9 points: 343 MB a glyph, and 0.4 s.
        {"huge.ttf", 16, 4000, 0, 0, 9, true, past_ems},
        {"huge.ttf", 16, 4000, 0, 0, 9, false, past_ems},
        // 1,250 pixels a side at 60 points: 5 ems, but more than a page.
        {"large.ttf", 2048, 5120, 0, 0, 60, false, "Glyph larger than an atlas page: it is not drawn"},
        // A colour picture of 32,767 pixels a side: 4 GiB, and 4 s.
        {"picture.ttf", 2048, 800, 32767, 0, 9, true, past_ems},
        {"picture.ttf", 2048, 800, 32767, 0, 9, false, past_ems},
        // Built of 64 squares: each part would run its own hinting program.
        {"parts.ttf", 2048, 800, 0, 64, 9, true, "Failed to load glyph \"A\""},
        {"parts.ttf", 2048, 800, 0, 64, 9, false, "Failed to load glyph \"A\""},
        {"few_parts.ttf", 2048, 800, 0, 3, 9, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.character_set ? " in the character set" : " on first use"));
        renderer_session session;
        ASSERT_TRUE(session.load());
        FILE* file = std::fopen(c.file, "wb");
        ASSERT_NE(file, nullptr);
        const std::string font = square_font(c.units_per_em, c.half, c.png_side, c.parts);
        ASSERT_EQ(std::fwrite(font.data(), 1, font.size(), file), font.size());
        std::fclose(file);
        const long peak_before = peak_resident_kib();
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
            // Once: a glyph the character set refused is not loaded again
            // when a text first asks for it.
            EXPECT_EQ(log.find(c.logged), log.rfind(c.logged));
            EXPECT_THAT(log, testing::Not(HasSubstr("Glyph atlas too large")));
            EXPECT_EQ(ink, 0);
            EXPECT_LT(peak_resident_kib() - peak_before, 100 * 1024);
        }
    }
}

}
