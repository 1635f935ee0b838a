/* HarfBuzz shaping: runs by direction and font, one hb_shape per run, the
 * runs reordered for display. A simplified bidirectional ordering: letters
 * set a direction by their script, digits read left to right, neutrals take
 * the direction around them when both sides agree and the line's otherwise;
 * no explicit embedding controls. */
#include "text_shape.h"

#include "text_layout.h" /* text_vector_extend */

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb-ot.h> /* glyph classes: marks */
#include <hb.h>

static_assert(sizeof(wchar_t) == sizeof(uint32_t), "wide strings hold one code point per element");

namespace {

/* HarfBuzz never shapes more than k_run_longest code points at once. The
 * one Debian 12 ships (6.0.0) looks back over every mark before a mark for
 * its base, so n marks in a row cost n * n / 2 steps: a caption of 64,000
 * combining accents took DejaVu Sans 9.6 s to shape. A run is cut before a
 * space once it holds k_run_cut_at_space code points, where the cut shows
 * nowhere (no ligature crosses a space, and the text around a run is
 * HarfBuzz's context for joining), and at k_run_longest anyway. */
constexpr uint32_t k_run_cut_at_space = 512;
constexpr uint32_t k_run_longest = 1024;

bool has_glyph(FT_Face face, uint32_t code) { return face != nullptr && FT_Get_Char_Index(face, code) != 0; }

/* Whether the primary font has the code point, from the shaper's table for
 * ASCII. */
bool primary_has(const text_shaper* shaper, uint32_t code)
{
    if (code < 0x80u) {
        return (shaper->ascii[code / 64] >> (code % 64) & 1u) != 0;
    }
    return has_glyph(shaper->faces[TEXT_FONT_PRIMARY], code);
}

bool is_control(uint32_t code) { return code < 0x20u || (code >= 0x7Fu && code < 0xA0u); }

/* The font a code point is drawn with: the primary if it has it, else the
 * fallback if that has it, else the primary (whose missing-glyph box then
 * shows). Neutrals and marks stay with the font before them when it has them,
 * so that "a b" is one run. */
uint32_t font_for(const text_shaper* shaper, uint32_t code, uint32_t previous_font, bool neutral)
{
    FT_Face fallback = shaper->faces[TEXT_FONT_FALLBACK];
    if (neutral && (previous_font == TEXT_FONT_FALLBACK ? has_glyph(fallback, code) : primary_has(shaper, code))) {
        return previous_font;
    }
    if (primary_has(shaper, code) || !has_glyph(fallback, code)) {
        return TEXT_FONT_PRIMARY;
    }
    return TEXT_FONT_FALLBACK;
}

text_run* runs_of(text_shaper* shaper) { return static_cast<text_run*>(shaper->runs.data); }

/* text_direction_of, without asking HarfBuzz for ASCII: letters and digits
 * left to right, the rest neutral. */
uint8_t direction_of(uint32_t code)
{
    if (code < 0x80u) {
        const bool letter_or_digit = (code >= 'a' && code <= 'z') || (code >= 'A' && code <= 'Z') ||
                                     (code >= '0' && code <= '9');
        return letter_or_digit ? TEXT_LTR : TEXT_NEUTRAL;
    }
    return text_direction_of(code);
}

}

int text_shaper_init(text_shaper* shaper, FT_FaceRec_* primary)
{
    *shaper = {};
    ordered_vector_init_vector(&shaper->runs, sizeof(text_run));
    ordered_vector_init_vector(&shaper->visual, sizeof(uint32_t));
    ordered_vector_init_vector(&shaper->directions, sizeof(uint8_t));
    for (uint32_t code = 0; code < 0x80u; ++code) {
        shaper->ascii[code / 64] |= static_cast<uint64_t>(has_glyph(primary, code) ? 1 : 0) << (code % 64);
    }
    shaper->buffer = hb_buffer_create();
    shaper->fonts[TEXT_FONT_PRIMARY] = hb_ft_font_create_referenced(primary);
    shaper->faces[TEXT_FONT_PRIMARY] = primary;
    if (!hb_buffer_allocation_successful(shaper->buffer) ||
        shaper->fonts[TEXT_FONT_PRIMARY] == hb_font_get_empty()) {
        text_shaper_release(shaper);
        return 0;
    }
    return 1;
}

