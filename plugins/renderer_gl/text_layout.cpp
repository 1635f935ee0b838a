/* Text layout: the pen walks the string once (twice when centred) and each
 * glyph found in the table becomes one quad. */
#include "text_layout.h"

#include "atlas_layout.h"
#include "glob.h"
#include "utf8.h" /* utf8_encode */

// Turns one line of text into quads, appending vertices, indices and, where asked, a page number
// per quad to vectors the caller owns. The character route looks each glyph up in a map, while the
// item route gets steps already resolved to glyphs. Both fix the pen's start, measuring the line
// first when it is centred, reserve room, then test text_full and call push_quad glyph by glyph.
// The measuring functions must advance by the same rules as the layout loops, or centred lines
// would sit off centre.
void text_character_name(uint32_t code, char out[5]) { out[utf8_encode(code, out)] = '\0'; }

void* text_vector_extend(ordered_vector* vector, uint32_t n)
{
    // Summed in 64 bits: a 32-bit sum could wrap to a small number and pass the capacity test.
    const uint64_t wanted = static_cast<uint64_t>(vector->count) + n;
    if (wanted > vector->capacity) {
        // With capacity 4 and 9 elements wanted, the loop goes to 8, then 16. An empty vector
        // starts from 2, since doubling 0 would never end.
        uint64_t capacity = vector->capacity != 0 ? vector->capacity : 2;
        while (capacity < wanted) {
            capacity *= 2;
        }
        // The range test comes before the cast, which would cut 4294967296 down to 0. The count is
        // still untouched here, so failure needs no undoing.
        if (capacity > UINT32_MAX || ordered_vector_reserve(vector, static_cast<uint32_t>(capacity)) == 0) {
            return nullptr;
        }
    }
    // The old count is the index of the first new element. The data pointer is read after the
    // reserve because growth may move the storage, which also makes element pointers taken earlier
    // stale.
    const uint32_t count = vector->count;
    vector->count = static_cast<uint32_t>(wanted);
    return static_cast<char*>(vector->data) + static_cast<size_t>(count) * vector->element_size;
}

void text_quad_indices(uint32_t q, uint16_t out[6])
{
    // The highest quad that fits is 16383: n is 65532 and its last vertex 65535. Quad 16384 would
    // wrap to 0.
    const uint16_t n = static_cast<uint16_t>(q * 4);
    out[0] = n;
    out[1] = static_cast<uint16_t>(n + 2);
    out[2] = static_cast<uint16_t>(n + 1);
    out[3] = static_cast<uint16_t>(n + 1);
    out[4] = static_cast<uint16_t>(n + 2);
    out[5] = static_cast<uint16_t>(n + 3);
}

