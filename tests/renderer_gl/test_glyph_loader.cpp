// GL-free tests of glyph loading: the size FreeType gives a glyph as it
// loads is the size it renders (the character set's atlas is measured from
// loads alone), and glyphs past their limits, in their outlines, in an
// embedded picture or in their parts, are refused and cost no bitmap.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_MODULE_H /* FT_Done_Library */

#include <string>

#include "glyph_loader.h"
#include "peak_memory.h"
#include "tiny_font.h"

namespace {

using tarrow_test::peak_resident_kib;
using tarrow_test::square_font;

class GlyphLoader : public testing::Test {
protected:
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    std::string bytes; // a font made here, which the face reads from

    void SetUp() override { ASSERT_EQ(freetype_start(&library), 0); }
    void TearDown() override
    {
        FT_Done_Face(face);
        FT_Done_Library(library);
    }
    // Opens a face at points, 300 dpi (the renderer's for a content scale of 1).
    void open(const std::string& path, uint32_t points)
    {
        FT_Done_Face(face);
        face = nullptr;
        ASSERT_EQ(FT_New_Face(library, path.c_str(), 0, &face), 0) << path;
        ASSERT_EQ(FT_Set_Char_Size(face, points * 64, 0, 300, 300), 0);
    }
    void open_made(const std::string& font, uint32_t points)
    {
        FT_Done_Face(face);
        face = nullptr;
        bytes = font;
        ASSERT_EQ(FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(bytes.data()),
                                     static_cast<FT_Long>(bytes.size()), 0, &face),
                  0);
        ASSERT_EQ(FT_Set_Char_Size(face, points * 64, 0, 300, 300), 0);
    }
};

}

TEST_F(GlyphLoader, TheSizeALoadGivesIsTheSizeRendered)
{
    for (const char* font : {"DejaVuSans.ttf", "DroidSansFallbackFull.ttf"}) {
        SCOPED_TRACE(font);
        open(std::string(TARROW_GAME_DIR "/ttf/") + font, 9);
        int rendered = 0;
        for (FT_UInt glyph = 0; glyph < static_cast<FT_UInt>(face->num_glyphs); ++glyph) {
            const glyph_load measured = face_load_glyph(face, glyph, 1024, false);
            ASSERT_EQ(measured.error, 0) << glyph;
            ASSERT_EQ(measured.fit, ATLAS_GLYPH_FITS) << glyph;
            const FT_Bitmap size = face->glyph->bitmap;
            const FT_Int left = face->glyph->bitmap_left;
            const FT_Int top = face->glyph->bitmap_top;
            ASSERT_EQ(face->glyph->format, FT_GLYPH_FORMAT_OUTLINE) << glyph; // not rendered
            ASSERT_EQ(face_load_glyph(face, glyph, 1024, true).error, 0) << glyph;
            ASSERT_EQ(face->glyph->format, FT_GLYPH_FORMAT_BITMAP) << glyph;
            EXPECT_EQ(face->glyph->bitmap.width, size.width) << glyph;
            EXPECT_EQ(face->glyph->bitmap.rows, size.rows) << glyph;
            EXPECT_EQ(face->glyph->bitmap_left, left) << glyph;
            EXPECT_EQ(face->glyph->bitmap_top, top) << glyph;
            rendered += face->glyph->bitmap.buffer != nullptr;
        }
        EXPECT_GT(rendered, 1000);
    }
}

// Each font is a square glyph (see tiny_font.h) at the size given.
TEST_F(GlyphLoader, GlyphsPastTheirLimitsAreToldAndLeftUnrendered)
{
    struct Case {
        const char* what;
        std::string font;
        uint32_t points;
        atlas_glyph_fit fit;
        FT_Error error;
    };
    const Case cases[] = {
        {"a 30-pixel square", square_font(2048, 800), 9, ATLAS_GLYPH_FITS, 0},
        {"18,750 pixels, 500 ems", square_font(16, 4000), 9, ATLAS_GLYPH_PAST_EMS, 0},
        {"1,250 pixels, 5 ems", square_font(2048, 5120), 60, ATLAS_GLYPH_PAST_SIDE, 0},
        {"a 32,767-pixel picture", square_font(2048, 800, 32767), 9, ATLAS_GLYPH_PAST_EMS, 0},
        // 64 MiB, within the block limit: sized from its header, never made room for.
        {"a 4,096-pixel picture", square_font(2048, 800, 4096), 9, ATLAS_GLYPH_PAST_EMS, 0},
        // Parts counted with the composite itself: 64 at most.
        {"a composite of 63 squares", square_font(2048, 800, 0, 63), 9, ATLAS_GLYPH_FITS, 0},
        {"a composite of 64 squares", square_font(2048, 800, 0, 64), 9, ATLAS_GLYPH_FITS, FT_Err_Invalid_Composite},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open_made(c.font, c.points);
        const long peak_before = peak_resident_kib();
        const glyph_load load = face_load_glyph(face, face_glyph_of(face, 'A'), 1024, true);
        EXPECT_EQ(load.error, c.error);
        EXPECT_EQ(load.fit, c.fit);
        if (c.error != 0) {
            EXPECT_EQ(face->glyph->bitmap.buffer, nullptr);
        } else if (c.fit == ATLAS_GLYPH_FITS) {
            EXPECT_EQ(face->glyph->format, FT_GLYPH_FORMAT_BITMAP);
            EXPECT_GT(face->glyph->bitmap.rows, 0u);
        } else {
            EXPECT_EQ(face->glyph->bitmap.buffer, nullptr); // an outline, or a bitmap only sized
        }
        EXPECT_LT(peak_resident_kib() - peak_before, 100 * 1024);
    }
}
