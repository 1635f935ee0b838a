/* Text scaled to a new view size; see text_rescale.h. */
#include "text_rescale.h"

#include <math.h>

#include "atlas_layout.h"
#include "text.h"
#include "text_group.h"
#include "text_layout.h"

namespace {

/* A glyph's size is whole pixels over the view: rounding to the pixel keeps
 * it exact however often the window is resized. */
float rescaled(float value, double old_size, double new_size)
{
    return static_cast<float>(round(static_cast<double>(value) * old_size) / new_size);
}

float rescaled_offset(float offset, double old_size, double new_size)
{
    return static_cast<float>(round(static_cast<double>(offset) * old_size * 2.0) / (new_size * 2.0));
}

}

void glyph_info_rescale(glyph_info* glyph, uint32_t old_width, uint32_t old_height, uint32_t new_width,
                        uint32_t new_height)
{
    glyph->width = rescaled(glyph->width, old_width, new_width);
    glyph->height = rescaled(glyph->height, old_height, new_height);
    glyph->top_shift = rescaled(glyph->top_shift, old_height, new_height);
}

void text_groups_rescale(uint32_t old_width, uint32_t old_height, uint32_t new_width, uint32_t new_height)
{
    if (old_width == 0 || old_height == 0 || new_width == 0 || new_height == 0 ||
        (old_width == new_width && old_height == new_height)) {
        return;
    }
    for (uint32_t i = 0; i < g_text_groups.count; ++i) {
        text_group* group = static_cast<text_group*>(g_text_groups.data[i].value);
        for (uint32_t j = 0; j < group->glyphs.count; ++j) {
            glyph_info* glyph = static_cast<glyph_info*>(group->glyphs.data[j].value);
            if (glyph != nullptr) {
                glyph_info_rescale(glyph, old_width, old_height, new_width, new_height);
            }
        }
        if (group->rescale_glyphs != nullptr) {
            group->rescale_glyphs(group, old_width, old_height, new_width, new_height);
        }
        /* A text's quads lie at pixel offsets from its place (x is its start
         * or its centre, y the top of the line), so they scale about it;
         * a centred line's offsets are whole or half pixels. */
        text** texts = static_cast<text**>(group->texts.data);
        for (uint32_t j = 0; j < group->texts.count; ++j) {
            text* t = texts[j];
            text_vertex* v = static_cast<text_vertex*>(t->vertices.data);
            for (uint32_t k = 0; k < t->vertices.count; ++k) {
                v[k].x = t->x + rescaled_offset(v[k].x - t->x, old_width, new_width);
                v[k].y = t->y + rescaled_offset(v[k].y - t->y, old_height, new_height);
            }
        }
        text_group_inform_updated_text_object(group);
    }
}
