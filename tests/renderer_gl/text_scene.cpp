// The text scene, built through the renderer's text services as a game
// would call them.
#include "text_scene.h"

#include <string>

namespace tarrow_test {

namespace {

// Makes one left-aligned line at x = -0.95, then sets its colour and size through the id that the
// first call returned.
uint32_t line(renderer_session& session, uint32_t group, float y, const char* text, uint32_t colour = 0xFFFFFFFFu,
              float points = 9.0f)
{
    char centred = 0;
    float x = -0.95f;
    const uint32_t id = session.call("renderer_gl.text_create_utf8", {&group, &centred, &x, &y, const_cast<char*>(text)});
    uint32_t id_copy = id;
    session.call("renderer_gl.text_set_colour", {&id_copy, &colour});
    session.call("renderer_gl.text_set_size", {&id_copy, &points});
    return id;
}

}

uint32_t build_text_scene(renderer_session& session)
{
    // The copy may fail, and its result is not checked: the scene is built either way. The path is
    // relative, so the working directory must hold a ttf folder.
    run("cp /usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf ttf/fallback.ttf 2>/dev/null");
    uint32_t group = session.text_group(k_font_path, 9);
    session.load_character_set(group, nullptr);
    session.call("renderer_gl.text_group_set_fallback", {&group, const_cast<char*>("ttf/fallback.ttf")});
    // The literal is split after \x9F because the "e" that follows is a hex digit and would be
    // read as part of the escape.
    line(session, group, 0.95f, "Gr\xC3\xB6\xC3\x9F" "e \xE2\x80\x93 \xD0\x9D\xD0\xB0\xD1\x81\xD1\x82\xD1\x80\xD0\xBE\xD0\xB9\xD0\xBA\xD0\xB8");
    line(session, group, 0.80f, "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D, "
                                "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 (right to left)", 0x80E0FFFFu);
    line(session, group, 0.65f, "\xE4\xB8\xAD\xE6\x96\x87\xE5\xAD\x97\xE4\xBD\x93 (fallback), \xF4\x8F\xBF\xBD (no font: its box)",
         0xFFD040FFu);
    line(session, group, 0.50f, "AVATAR To fi fl: kerning and ligatures", 0xA0FFA0FFu);
    line(session, group, 0.35f, "Score: 12 345  Time 01:23.4", 0xFF6060FFu, 13.5f);
    line(session, group, 0.05f, "Large", 0xFFFFFFFFu, 18.0f);
    // The lowest byte of a colour is its alpha: 0x80 is 128 of 255, about half.
    line(session, group, -0.35f, "half transparent, small", 0xFFFFFF80u, 6.0f);
    return group;
}

} // namespace tarrow_test
