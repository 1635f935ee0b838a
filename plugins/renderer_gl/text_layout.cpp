/* Text layout: the pen walks the string once (twice when centred) and each
 * glyph found in the table becomes one quad. */
#include "text_layout.h"

#include "atlas_layout.h"
#include "glob.h"

void text_character_name(uint32_t code, char out[5])
{
    if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        code = 0xFFFD;
    }
    if (code < 0x80) {
        out[0] = static_cast<char>(code);
        out[1] = '\0';
    } else if (code < 0x800) {
        out[0] = static_cast<char>(0xC0 | (code >> 6));
        out[1] = static_cast<char>(0x80 | (code & 0x3F));
        out[2] = '\0';
    } else if (code < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (code >> 12));
        out[1] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (code & 0x3F));
        out[3] = '\0';
    } else {
        out[0] = static_cast<char>(0xF0 | (code >> 18));
        out[1] = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out[2] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out[3] = static_cast<char>(0x80 | (code & 0x3F));
        out[4] = '\0';
    }
}

namespace {

const glyph_info* find_glyph(const map* glyphs, wchar_t c, game* log_game)
{
    const glyph_info* glyph = static_cast<const glyph_info*>(map_find(glyphs, static_cast<uint32_t>(c)));
    if (glyph == nullptr) {
        char name[5];
        text_character_name(static_cast<uint32_t>(c), name);
        LLOG(LLOG_ERROR, log_game, RENDERER_GL_NAME, "Failed to look up character: \"", name, "\"");
    }
    return glyph;
}

int push_quad(ordered_vector* vertices, ordered_vector* indices, float pen, float y, const glyph_info& g)
{
    const uint16_t n = static_cast<uint16_t>(vertices->count);
    const float top = y - g.top_shift;
    const float bottom = top - g.height;
    const text_vertex quad[4] = {
        {pen, top, g.tex_left, g.tex_top},
        {pen + g.width, top, g.tex_left + g.tex_width, g.tex_top},
        {pen, bottom, g.tex_left, g.tex_top + g.tex_height},
        {pen + g.width, bottom, g.tex_left + g.tex_width, g.tex_top + g.tex_height},
    };
    const uint16_t order[6] = {n, static_cast<uint16_t>(n + 2), static_cast<uint16_t>(n + 1),
                               static_cast<uint16_t>(n + 1), static_cast<uint16_t>(n + 2), static_cast<uint16_t>(n + 3)};
    const uint32_t vertex_count = vertices->count;
    const uint32_t index_count = indices->count;
    for (const text_vertex& v : quad) {
        if (ordered_vector_push(vertices, &v) == 0) {
            vertices->count = vertex_count;
            return 0;
        }
    }
    for (uint16_t i : order) {
        if (ordered_vector_push(indices, &i) == 0) {
            vertices->count = vertex_count;
            indices->count = index_count;
            return 0;
        }
    }
    return 1;
}

}

float text_line_width(const map* glyphs, const wchar_t* string, uint32_t window_width, game* log_game)
{
    const float gap = 3.0f / static_cast<float>(window_width);
    const float space = 20.0f / static_cast<float>(window_width);
    float total = 0.0f;
    for (const wchar_t* c = string; *c != L'\0'; ++c) {
        if (*c == L' ') {
            total += space;
            continue;
        }
        const glyph_info* glyph = find_glyph(glyphs, *c, log_game);
        if (glyph != nullptr) {
            total += glyph->width + gap;
        }
    }
    return total;
}

int text_layout(const map* glyphs, const wchar_t* string, float x, float y, uint8_t centered, uint32_t window_width,
                ordered_vector* vertices, ordered_vector* indices, game* log_game)
{
    const float gap = 3.0f / static_cast<float>(window_width);
    const float space = 20.0f / static_cast<float>(window_width);
    float pen = x;
    if (centered != 0) {
        pen = x - text_line_width(glyphs, string, window_width, log_game) * 0.5f;
    }
    for (const wchar_t* c = string; *c != L'\0'; ++c) {
        if (*c == L' ') {
            pen += space;
            continue;
        }
        const glyph_info* glyph = find_glyph(glyphs, *c, log_game);
        if (glyph == nullptr) {
            continue;
        }
        if (vertices->count > TEXT_MAX_VERTICES - 4) {
            LLOG(LLOG_ERROR, log_game, RENDERER_GL_NAME,
                 "Text too long: a text holds at most 16384 drawn characters, the rest is left out");
            return 1;
        }
        if (push_quad(vertices, indices, pen, y, *glyph) == 0) {
            return 0;
        }
        pen += glyph->width + gap;
    }
    return 1;
}
