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

/* One glyph's quad at pen (left edge) and top, sizes times scale. */
int push_quad(ordered_vector* vertices, ordered_vector* indices, ordered_vector* pages, float pen, float top,
              const glyph_info& g, float scale, uint32_t page)
{
    const uint16_t n = static_cast<uint16_t>(vertices->count);
    const float bottom = top - g.height * scale;
    const float right = pen + g.width * scale;
    const text_vertex quad[4] = {
        {pen, top, g.tex_left, g.tex_top},
        {right, top, g.tex_left + g.tex_width, g.tex_top},
        {pen, bottom, g.tex_left, g.tex_top + g.tex_height},
        {right, bottom, g.tex_left + g.tex_width, g.tex_top + g.tex_height},
    };
    const uint16_t order[6] = {n, static_cast<uint16_t>(n + 2), static_cast<uint16_t>(n + 1),
                               static_cast<uint16_t>(n + 1), static_cast<uint16_t>(n + 2), static_cast<uint16_t>(n + 3)};
    const uint32_t vertex_count = vertices->count;
    const uint32_t index_count = indices->count;
    const uint32_t page_count = pages != nullptr ? pages->count : 0;
    bool pushed = true;
    for (const text_vertex& v : quad) {
        pushed = pushed && ordered_vector_push(vertices, &v) != 0;
    }
    for (uint16_t i : order) {
        pushed = pushed && ordered_vector_push(indices, &i) != 0;
    }
    pushed = pushed && (pages == nullptr || ordered_vector_push(pages, &page) != 0);
    if (!pushed) {
        vertices->count = vertex_count;
        indices->count = index_count;
        if (pages != nullptr) {
            pages->count = page_count;
        }
        return 0;
    }
    return 1;
}

bool text_full(const ordered_vector* vertices, game* log_game)
{
    if (vertices->count > TEXT_MAX_VERTICES - 4) {
        LLOG(LLOG_ERROR, log_game, RENDERER_GL_NAME,
             "Text too long: a text holds at most 16384 drawn characters, the rest is left out");
        return true;
    }
    return false;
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
    return text_layout_scaled(glyphs, string, x, y, centered, 1.0f, window_width, 0, vertices, indices, nullptr,
                              log_game);
}

int text_layout_scaled(const map* glyphs, const wchar_t* string, float x, float y, uint8_t centered, float scale,
                       uint32_t window_width, uint32_t, ordered_vector* vertices, ordered_vector* indices,
                       ordered_vector* pages, game* log_game)
{
    const float gap = 3.0f / static_cast<float>(window_width) * scale;
    const float space = 20.0f / static_cast<float>(window_width) * scale;
    float pen = x;
    if (centered != 0) {
        pen = x - text_line_width(glyphs, string, window_width, log_game) * scale * 0.5f;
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
        if (text_full(vertices, log_game)) {
            return 1;
        }
        if (push_quad(vertices, indices, pages, pen, y - glyph->top_shift * scale, *glyph, scale, 0) == 0) {
            return 0;
        }
        pen += glyph->width * scale + gap;
    }
    return 1;
}

float text_items_width(const layout_item* items, uint32_t count, float scale, uint32_t window_width)
{
    const float ww = static_cast<float>(window_width);
    float total = 0.0f;
    for (uint32_t i = 0; i < count; ++i) {
        const layout_item& item = items[i];
        if (item.glyph == nullptr) {
            total += (20.0f + item.kerning) / ww * scale;
        } else if (item.attached == 0) {
            total += item.glyph->width * scale + (3.0f + item.kerning) / ww * scale;
        }
    }
    return total;
}

int text_layout_items(const layout_item* items, uint32_t count, float x, float y, uint8_t centered, float scale,
                      uint32_t window_width, uint32_t window_height, ordered_vector* vertices,
                      ordered_vector* indices, ordered_vector* pages, game* log_game)
{
    /* Pixels to window units as the unshaped layout turns them (3 / 800 and
     * not 3 * (1 / 800)), so that unkerned text lands where it always did. */
    const float ww = static_cast<float>(window_width);
    const float wh = static_cast<float>(window_height);
    float pen = centered != 0 ? x - text_items_width(items, count, scale, window_width) * 0.5f : x;
    float last = pen; /* where the last advancing glyph started: marks sit on it */
    for (uint32_t i = 0; i < count; ++i) {
        const layout_item& item = items[i];
        if (item.glyph == nullptr) {
            pen += (20.0f + item.kerning) / ww * scale;
            continue;
        }
        if (text_full(vertices, log_game)) {
            return 1;
        }
        const float left = (item.attached != 0 ? last : pen) + item.offset_x / ww * scale;
        const float top = y - item.glyph->top_shift * scale + item.offset_y / wh * scale;
        if (push_quad(vertices, indices, pages, left, top, *item.glyph, scale, item.page) == 0) {
            return 0;
        }
        if (item.attached == 0) {
            last = pen;
            pen += item.glyph->width * scale + (3.0f + item.kerning) / ww * scale;
        }
    }
    return 1;
}
