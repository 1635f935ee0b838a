/* Keeps text at its pixel size when the pixels that window space spans
 * change (a resized window): glyph sizes are pixels over the view's size,
 * so every glyph record and every text's quads are scaled to the new size,
 * about the point each text is placed at. Nothing is allocated and nothing
 * is logged; each group is rebuilt before its next draw. */
#ifndef RENDERER_GL_TEXT_RESCALE_H
#define RENDERER_GL_TEXT_RESCALE_H

#include <stdint.h>

struct glyph_info;

/* Scales every text group's glyphs and texts from a view of old_width x
 * old_height pixels to new_width x new_height; a size of 0 does nothing. */
void text_groups_rescale(uint32_t old_width, uint32_t old_height, uint32_t new_width, uint32_t new_height);
/* Scales one glyph's size and drop (whole pixels over the view) from a view
 * of old_width x old_height pixels to new_width x new_height; its texture
 * place is untouched. */
void glyph_info_rescale(glyph_info* glyph, uint32_t old_width, uint32_t old_height, uint32_t new_width,
                        uint32_t new_height);

#endif