int text_shaper_set_fallback(text_shaper* shaper, FT_FaceRec_* fallback)
{
    hb_font_destroy(shaper->fonts[TEXT_FONT_FALLBACK]);
    shaper->fonts[TEXT_FONT_FALLBACK] = nullptr;
    shaper->faces[TEXT_FONT_FALLBACK] = nullptr;
    if (fallback == nullptr) {
        return 1;
    }
    hb_font_t* font = hb_ft_font_create_referenced(fallback);
    if (font == hb_font_get_empty()) {
        return 0;
    }
    shaper->fonts[TEXT_FONT_FALLBACK] = font;
    shaper->faces[TEXT_FONT_FALLBACK] = fallback;
    return 1;
}

void text_shaper_release(text_shaper* shaper)
{
    hb_buffer_destroy(shaper->buffer);
    hb_font_destroy(shaper->fonts[TEXT_FONT_PRIMARY]);
    hb_font_destroy(shaper->fonts[TEXT_FONT_FALLBACK]);
    ordered_vector_clear_free(&shaper->runs);
    ordered_vector_clear_free(&shaper->visual);
    ordered_vector_clear_free(&shaper->directions);
    *shaper = {};
}

text_direction text_direction_of(uint32_t code)
{
    hb_unicode_funcs_t* funcs = hb_unicode_funcs_get_default();
    if (hb_unicode_general_category(funcs, code) == HB_UNICODE_GENERAL_CATEGORY_DECIMAL_NUMBER) {
        return TEXT_LTR;
    }
    const hb_script_t script = hb_unicode_script(funcs, code);
    if (script == HB_SCRIPT_COMMON || script == HB_SCRIPT_INHERITED || script == HB_SCRIPT_UNKNOWN) {
        return TEXT_NEUTRAL;
    }
    return hb_script_get_horizontal_direction(script) == HB_DIRECTION_RTL ? TEXT_RTL : TEXT_LTR;
}

int text_runs(text_shaper* shaper, const wchar_t* string, uint32_t length)
{
    ordered_vector_clear(&shaper->runs);
    ordered_vector_clear(&shaper->visual);
    ordered_vector_clear(&shaper->directions);
    uint8_t* directions = static_cast<uint8_t*>(text_vector_extend(&shaper->directions, length));
    if (directions == nullptr && length > 0) {
        return 0;
    }
    /* Each code point's own direction; the line's is its first letter's,
     * left to right without one. */
    text_direction base = TEXT_NEUTRAL;
    for (uint32_t i = 0; i < length; ++i) {
        directions[i] = direction_of(static_cast<uint32_t>(string[i]));
        if (base == TEXT_NEUTRAL) {
            base = static_cast<text_direction>(directions[i]);
        }
    }
    if (base == TEXT_NEUTRAL) {
        base = TEXT_LTR;
    }
    /* A span of neutrals takes the direction on both its sides when they
     * agree, the line's otherwise: one pass, each span resolved when its end
     * is found. */
    text_direction before = base; /* the last strong direction */
    for (uint32_t i = 0; i < length;) {
        if (directions[i] != TEXT_NEUTRAL) {
            before = static_cast<text_direction>(directions[i]);
            ++i;
            continue;
        }
        uint32_t end = i;
        while (end < length && directions[end] == TEXT_NEUTRAL) {
            ++end;
        }
        const text_direction after = end < length ? static_cast<text_direction>(directions[end]) : base;
        const text_direction resolved = before == after ? before : base;
        for (; i < end; ++i) {
            directions[i] = TEXT_NEUTRAL | (resolved << 2); /* neutral, and where it goes */
        }
    }
    uint32_t font = TEXT_FONT_PRIMARY;
    for (uint32_t i = 0; i < length; ++i) {
        const uint32_t code = static_cast<uint32_t>(string[i]);
        const bool neutral = (directions[i] & 3u) == TEXT_NEUTRAL;
        const text_direction d = neutral ? static_cast<text_direction>(directions[i] >> 2)
                                         : static_cast<text_direction>(directions[i]);
        font = font_for(shaper, code, i == 0 ? TEXT_FONT_PRIMARY : font, neutral && i > 0);
        text_run* last = shaper->runs.count > 0 ? &runs_of(shaper)[shaper->runs.count - 1] : nullptr;
        const bool full = last != nullptr && (last->length >= k_run_longest ||
                                              (last->length >= k_run_cut_at_space && code == ' '));
        if (last != nullptr && last->direction == d && last->font == font && !full) {
            last->length += 1;
        } else {
            const text_run run = {i, 1, font, d};
            if (ordered_vector_push(&shaper->runs, &run) == 0) {
                return 0;
            }
        }
    }
    /* Visual order: groups of runs of one direction follow each other left
     * to right (right to left on a right-to-left line); inside a
     * right-to-left group the runs go right to left. */
    const uint32_t count = shaper->runs.count;
    const text_run* runs = runs_of(shaper);
    auto emit_group = [&](uint32_t start, uint32_t end) -> bool {
        const bool rtl = runs[start].direction == TEXT_RTL;
        for (uint32_t k = 0; k < end - start; ++k) {
            const uint32_t run = rtl ? end - 1 - k : start + k;
            if (ordered_vector_push(&shaper->visual, &run) == 0) {
                return false;
            }
        }
        return true;
    };
    if (base == TEXT_LTR) {
        for (uint32_t g = 0; g < count;) {
            uint32_t end = g + 1;
            while (end < count && runs[end].direction == runs[g].direction) {
                ++end;
            }
            if (!emit_group(g, end)) {
                return 0;
            }
            g = end;
        }
    } else {
        for (uint32_t g = count; g > 0;) {
            uint32_t start = g - 1;
            while (start > 0 && runs[start - 1].direction == runs[g - 1].direction) {
                --start;
            }
            if (!emit_group(start, g)) {
                return 0;
            }
            g = start;
        }
    }
    return 1;
}

