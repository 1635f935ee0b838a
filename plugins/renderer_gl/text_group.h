/* Text groups without GL: the registry of groups by id, group membership of
 * text objects, and gathering the visible texts' quads for drawing. */
#ifndef RENDERER_GL_TEXT_GROUP_H
#define RENDERER_GL_TEXT_GROUP_H

#include <stdint.h>

#include "quenby/quenby.h"
#include "tarrow/map.h"
#include "tarrow/ordered_vector.h"
#include "tarrow/unordered_vector.h"

struct FT_FaceRec_;
struct text;

struct text_group {
    FT_FaceRec_* face;
    void* face_file; /* the font file the face reads from (free_file after the face) */
    uint32_t vao, vbo, ibo;
    uint32_t atlas_texture;
    map glyphs;               /* character code -> glyph_info (owned) or null */
    unordered_vector texts;   /* of text* */
    ordered_vector vertices;  /* of text_vertex: the gathered visible quads */
    ordered_vector indices;   /* of uint16_t */
    uint8_t dirty;            /* 1: gather and upload before the next draw */
    uint8_t full_reported;    /* the gathered quads were cut once since the last fit */
    uint8_t short_reported;   /* a gather ran out of memory since the last whole one */
    game* log_game;           /* the game its log lines name */
};

/* Groups by id, ascending id being the drawing order. */
extern map g_text_groups;

/* An empty registry; the id counter keeps running. */
void text_group_list_init(void);
void text_group_list_release(void);
/* A zero-filled group with its containers set up, or null (reported). */
text_group* text_group_alloc(game* log_game);
/* Files the group under the next group id and returns it; 0 without memory
 * (the group stays the caller's and the id is not used up). */
uint32_t text_group_register(text_group* group);
/* Takes the group out of the registry; null for an unknown id. */
text_group* text_group_unregister(uint32_t id);
/* The group under that id, or null. */
text_group* text_group_get(uint32_t id);

void text_group_add_text_object(text_group* group, text* t);
void text_group_remove_text_object(text_group* group, text* t);
void text_group_inform_updated_text_object(text_group* group);

/* Frees every glyph_info and the glyph table. */
void text_group_release_glyphs(text_group* group);
/* Detaches and destroys every text of the group, dropping their text ids,
 * then releases the membership list. */
void text_group_destroy_texts(text_group* group);
/* Rebuilds vertices and indices from the visible texts in membership order
 * and clears dirty. A text that would pass TEXT_MAX_VERTICES is left out
 * (logged). Without memory a text is left out of this draw and dirty stays
 * set, so the next one gathers again (reported once until a gather works). */
void text_group_gather(text_group* group);

#endif
