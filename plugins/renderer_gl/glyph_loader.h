/* FreeType on the renderer's heap, and glyphs loaded within the sizes an
 * atlas can hold. No GL: the text manager, the tests and the font fuzzer
 * share it. */
#ifndef RENDERER_GL_GLYPH_LOADER_H
#define RENDERER_GL_GLYPH_LOADER_H

#include <ft2build.h>
#include FT_FREETYPE_H
#include <stdint.h>

#include "atlas_layout.h"

/* What FT_Init_FreeType does, with every block from the allocation hook; 0,
 * or FreeType's error (FT_Err_Out_Of_Memory when an allocation failed on
 * the way, whatever FreeType answered). The caller releases the library
 * with FT_Done_Library. */
FT_Error freetype_start(FT_Library* library);

/* Puts FreeType's blocks on the allocation hook until freetype_hook_end (use
 * freetype_hooked). */
void freetype_hook_begin();
/* Takes FreeType's blocks off the hook; error, or FT_Err_Out_Of_Memory when
 * an allocation failed since freetype_hook_begin. */
FT_Error freetype_hook_end(FT_Error error);

/* Runs call (returning an FT_Error) on the allocation hook: opening a face
 * and sizing it, which FreeType survives a failed allocation in. What the
 * call made is the caller's. */
template <typename Call> FT_Error freetype_hooked(Call call)
{
    freetype_hook_begin();
    return freetype_hook_end(call());
}

/* How a glyph load went: FreeType's error (FT_Err_Out_Of_Memory when an
 * allocation failed), and, for a glyph that loaded, whether its bitmap may
 * be rendered; a glyph that may not was left unrendered. */
struct glyph_load {
    FT_Error error;
    atlas_glyph_fit fit;
};

/* The face's em in pixels at its size: its larger ppem. */
uint32_t face_em_pixels(FT_Face face);

/* The glyph index of a character code, as FT_Load_Char finds it. */
FT_UInt face_glyph_of(FT_Face face, uint32_t code);

/* Loads a glyph (by index) into the face's slot, on the plain heap (FreeType
 * 2.12's glyph loader does not survive every failed allocation), and, when
 * render is set, renders it in FreeType's grey mode. FreeType sizes an
 * outline's bitmap as it loads it, so a glyph past side pixels or the em
 * limit is told by its fit and not rendered, and measuring needs no
 * rendering; an embedded bitmap is sized from its header and read only
 * once it fits. While it loads, a block larger than the largest bitmap a
 * glyph may have is refused and the glyph told as too large. A TrueType
 * glyph built of more than 64 glyphs (each with its own hinting program)
 * is not loaded: FT_Err_Invalid_Composite. */
glyph_load face_load_glyph(FT_Face face, FT_UInt glyph, uint32_t side, bool render);

#endif