int text_shape(text_shaper* shaper, const wchar_t* string, ordered_vector* out)
{
    ordered_vector_clear(out);
    const uint32_t length = static_cast<uint32_t>(wcslen(string));
    if (text_runs(shaper, string, length) == 0) {
        return 0;
    }
    const text_run* runs = runs_of(shaper);
    const uint32_t* visual = static_cast<const uint32_t*>(shaper->visual.data);
    for (uint32_t v = 0; v < shaper->visual.count; ++v) {
        const text_run& run = runs[visual[v]];
        hb_font_t* font = shaper->fonts[run.font];
        hb_buffer_clear_contents(shaper->buffer);
        hb_buffer_add_codepoints(shaper->buffer, reinterpret_cast<const hb_codepoint_t*>(string),
                                 static_cast<int>(length), run.start, static_cast<int>(run.length));
        hb_buffer_set_direction(shaper->buffer, run.direction == TEXT_RTL ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
        hb_buffer_guess_segment_properties(shaper->buffer);
        hb_shape(font, shaper->buffer, nullptr, 0);
        if (!hb_buffer_allocation_successful(shaper->buffer)) {
            return 0;
        }
        unsigned int count = 0;
        const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(shaper->buffer, &count);
        const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(shaper->buffer, &count);
        for (unsigned int i = 0; i < count; ++i) {
            const uint32_t code = static_cast<uint32_t>(string[infos[i].cluster]);
            if (is_control(code)) {
                continue;
            }
            shaped_glyph glyph;
            glyph.font = run.font;
            glyph.glyph = infos[i].codepoint;
            glyph.code = code;
            const hb_position_t own = hb_font_get_glyph_h_advance(font, infos[i].codepoint);
            glyph.kerning = positions[i].x_advance - own;
            glyph.x_offset = positions[i].x_offset;
            glyph.y_offset = positions[i].y_offset;
            /* A glyph that does not advance is a mark when it has no advance
             * of its own or the font classes it so. */
            glyph.mark = positions[i].x_advance == 0 &&
                                 (own == 0 || hb_ot_layout_get_glyph_class(hb_font_get_face(font), infos[i].codepoint) ==
                                                  HB_OT_LAYOUT_GLYPH_CLASS_MARK)
                             ? 1
                             : 0;
            glyph.rtl = run.direction == TEXT_RTL ? 1 : 0;
            glyph.advance = positions[i].x_advance;
            if (ordered_vector_push(out, &glyph) == 0) {
                return 0;
            }
        }
    }
    return 1;
}
