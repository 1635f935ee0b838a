// The text scene: Unicode captions (Latin with diacritics, Cyrillic, Hebrew
// and Arabic right to left, CJK from the fallback font, a code point no
// font has), kerning and a ligature, coloured and resized texts and a
// counter. renderer_test_scene saves it as docs/text-scene.png.
#ifndef TESTS_RENDERER_GL_TEXT_SCENE_H
#define TESTS_RENDERER_GL_TEXT_SCENE_H

#include "gl_harness.h"

namespace tarrow_test {

// Builds the scene in a started renderer; the CJK line needs
// /usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf (without it,
// boxes). Returns the text group's id.
uint32_t build_text_scene(renderer_session& session);

} // namespace tarrow_test

#endif
