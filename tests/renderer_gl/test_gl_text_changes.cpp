// render_module's Unicode text and texts that change, on real frames: a
// UTF-8 caption drawn glyph by glyph, the missing-glyph box and a fallback
// font for a code point the font lacks, a text moved, recoloured and
// resized, and a text changed every frame without allocating.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture_stderr.h"
#include "frame_checks.h"
#include "gl_harness.h"
#include "tarrow/memory.h"

namespace {

using tarrow_test::capture_stderr;
using tarrow_test::extent;
using tarrow_test::find_extent;
using tarrow_test::is_ink;
using tarrow_test::k_font_path;
using tarrow_test::pixel_at;
using tarrow_test::pixel_rect;
using tarrow_test::renderer_session;
using tarrow_test::rgba;
using tarrow_test::run;

const pixel_rect k_window = {-1, -1, 800, 600};

uint32_t utf8_text(renderer_session& session, uint32_t group, float x, float y, const char* text)
{
    char centred = 0;
    return session.call("renderer_gl.text_create_utf8", {&group, &centred, &x, &y, const_cast<char*>(text)});
}

// Columns of the window holding ink, counted as runs of inked columns.
int ink_runs(const std::vector<rgba>& frame, const pixel_rect& r)
{
    int runs = 0;
    bool inside = false;
    for (int x = r.x0 + 1; x < r.x1; ++x) {
        bool inked = false;
        for (int y = r.y0 + 1; y < r.y1 && !inked; ++y) {
            inked = is_ink(pixel_at(frame, x, y));
        }
        runs += inked && !inside ? 1 : 0;
        inside = inked;
    }
    return runs;
}

// Draws one text alone and gives its ink.
extent ink_of(renderer_session& session, uint32_t group, const char* text)
{
    const uint32_t id = utf8_text(session, group, -0.9f, 0.3f, text);
    const extent e = find_extent(session.frame(), k_window, is_ink);
    uint32_t no_group = 0;
    uint32_t copy = id;
    session.call("renderer_gl.text_destroy", {&no_group, &copy});
    return e;
}

}

// "Größe – Настройки": no glyph is lost or garbled. Drawn with spaces wide
// enough to part every glyph, the caption shows one run of ink per code
// point, and drawn as it is it holds as much ink as its code points drawn
// one by one.
TEST(GlTextChanges, UnicodeCaptionDrawsOneGlyphPerCodePoint)
{
    renderer_session session;
    ASSERT_TRUE(session.load());
    const uint32_t group = session.text_group(k_font_path, 9);
    session.load_character_set(group, nullptr);
    const char* caption = "Gr\xC3\xB6\xC3\x9F" "e \xE2\x80\x93 \xD0\x9D\xD0\xB0\xD1\x81\xD1\x82\xD1\x80\xD0\xBE\xD0\xB9\xD0\xBA\xD0\xB8";
    const std::vector<std::string> letters = {"G", "r", "\xC3\xB6", "\xC3\x9F", "e", "\xE2\x80\x93", "\xD0\x9D", "\xD0\xB0",
                                              "\xD1\x81", "\xD1\x82", "\xD1\x80", "\xD0\xBE", "\xD0\xB9", "\xD0\xBA", "\xD0\xB8"};
    std::string spaced;
    for (const std::string& l : letters) {
        spaced += l + " ";
    }
    uint32_t spaced_id = 0;
    std::string log = capture_stderr([&] {
        spaced_id = utf8_text(session, group, -0.95f, 0.6f, spaced.c_str());
        EXPECT_EQ(ink_runs(session.frame(), {-1, 300, 800, 600}), 15);
    });
    EXPECT_EQ(log, "");
    uint32_t no_group = 0;
    session.call("renderer_gl.text_destroy", {&no_group, &spaced_id});

    int sum = 0;
    for (const std::string& l : letters) {
        sum += ink_of(session, group, l.c_str()).count;
    }
    log = capture_stderr([&] {
        const extent whole = ink_of(session, group, caption);
        EXPECT_NEAR(whole.count, sum, sum * 0.1);
    });
    EXPECT_EQ(log, "");
}

