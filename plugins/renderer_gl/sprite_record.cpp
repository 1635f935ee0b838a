/* Sprite records and their ids. */
#include "sprite_record.h"

#include <stdlib.h>

#include "quenby/quenby.h"
#include "tarrow/memory.h" /* memory_calloc */

map g_sprites = {sizeof(map_entry), 0, 0, nullptr};

namespace {
uint32_t guid = 1;
}

void sprite_list_init(void) { map_init_map(&g_sprites); }

void sprite_list_release(void) { map_clear_free(&g_sprites); }

sprite* sprite_record_create(uint16_t w, uint16_t h, uint32_t* id_out)
{
    if (w == 0 || h == 0) {
        return nullptr;
    }
    sprite* s = static_cast<sprite*>(memory_calloc(1, sizeof(sprite)));
    if (s == nullptr) {
        llog_critical_use_no_memory("malloc() failed in [renderer_gl] sprite_create_from_memory() - not enough memory");
        return nullptr;
    }
    if (map_insert(&g_sprites, guid, s) == 0) {
        llog_critical_use_no_memory("malloc() failed in [renderer_gl] sprite_create_from_memory() - not enough memory");
        free(s);
        return nullptr;
    }
    *id_out = guid++;
    s->aspect = static_cast<float>(w) / static_cast<float>(h);
    if (w > h) {
        s->width = 1.0f;
        s->height = 1.0f / s->aspect;
    } else {
        s->width = s->aspect;
        s->height = 1.0f;
    }
    return s;
}

void sprite_record_remove(sprite* s)
{
    map_erase_element(&g_sprites, s);
    free(s);
}

void sprite_set_position(sprite* s, float x, float y)
{
    s->x = x;
    s->y = y;
}

void sprite_set_size(sprite* s, float w, float h)
{
    s->width = w;
    s->height = h;
    s->aspect = w / h;
}

void sprite_scale(sprite* s, float factor)
{
    s->height = s->height * factor;
    s->width = s->height * s->aspect;
}

void sprite_set_loop_a_b(sprite* s, uint16_t a, uint16_t b)
{
    (void)s;
    (void)a;
    (void)b;
}

void sprite_play(sprite* s) { (void)s; }

void sprite_loop(sprite* s) { (void)s; }

void sprite_stop(sprite* s) { (void)s; }

void sprite_set_fps(sprite* s, uint16_t fps)
{
    (void)s;
    (void)fps;
}

void sprite_show_hide(sprite* s, uint8_t show)
{
    (void)s;
    (void)show;
}
