// The text pass's draws, counted by the executable's own glDrawElements
// (draw_counter.cpp): an executable of its own, so that no other GL test
// runs with the counter in front of GL.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "draw_counter.h"
#include "frame_checks.h"
#include "gl_harness.h"

namespace {

using tarrow_test::element_draws;
using tarrow_test::find_extent;
using tarrow_test::is_ink;
using tarrow_test::k_font_path;
using tarrow_test::renderer_session;
using tarrow_test::rgba;

// A frame, and into *draws its glDrawElements calls: in a frame of texts
// alone, the text pass's draws.
std::vector<rgba> counted_frame(renderer_session& session, int* draws)
{
    const uint32_t before = element_draws();
    std::vector<rgba> frame = session.frame();
    *draws = static_cast<int>(element_draws() - before);
    return frame;
}

// Glyphs rendered on first use go into the room the character set's atlas
// has right of its glyphs while it lasts, and are drawn with the set's
// glyphs in one draw; once it is full, into a page of their own, a second
// draw, which draws the same picture. A set loaded again renders those of
// its old atlas anew into its new atlas's room.
TEST(GlTextDraws, GlyphsOnFirstUseShareTheSetsAtlasWhileItHasRoom)
{
    const wchar_t* const probe = L"Time 0:00"; // the ':' is not in the default set
    std::wstring filler; // Latin Extended-A, Greek, Cyrillic: more glyphs than the room holds
    for (const auto& [from, to] : {std::pair{0x100, 0x180}, std::pair{0x391, 0x3CA}, std::pair{0x400, 0x500}}) {
        for (int c = from; c < to; ++c) {
            filler += static_cast<wchar_t>(c);
        }
    }
    struct drawn {
        std::vector<rgba> frames[2];
        int draws[2] = {0, 0};
    };
    const auto draw = [&](bool room_filled) {
        drawn d;
        renderer_session session;
        EXPECT_TRUE(session.load());
        const uint32_t group = session.text_group(k_font_path, 9);
        session.load_character_set(group, nullptr);
        if (room_filled) {
            uint32_t filling = session.text(group, false, -0.95f, -0.5f, filler.c_str());
            session.frame();
            uint32_t no_group = 0;
            session.call("renderer_gl.text_destroy", {&no_group, &filling});
        }
        session.text(group, false, -0.95f, 0.6f, probe);
        d.frames[0] = counted_frame(session, &d.draws[0]);
        session.load_character_set(group, L"\u00e9");
        d.frames[1] = counted_frame(session, &d.draws[1]);
        return d;
    };
    const drawn in_room = draw(false);
    const drawn in_page = draw(true);
    EXPECT_EQ(in_room.draws[0], 1);
    EXPECT_EQ(in_page.draws[0], 2);
    EXPECT_EQ(in_room.draws[1], 1); // rendered again into the new atlas's room
    EXPECT_EQ(in_page.draws[1], 2); // a page's glyphs stay in their page
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(in_room.frames[i] == in_page.frames[i]);
        EXPECT_GT(find_extent(in_room.frames[i], {0, 0, 799, 599}, is_ink).count, 200);
    }
}

} // namespace
