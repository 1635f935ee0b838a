/* caption.h: the line "Count is <n>" drawn through the renderer's text
 * services, shared by the counter and its view. Header-only (static
 * functions), so each example module stays one source file to build. A game
 * without the renderer (a dedicated server, a headless client) has no
 * caption: every call then does nothing. Plain C99. */
#ifndef COUNTER_CAPTION_H
#define COUNTER_CAPTION_H

#include <stdio.h> /* snprintf */

#include "quenby/quenby.h"

/* Where the caption goes, in window space (x and y from -1 to +1): above
 * the picture the renderer shows from its start. */
#define CAPTION_X 0.0f
#define CAPTION_Y 0.75f
#define CAPTION_SIZE 24u

/* The renderer's services and objects one caption uses; zero-filled means
 * no caption. */
typedef struct counter_caption {
    service* text_create;   /* "renderer_gl.text_create_utf8" */
    service* text_set;      /* "renderer_gl.text_set_string_utf8" */
    service* text_destroy;  /* "renderer_gl.text_destroy" */
    service* group_destroy; /* "renderer_gl.text_group_destroy" */
    uint32_t group;         /* renderer ids; 0 for none */
    uint32_t text;
} counter_caption;

/* Resolves the renderer's text services and makes the caption's text group:
 * 1 when the caption can be drawn, 0 when the game has no renderer (the
 * record stays zero-filled). Call from plugin_start, after the renderer's. */
static int caption_open(game* g, counter_caption* c)
{
    service* group_create = service_get(g, "renderer_gl.text_group_create");
    service* load_characters = service_get(g, "renderer_gl.text_group_load_character_set");
    c->text_create = service_get(g, "renderer_gl.text_create_utf8");
    c->text_set = service_get(g, "renderer_gl.text_set_string_utf8");
    c->text_destroy = service_get(g, "renderer_gl.text_destroy");
    c->group_destroy = service_get(g, "renderer_gl.text_group_destroy");
    if (group_create == NULL || load_characters == NULL || c->text_create == NULL || c->text_set == NULL ||
        c->text_destroy == NULL || c->group_destroy == NULL) {
        counter_caption none = {0};
        *c = none;
        return 0;
    }
    /* Found in the game's folder or the engine's installed assets. */
    char font[] = "ttf/DejaVuSans.ttf";
    uint32_t size = CAPTION_SIZE;
    void* group_argv[] = {font, &size};
    group_create->exec(group_create, &c->group, group_argv);
    void* load_argv[] = {&c->group, NULL}; /* null: the renderer's default characters */
    load_characters->exec(load_characters, NULL, load_argv);
    return c->group != 0;
}

/* Shows "Count is <count>": the text is made at the first call and its
 * string changed in place afterwards. */
static void caption_show(counter_caption* c, uint32_t count)
{
    if (c->group == 0) {
        return;
    }
    char line[32];
    snprintf(line, sizeof line, "Count is %u", (unsigned)count);
    if (c->text != 0) {
        void* argv[] = {&c->text, line};
        c->text_set->exec(c->text_set, NULL, argv);
        return;
    }
    char centred = 1;
    float x = CAPTION_X;
    float y = CAPTION_Y;
    /* A string argument's entry is the string itself; every other entry points to the value. */
    void* argv[] = {&c->group, &centred, &x, &y, line};
    c->text_create->exec(c->text_create, &c->text, argv);
}

/* Gives the caption's text and group back to the renderer, which stops
 * after the plugins listed behind it. */
static void caption_close(counter_caption* c)
{
    if (c->text != 0) {
        void* argv[] = {&c->group, &c->text};
        c->text_destroy->exec(c->text_destroy, NULL, argv);
    }
    if (c->group != 0) {
        void* argv[] = {&c->group};
        c->group_destroy->exec(c->group_destroy, NULL, argv);
    }
    counter_caption none = {0};
    *c = none;
}

#endif
