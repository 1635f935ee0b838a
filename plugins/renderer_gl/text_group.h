/* Text groups without GL: the registry of groups by id, group membership of
 * text objects, and gathering the visible texts' quads for drawing. */
#ifndef RENDERER_GL_TEXT_GROUP_H
#define RENDERER_GL_TEXT_GROUP_H

#include <stddef.h>
#include <stdint.h>

#include "quenby/quenby.h"
#include "tarrow/map.h"
#include "tarrow/ordered_vector.h"
#include "tarrow/unordered_vector.h"

struct FT_FaceRec_;
struct text;
struct group_fonts;
struct text_vertex;

/* One draw of a gathered group: the indices from first, count of them, all
 * of glyphs in atlas page page. */
struct text_draw_range {
    uint32_t page;
    uint32_t first;
    uint32_t count;
};

/* A text's quads of one atlas page, as a gather took them. */
struct text_piece {
    const text* t;
    uint32_t page;
};

struct text_group {
    FT_FaceRec_* face;
    void* face_file; /* the font file the face reads from (free_file after the face) */
    uint32_t vao, vbo, ibo;
    uint32_t atlas_texture;
    map glyphs;               /* character code -> glyph_info (owned) or null */
    unordered_vector texts;   /* of text* */
    uint32_t vertex_count;    /* vertices the last gather took (see text_group_write) */
    ordered_vector pieces;    /* of text_piece: where they come from, in drawing order */
    ordered_vector indices;   /* of uint16_t */
    uint8_t dirty;            /* 1: gather and upload before the next draw */
    uint8_t full_reported;    /* the gathered quads were cut once since the last fit */
    uint8_t short_reported;   /* a gather ran out of memory since the last whole one */
    game* log_game;           /* the game its log lines name */
    uint32_t cbo;             /* GL buffer of the gathered vertices' colours */
    ordered_vector colours;   /* of uint32_t, per gathered vertex: bytes red, green, blue, alpha */
    ordered_vector ranges;    /* of text_draw_range, ascending page */
    uint32_t page_count;      /* atlas pages the quads may name (page 0 the character set's) */
    /* Lays a text out afresh into its cleared vectors; null: from the glyph
     * table, unshaped. 0 when memory ran out. */
    int (*lay_out)(text_group* group, text* t);
    /* Scales the glyphs the group keeps besides its glyph table (the glyphs
     * a shaped layout takes) as text_groups_rescale scales the table; null:
     * there are none. */
    void (*rescale_glyphs)(text_group* group, uint32_t old_width, uint32_t old_height, uint32_t new_width,
                           uint32_t new_height);
    group_fonts* fonts;       /* the fonts, shaper and glyph pages of a group with GL (text_manager) */
    uint32_t size;            /* points the group's font is set at; 0 for a group made without one */
    uint8_t colours_changed;  /* a gather changed colours: upload them (cleared by the upload) */
    uint32_t indexed_quads;   /* quads whose indices the storage of indices holds */
};

/* Whether the text's quad q lies in atlas page page: every quad of a text
 * laid out without a page for each of its quads lies in page 0. */
bool text_quad_in_page(const text* t, uint32_t q, uint32_t page);
/* A colour word 0xRRGGBBAA as the four bytes red, green, blue, alpha in
 * memory order, as a gathered vertex's colour is sent. */
uint32_t text_colour_bytes(uint32_t colour);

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

/* Frees the gathered pieces, indices, colours and draw ranges. */
void text_group_release_buffers(text_group* group);
/* Frees every glyph_info and the glyph table. */
void text_group_release_glyphs(text_group* group);
/* Detaches and destroys every text of the group, dropping their text ids,
 * then releases the membership list. */
void text_group_destroy_texts(text_group* group);
/* Lays out the texts that changed, then rebuilds the pieces, indices,
 * colours and the draw ranges from the visible texts: page by page, in
 * membership order within a page, and clears dirty. The vertices stay with
 * the texts; text_group_write copies them out. A text that would pass
 * TEXT_MAX_VERTICES is left out (logged). Without memory a text is left out
 * of this draw and dirty stays set, so the next one gathers again (reported
 * once until a gather works). Allocates nothing once the vectors have grown
 * to what the texts need. */
void text_group_gather(text_group* group);

/* How a GPU copy of the gathered colours is brought up to them. */
enum text_colours_upload : uint8_t {
    TEXT_COLOURS_KEEP = 0,     /* it holds them already */
    TEXT_COLOURS_IN_PLACE = 1, /* write them over the start of its storage */
    TEXT_COLOURS_ANEW = 2,     /* make its storage anew, of their size */
};

/* What the upload after a gather must do to a copy whose storage holds
 * *storage bytes, and sets *storage to what it holds after; clears
 * colours_changed. A group left dirty (its gather cut short by memory, or
 * its vertices not sent) may hold colours past its count that the copy never
 * got, which a later gather would take for sent, so its colours go anew. */
text_colours_upload text_group_colours_upload(text_group* group, size_t* storage);

/* Writes the vertex_count vertices the last gather took, in its order, to
 * out, which has room for them. The gather's pieces point into the texts:
 * call it before any text of the group changes or goes. */
void text_group_write(const text_group* group, text_vertex* out);

#endif
