/* The looks of a button's states (focused, hovered, pressed): a filled
 * background and an outline of some width, read from a menu file's "style"
 * mappings over the defaults, and drawn as one renderer shape collection per
 * state. */
#ifndef MENU_STYLE_H
#define MENU_STYLE_H

#include <stdint.h>

#include "glob.h"
#include "tarrow/ptree.h"

enum button_state : uint8_t { STATE_FOCUS, STATE_HOVER, STATE_PRESSED, STATE_COUNT };

/* One state's look: colour words (0xRRGGBBAA; alpha 0 draws nothing), an
 * outline of outline_width nested 1-pixel boxes inside the button's edge,
 * and the fill's corner radius in pixels (0: square). */
struct state_look {
    uint32_t fill;
    uint32_t outline;
    uint32_t outline_width;
    float radius;
};

struct button_style {
    state_look looks[STATE_COUNT];
};

/* The looks every button has unless its file says otherwise. */
extern const button_style k_default_style;

/* Parses a colour: "#RRGGBB" (opaque), "#RRGGBBAA", or a colour word as
 * a number ("0xRRGGBBAA" or decimal). False, out untouched, for anything
 * else. */
bool style_parse_colour(const char* text, uint32_t* out);

/* Where a style is read, for the warnings about it. */
struct style_place {
    const char* file;
    const char* screen;
    const char* button; /* caption or name; null for the screen's own style */
};

/* Overrides style with the keys of the "style" node (null: nothing):
 * "focus", "hover" and "pressed" mappings with "fill", "outline" (colours),
 * "outline_width" (0 to 16) and "radius" (pixels, 0 to 64). A bad value is
 * warned with the place and leaves that key as it was. */
void style_read(glob* record, ptree* node, button_style* style, const style_place& place);

/* Draws one look over the box centred at (x, y), w by h, into a new shape
 * collection; its id (shown, as the renderer makes them), or 0 when the
 * renderer lacks the fills or the look draws nothing. */
uint32_t style_draw(glob* record, const state_look& look, float x, float y, float w, float h);

#endif
