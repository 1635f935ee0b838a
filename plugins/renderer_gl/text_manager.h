/* Text groups with GL and FreeType: a font face at one size, its glyph
 * atlas texture and the buffers that all its texts are drawn from. */
#ifndef RENDERER_GL_TEXT_MANAGER_H
#define RENDERER_GL_TEXT_MANAGER_H

#include <stdint.h>
#include <wchar.h>

#include "text_group.h"

struct glob;

/* The default character set: 86 characters, the space included. */
extern const wchar_t k_default_character_set[];

/* Loads "fx/text_2d" and starts FreeType; 0 (logged) when FreeType cannot
 * start, with what it had set up released again. */
int text_manager_init(glob* record);
/* Destroys every group (and its texts), the program and FreeType. */
void text_manager_deinit(void);
/* A group for the font file of the asset folders at size points (300 dpi),
 * shaping its texts with HarfBuzz; its id, or 0 (logged; also for a refused
 * name). */
uint32_t text_group_create(glob* record, const char* path, uint32_t size);
/* Destroys the group and every text in it; unknown ids: nothing. */
void text_group_destroy(uint32_t id);
/* Adds the characters (null: the default set) to the group's set and
 * rebuilds its atlas for all of them, then lays the group's texts out
 * again at the next draw; unknown ids: nothing. Without memory (reported)
 * the atlas and the glyphs stay as they were, and characters already added
 * to the set wait for the next load. Characters outside the set are
 * rendered on first use all the same. */
void text_group_load_character_set(glob* record, uint32_t id, const wchar_t* characters);
/* Names a font (of the asset folders) whose glyphs the group draws the
 * code points its own font lacks with; a later call replaces it. 1, or 0
 * (logged) for an unknown group or a font that cannot be used, which keeps
 * the fallback there was. */
int text_group_set_fallback(glob* record, uint32_t id, const char* path);
/* Draws every group's visible texts, rebuilding the buffers of changed ones. */
void text_draw(void);

#endif
