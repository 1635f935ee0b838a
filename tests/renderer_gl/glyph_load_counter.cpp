// The executable's own FT_Load_Glyph, exported (see the gl tests'
// CMakeLists.txt), so that render_module's calls reach it before FreeType's:
// it counts each call and hands it on to FreeType, which the module has
// loaded by the time of the first call.
#include "glyph_load_counter.h"

#include "interposed.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <atomic>

namespace {

std::atomic<uint32_t> g_loads{0};

}

extern "C" __attribute__((visibility("default"))) FT_Error FT_Load_Glyph(FT_Face face, FT_UInt glyph_index,
                                                                         FT_Int32 load_flags)
{
    using load_glyph = FT_Error (*)(FT_Face, FT_UInt, FT_Int32);
    static const load_glyph freetype = reinterpret_cast<load_glyph>(
        tarrow_test::library_definition("libfreetype.so.6", "FT_Load_Glyph", "glyph load counter"));
    if ((load_flags & FT_LOAD_NO_RECURSE) == 0) {
        ++g_loads;
    }
    return freetype(face, glyph_index, load_flags);
}

uint32_t tarrow_test::glyph_loads() { return g_loads.load(); }
