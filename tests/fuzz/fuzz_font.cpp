// Fuzzes font files as the renderer reads them (fonts ship with a game, and
// mods replace them): whatever the bytes, opening, sizing and loading glyphs
// stay inside their buffers and their limits. A glyph told to fit is no
// larger than its limits, renders to the size its load gave (the character
// set's atlas is measured from loads alone) and every byte of its bitmap can
// be read; shaping a caption ends. The suite runs it with libFuzzer's malloc
// limit at 128 MB, which reports any larger block, in a glyph load or
// anywhere else.
#include <stddef.h>
#include <stdint.h>

#include <algorithm>

#include <hb-ft.h>
#include <hb.h>

#include "glyph_loader.h"

namespace {

void check(bool condition)
{
    if (!condition) {
        __builtin_trap();
    }
}

FT_Library g_library = nullptr;

/* The page size of glyphs rendered on first use. */
constexpr uint32_t k_side = 1024;

/* Loads a glyph as the renderer does (measured, then rendered) and checks
 * what came of it. */
void load(FT_Face face, FT_UInt glyph)
{
    const glyph_load measured = face_load_glyph(face, glyph, k_side, false);
    if (measured.error != 0 || measured.fit != ATLAS_GLYPH_FITS) {
        return;
    }
    const FT_GlyphSlot slot = face->glyph;
    const uint32_t limit = std::min<uint32_t>(k_side, k_atlas_glyph_ems * std::max(face_em_pixels(face), 1u));
    check(slot->bitmap.width <= limit && slot->bitmap.rows <= limit);
    const bool outline = slot->format == FT_GLYPH_FORMAT_OUTLINE;
    const unsigned width = slot->bitmap.width;
    const unsigned rows = slot->bitmap.rows;
    const glyph_load rendered = face_load_glyph(face, glyph, k_side, true);
    if (rendered.error != 0) {
        return;
    }
    check(rendered.fit == ATLAS_GLYPH_FITS);
    if (outline) {
        check(slot->format == FT_GLYPH_FORMAT_BITMAP);
        check(slot->bitmap.width == width && slot->bitmap.rows == rows);
    }
    const unsigned pitch = static_cast<unsigned>(slot->bitmap.pitch < 0 ? -slot->bitmap.pitch : slot->bitmap.pitch);
    if (slot->bitmap.buffer != nullptr) {
        unsigned sum = 0;
        for (size_t i = 0; i < size_t{pitch} * slot->bitmap.rows; ++i) {
            sum += slot->bitmap.buffer[i];
        }
        check(sum <= size_t{pitch} * slot->bitmap.rows * 255);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    check(freetype_start(&g_library) == 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FT_Face face = nullptr;
    if (freetype_hooked([&] { return FT_New_Memory_Face(g_library, data, static_cast<FT_Long>(size), 0, &face); }) != 0) {
        return 0;
    }
    if (freetype_hooked([&] { return FT_Set_Char_Size(face, 9 * 64, 0, 300, 300); }) == 0) {
        const FT_UInt glyphs = static_cast<FT_UInt>(std::clamp<FT_Long>(face->num_glyphs, 0, 8));
        for (FT_UInt glyph = 0; glyph < glyphs; ++glyph) {
            load(face, glyph);
        }
        for (uint32_t code : {uint32_t{'A'}, uint32_t{'g'}, uint32_t{0xE9}, uint32_t{0x4E2D}}) {
            load(face, face_glyph_of(face, code));
        }
        hb_font_t* font = hb_ft_font_create_referenced(face);
        hb_buffer_t* buffer = hb_buffer_create();
        const char caption[] = "Gr\xC3\xB6\xC3\x9F" "e fi \xD8\xB3\xD9\x84\xD8\xA7\xD9\x85";
        hb_buffer_add_utf8(buffer, caption, -1, 0, -1);
        hb_buffer_guess_segment_properties(buffer);
        hb_shape(font, buffer, nullptr, 0);
        check(hb_buffer_get_length(buffer) <= 64 * sizeof caption);
        hb_buffer_destroy(buffer);
        hb_font_destroy(font);
    }
    FT_Done_Face(face);
    return 0;
}
