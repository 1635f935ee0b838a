// How often render_module loads a glyph, counted by the executable's own
// FT_Load_Glyph (glyph_load_counter.cpp): an executable of its own, so that
// no other GL test runs with the counter in front of FreeType.
#include <gtest/gtest.h>

#include <cwchar> // wcslen

#include "frame_checks.h"
#include "gl_harness.h"
#include "glyph_load_counter.h"

namespace {

using tarrow_test::find_extent;
using tarrow_test::glyph_loads;
using tarrow_test::is_ink;
using tarrow_test::k_default_set;
using tarrow_test::k_font_path;
using tarrow_test::renderer_session;

// A character set's load gives each of its glyphs one load, which renders
// it too: hinting runs once per glyph (a hostile font's glyph can take tens
// of milliseconds to hint). The whole set is loaded again when it grows.
TEST(GlGlyphLoads, ACharacterSetLoadsEachGlyphOnce)
{
    renderer_session session;
    ASSERT_TRUE(session.load());
    const uint32_t group = session.text_group(k_font_path, 9);
    const uint32_t before = glyph_loads();
    session.load_character_set(group, nullptr);
    const uint32_t default_set = static_cast<uint32_t>(wcslen(k_default_set));
    EXPECT_EQ(glyph_loads() - before, default_set);
    const uint32_t grown = glyph_loads();
    session.load_character_set(group, L"\u00e9\u00df");
    EXPECT_EQ(glyph_loads() - grown, default_set + 2);
    // Drawn as before: the set's glyphs from its atlas.
    session.text(group, false, -0.95f, 0.2f, L"Stra\u00dfe caf\u00e9");
    EXPECT_GT(find_extent(session.frame(), {0, 0, 799, 599}, is_ink).count, 100);
}

}
