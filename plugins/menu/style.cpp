/* State looks: parsing the "style" keys of a menu file and drawing a look
 * with the renderer's fills and outlines. */
#include "style.h"

#include <errno.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <initializer_list> /* the two colour keys */

#include "tarrow/yaml.h"

/* On the demo's dark blue under white captions: amber for the keyboard's
 * focus, a white wash for the pointer, a stronger amber while pressed. */
const button_style k_default_style = {{
    {0xFFD04038u, 0xFFD040FFu, 2, 0.0f},
    {0xFFFFFF30u, 0xFFFFFFFFu, 2, 0.0f},
    {0xFFD04078u, 0xFFE070FFu, 3, 0.0f},
}};

namespace {

// Indexed by button_state, so the order must match the enum: style_read looks up name s and writes
// its keys into looks[s].
const char* const k_state_keys[STATE_COUNT] = {"focus", "hover", "pressed"};
// Also the most box calls one look can cost in style_draw. The warning texts in read_look spell
// out both limits, so a change here needs the same change there.
const uint32_t k_max_outline = 16;
const float k_max_radius = 64.0f;

// The digit's value, or -1 for anything else, which lets style_parse_colour refuse the whole text
// at the first bad character.
int hex_digit(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// A null place.button switches the sentence from "button ... of screen ..." to the screen alone.
void warn(glob* record, const style_place& place, const char* state, const char* key, const char* value,
          const char* why)
{
    const char* button = place.button != nullptr ? place.button : "";
    LLOG(LLOG_WARNING, record->game, MENU_NAME, "Style \"", state, ".", key, "\" = \"", value, "\" of ",
         place.button != nullptr ? "button \"" : "screen \"", place.button != nullptr ? button : place.screen,
         place.button != nullptr ? "\" of screen \"" : "", place.button != nullptr ? place.screen : "", "\" in \"",
         place.file, "\" ", why, "; the value before it is kept.");
}

/* A whole decimal or 0x number within [0, max]. */
bool parse_whole(const char* text, unsigned long long max, unsigned long long* out)
{
    // strtoull itself skips leading blanks and takes a sign, turning "-1" into a huge positive
    // value, so these are refused before it runs.
    if (text == nullptr || *text == '\0' || *text == '-' || *text == '+' || *text == ' ') {
        return false;
    }
    char* end = nullptr;
    // strtoull sets errno on overflow but never clears it; an old error would otherwise refuse a
    // good number.
    errno = 0;
    // Base 0 lets the prefix choose: "0x10" gives 16, "10" gives 10.
    const unsigned long long value = strtoull(text, &end, 0);
    if (errno != 0 || end == text || *end != '\0' || value > max) {
        return false;
    }
    *out = value;
    return true;
}

// Handles each key on its own: a missing one is passed over, a bad one is warned about, and the
// rest are still read.
void read_look(glob* record, ptree* node, const char* state, state_look* look, const style_place& place)
{
    for (const char* key : {"fill", "outline"}) {
        const char* value = yaml_get_value(node, key);
        if (value == nullptr) {
            continue;
        }
        uint32_t colour = 0;
        if (!style_parse_colour(value, &colour)) {
            warn(record, place, state, key, value, "is not a colour (#RRGGBB, #RRGGBBAA or 0xRRGGBBAA)");
            continue;
        }
        (strcmp(key, "fill") == 0 ? look->fill : look->outline) = colour;
    }
    if (const char* value = yaml_get_value(node, "outline_width"); value != nullptr) {
        unsigned long long width = 0;
        if (parse_whole(value, k_max_outline, &width)) {
            look->outline_width = static_cast<uint32_t>(width);
        } else {
            warn(record, place, state, "outline_width", value, "is not a whole number of pixels from 0 to 16");
        }
    }
    if (const char* value = yaml_get_value(node, "radius"); value != nullptr) {
        char* end = nullptr;
        const float radius = strtof(value, &end);
        // The end checks refuse an empty text and trailing characters such as "4px"; isfinite
        // refuses the "inf" and "nan" that strtof accepts.
        if (end != value && *end == '\0' && isfinite(radius) && radius >= 0.0f && radius <= k_max_radius) {
            look->radius = radius;
        } else {
            warn(record, place, state, "radius", value, "is not a number of pixels from 0 to 64");
        }
    }
}

/* The window's size in pixels, for outlines a whole pixel apart; 800 by
 * 600 when the renderer does not tell. */
void window_pixels(glob* record, float* width, float* height)
{
    // Zero stands for "not told". Replacing it also keeps style_draw from dividing by zero.
    uint32_t w = 0;
    uint32_t h = 0;
    renderer_call(record->optional.window_width, &w, nullptr);
    renderer_call(record->optional.window_height, &h, nullptr);
    *width = static_cast<float>(w != 0 ? w : 800);
    *height = static_cast<float>(h != 0 ? h : 600);
}

}

bool style_parse_colour(const char* text, uint32_t* out)
{
    if (text == nullptr) {
        return false;
    }
    if (text[0] == '#') {
        const size_t length = strlen(text + 1);
        if (length != 6 && length != 8) {
            return false;
        }
        uint32_t value = 0;
        for (size_t i = 1; i <= length; ++i) {
            const int digit = hex_digit(text[i]);
            if (digit < 0) {
                return false;
            }
            // Each digit moves the earlier ones up four bits, so eight fill the word exactly.
            // "#FFD040" gives 0xFFD040, which then becomes 0xFFD040FF with the opaque alpha added.
            value = value << 4 | static_cast<uint32_t>(digit);
        }
        *out = length == 6 ? value << 8 | 0xFFu : value;
        return true;
    }
    // A plain number gets no alpha added: "0xFFD040" is the word 0x00FFD040, with red 0 and alpha
    // 0x40.
    unsigned long long value = 0;
    if (!parse_whole(text, 0xFFFFFFFFull, &value)) {
        return false;
    }
    *out = static_cast<uint32_t>(value);
    return true;
}

// Writes only the keys that are present and valid, so style must already hold usable looks before
// the call.
void style_read(glob* record, ptree* node, button_style* style, const style_place& place)
{
    if (node == nullptr) {
        return;
    }
    for (uint32_t s = 0; s < STATE_COUNT; ++s) {
        ptree* look = yaml_get_node(node, k_state_keys[s]);
        if (look != nullptr) {
            read_look(record, look, k_state_keys[s], &style->looks[s], place);
        }
    }
}

uint32_t style_draw(glob* record, const state_look& look, float x, float y, float w, float h)
{
    const optional_services& fills = record->optional;
    // Without the plain fill nothing is drawn, not even a look that has only an outline.
    if (fills.fill_box_2d == nullptr) {
        return 0;
    }
    // The low byte of a colour word is its alpha.
    const bool fill = (look.fill & 0xFFu) != 0;
    const bool outline = (look.outline & 0xFFu) != 0 && look.outline_width > 0;
    // Leaving before the begin call avoids making an empty collection.
    if (!fill && !outline) {
        return 0;
    }
    // From here every path must reach the end call below, so don't return in between.
    renderer_call(record->renderer.shapes_2d_begin, nullptr, nullptr);
    if (fill) {
        // The argument vector holds pointers to non-const values, so the parameters and the const
        // look are copied into locals.
        float fx = x, fy = y, fw = w, fh = h;
        uint32_t colour = look.fill;
        float radius = look.radius;
        // A renderer without rounded fills gets square corners instead.
        if (radius > 0.0f && fills.fill_rounded_box_2d != nullptr) {
            void* argv[] = {&fx, &fy, &fw, &fh, &radius, &colour};
            renderer_call(fills.fill_rounded_box_2d, nullptr, argv);
        } else {
            void* argv[] = {&fx, &fy, &fw, &fh, &colour};
            renderer_call(fills.fill_box_2d, nullptr, argv);
        }
    }
    if (outline) {
        float window_w = 0.0f, window_h = 0.0f;
        window_pixels(record, &window_w, &window_h);
        // The window spans 2 units each way, so at 800 by 600 a pixel is 0.0025 wide and about
        // 0.0033 high.
        const float step_x = 2.0f / window_w;
        const float step_y = 2.0f / window_h;
        for (uint32_t k = 0; k < look.outline_width; ++k) {
            // Box k lies k pixels inside the edge on all four sides. With x = 0, w = 0.5 and an
            // 800 pixel window, k = 2 runs from -0.245 to 0.245.
            float x1 = x - w * 0.5f + step_x * static_cast<float>(k);
            float y1 = y - h * 0.5f + step_y * static_cast<float>(k);
            float x2 = x + w * 0.5f - step_x * static_cast<float>(k);
            float y2 = y + h * 0.5f - step_y * static_cast<float>(k);
            // Stops once the insets meet: a button 3 pixels wide gets boxes 3 and 1 wide, and the
            // next would be inside out.
            if (x2 <= x1 || y2 <= y1) {
                break;
            }
            uint32_t colour = look.outline;
            void* argv[] = {&x1, &y1, &x2, &y2, &colour};
            renderer_call(record->renderer.box_2d, nullptr, argv);
        }
    }
    // Stays 0, the "nothing drawn" answer, if the end call stores no id.
    uint32_t id = 0;
    renderer_call(record->renderer.shapes_2d_end, &id, nullptr);
    return id;
}
