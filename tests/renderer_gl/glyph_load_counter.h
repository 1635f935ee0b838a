// A count of the process's FreeType glyph loads, for tests that show how
// often the renderer loads a glyph.
#ifndef TESTS_RENDERER_GL_GLYPH_LOAD_COUNTER_H
#define TESTS_RENDERER_GL_GLYPH_LOAD_COUNTER_H

#include <stdint.h>

namespace tarrow_test {

// The FT_Load_Glyph calls made so far that load a whole glyph (those with
// FT_LOAD_NO_RECURSE, which only read a composite's parts, are not counted).
uint32_t glyph_loads();

} // namespace tarrow_test

#endif
