/* Shaping a line of text with HarfBuzz, without GL: the string is cut into
 * runs of one direction and one font (the group's font, or its fallback for
 * code points only the fallback has), each run is shaped (kerning,
 * ligatures, marks, Arabic joining) and the runs are put in visual order:
 * right-to-left runs read right to left, and a line that starts with a
 * right-to-left letter lays its runs out from the right. */
#ifndef RENDERER_GL_TEXT_SHAPE_H
#define RENDERER_GL_TEXT_SHAPE_H

#include <stdint.h>
#include <wchar.h>

#include "tarrow/ordered_vector.h"

struct FT_FaceRec_;
struct hb_buffer_t;
struct hb_font_t;

/* The fonts of a shaper. */
#define TEXT_FONT_PRIMARY 0u
#define TEXT_FONT_FALLBACK 1u

/* One glyph of a shaped line, in visual order (left to right). */
struct shaped_glyph {
    uint32_t font;     /* TEXT_FONT_PRIMARY or TEXT_FONT_FALLBACK */
    uint32_t glyph;    /* glyph index in that font; 0 is its missing-glyph box */
    uint32_t code;     /* the first code point of the glyph's cluster */
    int32_t kerning;   /* 26.6 pixels the shaped advance differs from the glyph's own */
    int32_t x_offset;  /* 26.6 pixels right of the pen */
    int32_t y_offset;  /* 26.6 pixels up */
    uint8_t mark;      /* no advance of its own: it sits on the glyph before it */
    uint8_t rtl;       /* from a right-to-left run */
    int32_t advance;   /* 26.6 pixels the shaped glyph advances the pen */
};

/* Direction of a code point for ordering runs. */
enum text_direction : uint8_t { TEXT_NEUTRAL = 0, TEXT_LTR = 1, TEXT_RTL = 2 };

/* A span of the string in one direction and font. */
struct text_run {
    uint32_t start, length;
    uint32_t font;
    text_direction direction;
};

struct text_shaper {
    hb_buffer_t* buffer;    /* reused for every run */
    hb_font_t* fonts[2];    /* primary and fallback (null: none) */
    FT_FaceRec_* faces[2];  /* the faces they read, the caller's */
    ordered_vector runs;    /* of text_run: scratch of the last shape */
    ordered_vector visual;  /* of uint32_t: run numbers in visual order */
    ordered_vector directions; /* of uint8_t: scratch, each code point's direction */
    uint64_t ascii[2];      /* bit c: the primary font has ASCII code point c */
};

/* A shaper over the face (which the caller keeps alive longer); 0 when
 * HarfBuzz ran out of memory (the shaper is then released). */
int text_shaper_init(text_shaper* shaper, FT_FaceRec_* primary);
/* Uses face (null: none) for the code points the primary font lacks; 0 when
 * out of memory (the shaper keeps no fallback). */
int text_shaper_set_fallback(text_shaper* shaper, FT_FaceRec_* fallback);
/* Releases what the shaper holds; the faces stay the caller's. */
void text_shaper_release(text_shaper* shaper);

/* The direction by the code point's script (digits count left to right,
 * spaces, punctuation and marks are neutral). */
text_direction text_direction_of(uint32_t code);
/* Cuts the string into runs (into shaper->runs) and orders them (into
 * shaper->visual): runs of at most 1024 code points, cut before a space
 * once they hold 512; 0 without memory. */
int text_runs(text_shaper* shaper, const wchar_t* string, uint32_t length);
/* Shapes the string into out (of shaped_glyph, cleared first), left to
 * right on the screen. Control characters are left out. 0 without memory.
 * Allocates nothing once the vectors have grown to the string's need. */
int text_shape(text_shaper* shaper, const wchar_t* string, ordered_vector* out);

#endif