// U+4E2D is not in DejaVu Sans: it draws the font's missing-glyph box (a
// hollow rectangle), and with DroidSansFallback named as the group's
// fallback it draws the character (a stroke through the middle).
TEST(GlTextChanges, MissingCodePointDrawsTheBoxOrTheFallbackGlyph)
{
    renderer_session session;
    ASSERT_TRUE(session.load());
    const uint32_t group = session.text_group(k_font_path, 9);
    session.load_character_set(group, nullptr);
    const uint32_t id = utf8_text(session, group, -0.5f, 0.5f, "\xE4\xB8\xAD");
    std::vector<rgba> frame = session.frame();
    const extent box = find_extent(frame, k_window, is_ink);
    ASSERT_GT(box.count, 20);
    const int cx = (box.x0 + box.x1) / 2;
    const int cy = (box.y0 + box.y1) / 2;
    EXPECT_FALSE(is_ink(pixel_at(frame, cx, cy))) << "hollow";
    int left_column = 0;
    for (int y = box.y0; y <= box.y1; ++y) {
        left_column += is_ink(pixel_at(frame, box.x0, y)) || is_ink(pixel_at(frame, box.x0 + 1, y)) ? 1 : 0;
    }
    EXPECT_GT(left_column, (box.y1 - box.y0) * 8 / 10) << "an outline down its left side";

    const char* droid = "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf";
    if (!run(std::string("test -r ") + droid)) {
        GTEST_SKIP() << droid << " is missing: install fonts-droid-fallback (scripts/setup test)";
    }
    ASSERT_TRUE(run(std::string("cp ") + droid + " ttf/fallback.ttf"));
    uint32_t bad = 99;
    const std::string log = capture_stderr([&] {
        EXPECT_EQ(session.call("renderer_gl.text_group_set_fallback", {&bad, const_cast<char*>("ttf/fallback.ttf")}), 0u);
        uint32_t g = group;
        EXPECT_EQ(session.call("renderer_gl.text_group_set_fallback", {&g, const_cast<char*>("ttf/none.ttf")}), 0u);
    });
    EXPECT_NE(log.find("Failed to open font file \"ttf/none.ttf\""), std::string::npos) << log;
    uint32_t g = group;
    EXPECT_EQ(session.call("renderer_gl.text_group_set_fallback", {&g, const_cast<char*>("ttf/fallback.ttf")}), 1u);
    frame = session.frame();
    const extent glyph = find_extent(frame, k_window, is_ink);
    ASSERT_GT(glyph.count, 20);
    const int mx = (glyph.x0 + glyph.x1) / 2;
    bool stroke = false;
    for (int x = mx - 2; x <= mx + 2; ++x) {
        stroke = stroke || is_ink(pixel_at(frame, x, (glyph.y0 + glyph.y1) / 2));
    }
    EXPECT_TRUE(stroke) << "the character, not the box";
    (void)id;
}

// The specified text_set_position moves a text to its new pixels; the new
// services change its string, colour and size.
TEST(GlTextChanges, MovedRecolouredAndResizedTextsShowAtOnce)
{
    renderer_session session;
    ASSERT_TRUE(session.load());
    const uint32_t group = session.text_group(k_font_path, 9);
    session.load_character_set(group, nullptr);
    uint32_t id = utf8_text(session, group, -0.5f, 0.5f, "Move");
    const extent before = find_extent(session.frame(), k_window, is_ink);
    ASSERT_GT(before.count, 50);

    float x = 0.25f, y = -0.25f; // 300 pixels right, 225 down
    session.call("renderer_gl.text_set_position", {&id, &x, &y});
    std::vector<rgba> frame = session.frame();
    const extent after = find_extent(frame, k_window, is_ink);
    EXPECT_EQ(after.x0, before.x0 + 300);
    EXPECT_EQ(after.y0, before.y0 - 225);
    EXPECT_EQ(after.count, before.count);

    uint32_t red = 0xFF0000FFu;
    session.call("renderer_gl.text_set_colour", {&id, &red});
    frame = session.frame();
    const extent red_ink = find_extent(frame, k_window, [](rgba p) { return p.r > 200 && p.g < 40; });
    EXPECT_EQ(find_extent(frame, k_window, [](rgba p) { return p.g > 60; }).count, 0) << "no white left";
    EXPECT_GT(red_ink.count, before.count / 2);

    float points = 18.0f;
    session.call("renderer_gl.text_set_size", {&id, &points});
    const extent doubled = find_extent(session.frame(), k_window, is_ink);
    EXPECT_NEAR(doubled.x1 - doubled.x0, 2 * (after.x1 - after.x0), 3);
    EXPECT_EQ(doubled.x0, after.x0);

    session.call("renderer_gl.text_set_string_utf8", {&id, const_cast<char*>("")});
    EXPECT_EQ(find_extent(session.frame(), k_window, is_ink).count, 0);
    session.call("renderer_gl.text_set_string_wide", {&id, const_cast<wchar_t*>(L"Move")});
    EXPECT_GT(find_extent(session.frame(), k_window, is_ink).count, before.count);

    const std::string log = capture_stderr([&] {
        session.call("renderer_gl.text_set_string", {const_cast<wchar_t*>(L"x")});
        session.call("renderer_gl.text_set_string", {const_cast<wchar_t*>(L"y")});
    });
    EXPECT_NE(log.find("renderer_gl.text_set_string names no text"), std::string::npos) << log;
    EXPECT_EQ(log.find('\n'), log.rfind('\n')) << "warned once";
}

// A counter shown anew every frame: after a warm-up that lets the buffers
// grow, the frames take no block from the allocation hook.
TEST(GlTextChanges, TextChangedEveryFrameAllocatesNothing)
{
    renderer_session session;
    ASSERT_TRUE(session.load());
    const uint32_t group = session.text_group(k_font_path, 9);
    session.load_character_set(group, nullptr);
    uint32_t id = utf8_text(session, group, -0.9f, 0.9f, "Score: 0");
    auto show = [&](int n) {
        const std::string counter = "Score: " + std::to_string(n) + " \xE2\x80\x93 \xD0\xB9";
        session.call("renderer_gl.text_set_string_utf8", {&id, const_cast<char*>(counter.c_str())});
        session.render();
    };
    for (int n = 0; n < 1000; n += 7) {
        show(n); // every digit and length the measured frames show
    }
    memory_fail_nth(0);
    for (int n = 0; n < 200; ++n) {
        show(n);
    }
    EXPECT_EQ(memory_allocations(), 0u);
    const extent e = find_extent(session.frame(), k_window, is_ink);
    EXPECT_GT(e.count, 100) << "the counter is drawn";
}
