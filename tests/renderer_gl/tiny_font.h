// Tiny TrueType fonts for the text tests and the font fuzzer's seeds.
#ifndef TESTS_RENDERER_GL_TINY_FONT_H
#define TESTS_RENDERER_GL_TINY_FONT_H

#include <stdint.h>

#include <string>

namespace tarrow_test {

// A TrueType font of one glyph, a square of 2 * half font units a side on
// the baseline's origin, that every character from ' ' to U+02FF maps to,
// with units_per_em as given: about the smallest font FreeType opens. With a
// png_side, the glyph also has a colour picture ("sbix") of that many
// pixels a side for 38 pixels an em (9 points at 300 dpi): its PNG header
// and the start of its data, which FreeType reads only after it has made
// room for the whole picture. With parts (and no png_side), the characters
// map to a composite glyph of that many copies of the square instead. The
// font's bytes.
std::string square_font(uint16_t units_per_em, int16_t half, uint32_t png_side = 0, uint16_t parts = 0);

} // namespace tarrow_test

#endif