namespace {

const glyph_info* find_glyph(const map* glyphs, wchar_t c, game* log_game)
{
    // Null covers both a code absent from the map and one filed without a glyph; both are logged
    // and skipped alike.
    const glyph_info* glyph = static_cast<const glyph_info*>(map_find(glyphs, static_cast<uint32_t>(c)));
    if (glyph == nullptr) {
        char name[5];
        text_character_name(static_cast<uint32_t>(c), name);
        LLOG(LLOG_ERROR, log_game, RENDERER_GL_NAME, "Failed to look up character: \"", name, "\"");
    }
    return glyph;
}

/* A text laid out for the first time (its vectors have no storage yet)
 * takes exactly the room for quads quads: most texts never change, and
 * growth by doubling left up to half of each one's storage unused. Later
 * layouts grow by doubling, so a text that keeps growing costs few
 * allocations. False without memory, as when a quad finds none. */
bool reserve_first_layout(ordered_vector* vertices, ordered_vector* indices, ordered_vector* pages, uint32_t quads)
{
    // The cap matches where text_full stops the layout, and keeps the products below from
    // overflowing on a very long string.
    quads = quads < TEXT_MAX_VERTICES / 4 ? quads : TEXT_MAX_VERTICES / 4;
    return (vertices->capacity != 0 || ordered_vector_reserve(vertices, quads * 4) != 0) &&
           (indices->capacity != 0 || ordered_vector_reserve(indices, quads * 6) != 0) &&
           (pages == nullptr || pages->capacity != 0 || ordered_vector_reserve(pages, quads) != 0);
}

/* One glyph's quad at pen (left edge) and top, sizes times scale. */
int push_quad(ordered_vector* vertices, ordered_vector* indices, ordered_vector* pages, float pen, float top,
              const glyph_info& g, float scale, uint32_t page)
{
    // Extending raises a count at once, so the old counts are kept to undo a half-added quad.
    // Pages are extended last and need no undoing.
    const uint32_t vertex_count = vertices->count;
    const uint32_t index_count = indices->count;
    text_vertex* v = static_cast<text_vertex*>(text_vector_extend(vertices, 4));
    uint16_t* i = v != nullptr ? static_cast<uint16_t*>(text_vector_extend(indices, 6)) : nullptr;
    uint32_t* p = pages != nullptr && i != nullptr ? static_cast<uint32_t*>(text_vector_extend(pages, 1)) : nullptr;
    if (i == nullptr || (pages != nullptr && p == nullptr)) {
        vertices->count = vertex_count;
        indices->count = index_count;
        return 0;
    }
    // y grows upwards, so the bottom lies below top by subtraction, while the atlas coordinate
    // grows towards the glyph's bottom. Scale changes the positions only.
    const float bottom = top - g.height * scale;
    const float right = pen + g.width * scale;
    v[0] = {pen, top, g.tex_left, g.tex_top};
    v[1] = {right, top, g.tex_left + g.tex_width, g.tex_top};
    v[2] = {pen, bottom, g.tex_left, g.tex_top + g.tex_height};
    v[3] = {right, bottom, g.tex_left + g.tex_width, g.tex_top + g.tex_height};
    // The quad's number comes from the vertices already present, so the vector must hold whole
    // quads, four vertices each.
    text_quad_indices(vertex_count / 4, i);
    if (p != nullptr) {
        *p = page;
    }
    return 1;
}

bool text_full(const ordered_vector* vertices, game* log_game)
{
    // At 65532 vertices one last quad still fits; at 65536 none does.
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
    // window_width must not be 0, or gap and space become infinite. The total is unscaled: the
    // caller applies the scale.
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
        // A measured width of 0.4 at scale 2 and x 0 starts the pen at -0.4.
        pen = x - text_line_width(glyphs, string, window_width, log_game) * scale * 0.5f;
    }
    uint32_t letters = 0; /* at most one quad each */
    for (const wchar_t* c = string; *c != L'\0'; ++c) {
        letters += *c != L' ' ? 1 : 0;
    }
    if (!reserve_first_layout(vertices, indices, pages, letters)) {
        return 0;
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
            // A cut text counts as success and keeps the quads laid out so far.
            return 1;
        }
        if (push_quad(vertices, indices, pages, pen, y - glyph->top_shift * scale, *glyph, scale, 0) == 0) {
            // push_quad undoes only its own quad; those before it stay in the vectors.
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
        // Tested first, so a proportional step, glyph or space, counts by its advance alone and
        // its attached flag is ignored.
        if (item.proportional != 0) {
            total += item.advance / ww * scale;
        } else if (item.glyph == nullptr) {
            // In an 800-pixel window at scale 1, a space with kerning -2 adds 18 / 800 = 0.0225.
            total += (20.0f + item.kerning) / ww * scale;
        } else if (item.attached == 0) {
            // The glyph's width is in window units already; only the pixel values are divided by
            // the window width.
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
    // The measured width includes the scale here, unlike text_line_width's, so it is only halved.
    float pen = centered != 0 ? x - text_items_width(items, count, scale, window_width) * 0.5f : x;
    uint32_t glyphs = 0;
    for (uint32_t i = 0; i < count; ++i) {
        glyphs += items[i].glyph != nullptr ? 1 : 0;
    }
    if (!reserve_first_layout(vertices, indices, pages, glyphs)) {
        return 0;
    }
    float last = pen; /* where the last advancing glyph started: marks sit on it */
    for (uint32_t i = 0; i < count; ++i) {
        const layout_item& item = items[i];
        if (item.glyph == nullptr) {
            pen += (item.proportional != 0 ? item.advance : 20.0f + item.kerning) / ww * scale;
            continue;
        }
        if (text_full(vertices, log_game)) {
            return 1;
        }
        if (item.proportional != 0) {
            // Bearing and offsets shift the quad but not the pen, so they do not disturb the
            // glyphs that follow.
            const float left = pen + (item.bearing + item.offset_x) / ww * scale;
            const float top = y - item.glyph->top_shift * scale + item.offset_y / wh * scale;
            if (push_quad(vertices, indices, pages, left, top, *item.glyph, scale, item.page) == 0) {
                return 0;
            }
            pen += item.advance / ww * scale;
            last = pen;
            continue;
        }
        // For a glyph of width 0.02 at 0.1 in an 800-pixel window, unkerned at scale 1, the pen
        // moves on to 0.12375, but a mark after it is still placed from 0.1.
        const float left = (item.attached != 0 ? last : pen) + item.offset_x / ww * scale;
        const float top = y - item.glyph->top_shift * scale + item.offset_y / wh * scale;
        if (push_quad(vertices, indices, pages, left, top, *item.glyph, scale, item.page) == 0) {
            return 0;
        }
        // A mark changes neither last nor pen, so several marks in a row share one base glyph.
        if (item.attached == 0) {
            last = pen;
            pen += item.glyph->width * scale + (3.0f + item.kerning) / ww * scale;
        }
    }
    return 1;
}
