/* FreeType on the renderer's heap; see glyph_loader.h. */
#include "glyph_loader.h"

#include FT_FONT_FORMATS_H
#include FT_MODULE_H /* FT_New_Library: FreeType on the allocation hook */
#include <stdlib.h>
#include <string.h>

#include <algorithm>

#include "hooked_realloc.h"
#include "tarrow/memory.h"

namespace {

/* FreeType's heap. Starting the library, opening a face and sizing it take
 * their blocks from the allocation hook: FreeType survives a failure there,
 * and so must the renderer. Loading glyphs takes the plain heap, since
 * FreeType's glyph loader does not survive one (2.12 uses a TrueType
 * interpreter context it could not allocate), so a failure injected there
 * would only crash FreeType. Both heaps are malloc's, released with free.
 * An allocation that failed during a hooked call is remembered: FreeType
 * drops some such failures without a word (a default module it could not
 * add leaves the library unable to open fonts), so the call counts as out
 * of memory whatever it answers. */
bool g_freetype_hooked = false;
bool g_freetype_short_of_memory = false;

/* The largest block FreeType may take while it loads a glyph (0: any size),
 * and whether it asked for a larger one. A glyph's bitmap is as large as its
 * font says, and an embedded one (a PNG of a colour strike) is made and
 * zeroed before its data is read: a font of 520 bytes can ask for 4 GiB.
 * Such a bitmap is sized from its header first and read only once it fits;
 * the limit stays for what is made room for otherwise. It lets the largest
 * bitmap a glyph may have; nothing else FreeType makes for a glyph comes
 * near its floor (the font's 16-bit counts make a few MB at most, its
 * tables' copies at most four times the file), since FreeType 2.12 does
 * not survive every failed allocation of a glyph load. */
size_t g_freetype_block_limit = 0;
bool g_freetype_block_refused = false;
constexpr size_t k_freetype_block_floor = size_t{64} << 20;

/* False, and the refusal noted, for a block past the limit. */
bool freetype_block_allowed(size_t bytes)
{
    if (g_freetype_block_limit != 0 && bytes > g_freetype_block_limit) {
        g_freetype_block_refused = true;
        return false;
    }
    return true;
}

void* freetype_alloc(FT_Memory, long size)
{
    const size_t bytes = static_cast<size_t>(size);
    if (!freetype_block_allowed(bytes)) {
        return nullptr;
    }
    void* block = g_freetype_hooked ? memory_malloc(bytes) : malloc(bytes);
    g_freetype_short_of_memory = g_freetype_short_of_memory || block == nullptr;
    return block;
}

void freetype_free(FT_Memory, void* block) { free(block); }

void* freetype_realloc(FT_Memory, long old_size, long new_size, void* block)
{
    const size_t bytes = static_cast<size_t>(new_size);
    if (!freetype_block_allowed(bytes)) {
        return nullptr;
    }
    void* grown = g_freetype_hooked ? hooked_realloc(block, static_cast<size_t>(old_size), bytes) : realloc(block, bytes);
    g_freetype_short_of_memory = g_freetype_short_of_memory || grown == nullptr;
    return grown;
}

FT_MemoryRec_ g_freetype_memory = {nullptr, freetype_alloc, freetype_free, freetype_realloc};

/* A TrueType glyph built of more glyphs than this (the parts of its parts
 * too, and itself) is not loaded. The fonts Debian ships build theirs of at
 * most 22. Each part runs its own hinting program, which FreeType stops
 * only after about a million instructions, and nothing bounds the parts:
 * a glyph of a thousand took 1.3 s a load. */
constexpr uint32_t k_glyph_parts_max = 64;

/* Whether a glyph of a TrueType face has at most k_glyph_parts_max parts,
 * read without scaling or hinting; a part that does not load counts as
 * one, for the full load to fail on. */
bool parts_within_limit(FT_Face face, FT_UInt glyph)
{
    FT_UInt pending[k_glyph_parts_max];
    uint32_t waiting = 0;
    uint32_t seen = 0;
    pending[waiting++] = glyph;
    while (waiting > 0) {
        const FT_UInt part = pending[--waiting];
        ++seen;
        if (FT_Load_Glyph(face, part, FT_LOAD_NO_RECURSE) != 0 || face->glyph->format != FT_GLYPH_FORMAT_COMPOSITE) {
            continue;
        }
        for (FT_UInt i = 0; i < face->glyph->num_subglyphs; ++i) {
            FT_Int index = 0;
            FT_UInt flags = 0;
            FT_Int arg1 = 0, arg2 = 0;
            FT_Matrix transform;
            if (seen + waiting >= k_glyph_parts_max ||
                FT_Get_SubGlyph_Info(face->glyph, i, &index, &flags, &arg1, &arg2, &transform) != 0) {
                return seen + waiting < k_glyph_parts_max;
            }
            pending[waiting++] = static_cast<FT_UInt>(index);
        }
    }
    return true;
}

/* What FT_Init_FreeType does, on our heap. */
FT_Error start_library(FT_Library* library)
{
    const FT_Error error = FT_New_Library(&g_freetype_memory, library);
    if (error == 0) {
        FT_Add_Default_Modules(*library);
        FT_Set_Default_Properties(*library);
    }
    return error;
}

}

