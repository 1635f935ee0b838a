/* A recording stand-in for the renderer plugin: the fourteen services the
 * menu plugin draws with and the optional fallback font service, under their real names, and the seven window
 * events, with no window behind them. Every call is recorded, and the
 * objects it hands out are tracked so tests can see what would be drawn. */
#ifndef TESTS_STAND_IN_RENDERER_H
#define TESTS_STAND_IN_RENDERER_H

#include <stdint.h>

#include <map>
#include <string>
#include <vector>

#include "quenby/quenby.h"

namespace tarrow_test {

struct recorded_call {
    std::string name;             /* service name without "renderer_gl." */
    std::vector<uint32_t> words;  /* "uint32_t" and "char" arguments, in order */
    std::vector<float> numbers;   /* "float" arguments, in order */
    std::vector<std::string> texts; /* string arguments, wide ones as UTF-8; "<null>" for null */
    bool result_slot = false;
};

struct stand_in_text {
    uint32_t group = 0;
    std::string text;
    bool visible = true;
    bool centred = false;
    float x = 0.0f, y = 0.0f;
    uint32_t colour = 0;  /* 0: never set */
    float points = 0.0f;  /* 0: never set */
};

struct stand_in_sprite {
    std::string file;
    float x = 0.0f, y = 0.0f;
    float width = 0.0f, height = 0.0f;
    bool visible = true;
};

struct stand_in_shapes {
    std::vector<std::vector<float>> boxes; /* x1, y1, x2, y2 each */
    std::vector<uint32_t> colours;
    std::vector<std::vector<float>> fills; /* x, y, w, h (and radius) each */
    std::vector<uint32_t> fill_colours;
    bool visible = true;
};

struct stand_in_recording {
    std::vector<recorded_call> calls;
    std::map<uint32_t, stand_in_shapes> shapes; /* live shape collections */
    std::map<uint32_t, stand_in_text> texts;    /* live text objects */
    std::map<uint32_t, std::string> groups;     /* live text groups: font */
    std::map<uint32_t, stand_in_sprite> sprites; /* live sprites */
    /* Destroy, show or hide calls naming an id that is not live. */
    std::vector<std::string> unknown_ids;
    uint32_t next_shapes_id = 1;
    uint32_t next_text_id = 1;
    uint32_t next_group_id = 1;
    uint32_t next_sprite_id = 1;
    bool open = false; /* a shape collection is open */
    stand_in_shapes pending;

    void clear();
    /* The calls of one service, in order. */
    std::vector<recorded_call> calls_of(const std::string& name) const;
    /* Captions of the visible texts, ascending text id. */
    std::vector<std::string> visible_texts() const;
    /* Boxes of the visible shape collections, ascending id. */
    std::vector<std::vector<float>> visible_boxes() const;
};

/* The recording of this copy of the stand-in (one per loaded object). */
stand_in_recording& stand_in_recorder();

/* Registers the services (all but the one named skipped, which may be
 * null) and the seven "renderer_gl." events on the plugin record. */
void stand_in_register(plugin* p, const char* skipped);

/* Registers the fills ("renderer_gl.fill_box_2d",
 * "renderer_gl.fill_rounded_box_2d") on the plugin record, recorded into the
 * open collection like box_2d. */
void stand_in_register_fills(plugin* p);

/* Registers the label services ("renderer_gl.text_create_utf8",
 * "renderer_gl.text_set_colour", "renderer_gl.text_set_size") on the plugin
 * record. */
void stand_in_register_labels(plugin* p);

/* Registers the sprite services the menu's images use (create, set_position,
 * set_size, show, hide, destroy); sprite_create answers 0 for a file whose
 * name holds "broken", as the renderer does for a file it cannot decode. */
void stand_in_register_sprites(plugin* p);

/* Gives g what the menu plugin meets in a real game: a "renderer_gl" plugin
 * with the stand-in's services and events (its recording cleared) and an
 * "input" plugin with "input.mouse_clicked" (char mask, double x, double y)
 * and its argument-less events ("input.up" ... "input.cancel",
 * "input.mouse_press", "input.mouse_release", "input.mouse_move").
 * The event to click with, or null when a record was refused. */
event* stand_in_add_peers(game* g);

} // namespace tarrow_test

#endif
