/* Labels and images: the elements of a screen that are only shown. A label
 * is a text without a binding (its own size, alignment and colour); an image
 * is a renderer sprite from an image file, placed and sized in window space.
 * Both are shown and hidden with their screen and are never hit-tested or
 * focused (nav.cpp passes over every element that is no button). */
#ifndef MENU_DECOR_H
#define MENU_DECOR_H

#include <stdint.h>

#include "element.h"
#include "glob.h"

enum label_align : uint8_t { ALIGN_LEFT, ALIGN_CENTRE };

/* What a label draws. */
struct label_spec {
    const char* text;  /* UTF-8, not null */
    float x, y;        /* the anchor, window space: the left end or the centre of the line */
    float points;      /* the size; 0 keeps the menu font's own */
    label_align align;
    uint32_t colour;   /* 0xRRGGBBAA */
    bool coloured;     /* colour was given */
};

/* What an image draws. */
struct image_spec {
    const char* file;  /* asset name of the image, already checked */
    float x, y;        /* centre, window space */
    float width, height; /* full extent, window space */
};

/* The size limits a label accepts, in points. */
constexpr float k_label_min_points = 1.0f;
constexpr float k_label_max_points = 256.0f;

/* Parses an alignment word: "left", "centre" or "center". False, out
 * untouched, for anything else. */
bool decor_parse_align(const char* text, label_align* out);

/* A new visible label element drawn with the menu's text group: through
 * "renderer_gl.text_create_utf8" with its colour and size when the renderer
 * has those, else through the plain text_create (no colour, no size). Null,
 * reported, when memory runs out. The caller files it in a screen. */
element* label_create(glob* record, const label_spec& spec);

/* Whether the renderer offers what an image needs (creating, placing,
 * sizing, showing, hiding and destroying sprites). */
bool decor_images_supported(const glob* record);

/* A new visible image element: the sprite made from the file, placed and
 * sized. Null when the renderer made no sprite (it logs why) or memory runs
 * out (reported). */
element* image_create(glob* record, const image_spec& spec);

/* Whether the element is a label or an image. */
bool decor_is_label(const element* e);
bool decor_is_image(const element* e);

#endif