FT_Error freetype_start(FT_Library* library)
{
    return freetype_hooked([library] { return start_library(library); });
}

void freetype_hook_begin()
{
    g_freetype_hooked = true;
    g_freetype_short_of_memory = false;
}

FT_Error freetype_hook_end(FT_Error error)
{
    g_freetype_hooked = false;
    return g_freetype_short_of_memory ? FT_Err_Out_Of_Memory : error;
}

uint32_t face_em_pixels(FT_Face face) { return std::max(face->size->metrics.x_ppem, face->size->metrics.y_ppem); }

FT_UInt face_glyph_of(FT_Face face, uint32_t code)
{
    return face->charmap != nullptr ? FT_Get_Char_Index(face, code) : static_cast<FT_UInt>(code);
}

glyph_load face_load_glyph(FT_Face face, FT_UInt glyph, uint32_t side, bool render)
{
    const uint32_t em = face_em_pixels(face);
    const uint64_t largest_side = std::min<uint64_t>(side, uint64_t{k_atlas_glyph_ems} * std::max(em, 1u));
    const uint64_t floor = k_freetype_block_floor + 4 * static_cast<uint64_t>(face->stream->size);
    g_freetype_block_limit = static_cast<size_t>(std::max(largest_side * largest_side * 4, floor)); /* BGRA */
    g_freetype_block_refused = false;
    g_freetype_short_of_memory = false;
    const char* format = FT_Get_Font_Format(face); /* null for a face no driver names */
    const bool truetype = format != nullptr && strcmp(format, "TrueType") == 0;
    /* An embedded bitmap is sized from its header alone, and read once it fits. */
    glyph_load load = {truetype && !parts_within_limit(face, glyph)
                           ? FT_Err_Invalid_Composite
                           : FT_Load_Glyph(face, glyph, FT_LOAD_DEFAULT | FT_LOAD_BITMAP_METRICS_ONLY),
                       ATLAS_GLYPH_FITS};
    FT_GlyphSlot slot = face->glyph;
    if (load.error == 0) {
        load.fit = atlas_glyph_fits(slot->bitmap.width, slot->bitmap.rows, em, side);
        if (load.fit == ATLAS_GLYPH_FITS && slot->format == FT_GLYPH_FORMAT_BITMAP) {
            load.error = FT_Load_Glyph(face, glyph, FT_LOAD_DEFAULT);
            load.fit = atlas_glyph_fits(slot->bitmap.width, slot->bitmap.rows, em, side);
        }
        if (render && load.error == 0 && load.fit == ATLAS_GLYPH_FITS && slot->format != FT_GLYPH_FORMAT_BITMAP) {
            load.error = FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL);
        }
    }
    g_freetype_block_limit = 0;
    if (g_freetype_block_refused) {
        load = {0, largest_side < side ? ATLAS_GLYPH_PAST_EMS : ATLAS_GLYPH_PAST_SIDE};
    } else if (g_freetype_short_of_memory) {
        load.error = FT_Err_Out_Of_Memory;
    }
    return load;
}
