/* Sprite records, their ids, their settings and the frame's draw lists. */
#include "sprite_record.h"

#include <math.h>
#include <stdlib.h>

#include <algorithm>

#include "quenby/quenby.h"
#include "tarrow/memory.h" /* memory_calloc, memory_malloc */

// Keeps the sprite records in a map by ascending id and turns them into the lists a frame is drawn
// from. A new record goes through file_sprite, which makes room in the lists before it enters the
// map, so drawing needs no memory of its own. Setters write only to the record; a new z, or a
// sprite made or removed, also marks the order stale, and the next sprite_draw_order sorts again.
// sprite_batch_build walks that order and writes instances and texture runs. Images are shared by
// a count of users, and the last one removed frees the image. All of this is unlocked file-level
// state, so calls must not overlap.
map g_sprites = {sizeof(map_entry), 0, 0, nullptr};

namespace {

// The next id to hand out. It moves on only after a record is filed, so a failed creation leaves
// no gap in the ids.
uint32_t guid = 1;

/* The draw lists, each room for g_capacity sprites: grown when a sprite is
 * made, so that building a frame allocates nothing. */
sprite** g_order = nullptr;
sprite_instance* g_instances = nullptr;
// An instance opens at most one run, so the same capacity is enough even when no two neighbours
// share a texture.
sprite_run* g_runs = nullptr;
uint32_t g_capacity = 0;
/* g_order no longer holds the sprites by z and id. */
bool g_order_stale = true;

constexpr float k_coordinate_limit = 1e6f;

// Infinities become the limit, but NaN fails both comparisons and comes back unchanged, so callers
// have to test for it themselves.
float clamped(float v) { return v > k_coordinate_limit ? k_coordinate_limit : v < -k_coordinate_limit ? -k_coordinate_limit : v; }

void report_no_memory() { llog_critical_use_no_memory("malloc() failed in [renderer_gl] sprite_create_from_memory() - not enough memory"); }

/* Puts new draw lists of room for capacity sprites (or none) in place of
 * the old ones, which are freed: the lists are rebuilt every frame, so
 * nothing is carried over. */
void replace_lists(sprite** order, sprite_instance* instances, sprite_run* runs, uint32_t capacity)
{
    free(g_order);
    free(g_instances);
    free(g_runs);
    g_order = order;
    g_instances = instances;
    g_runs = runs;
    g_capacity = capacity;
    // A new order list holds uninitialised pointers and must be filled by sort_order before it is
    // read.
    g_order_stale = true;
}

/* Room in the draw lists for one sprite more; false (nothing changed) when
 * memory ran out. */
bool make_room()
{
    if (g_sprites.count < g_capacity) {
        return true;
    }
    // Capacity goes 0, 16, 32, 64 and so on: the 17th sprite is the one that moves it from 16 to
    // 32.
    const uint32_t capacity = g_capacity < 16 ? 16 : g_capacity * 2;
    sprite** order = static_cast<sprite**>(memory_malloc(capacity * sizeof(sprite*)));
    sprite_instance* instances = static_cast<sprite_instance*>(memory_malloc(capacity * sizeof(sprite_instance)));
    sprite_run* runs = static_cast<sprite_run*>(memory_malloc(capacity * sizeof(sprite_run)));
    // All three lists are replaced or none, so on failure the old ones stay valid for the sprites
    // already there.
    if (order == nullptr || instances == nullptr || runs == nullptr) {
        free(order);
        free(instances);
        free(runs);
        return false;
    }
    replace_lists(order, instances, runs, capacity);
    return true;
}

/* Files a new record under the next id; false (s untouched) without memory. */
bool file_sprite(sprite* s, uint32_t* id_out)
{
    // Room comes first, because g_order must hold every sprite in the map. If the insert then
    // fails, the lists are merely larger than needed.
    if (!make_room() || map_insert(&g_sprites, guid, s) == 0) {
        return false;
    }
    // For a clone this replaces the id copied from its source.
    s->id = guid;
    *id_out = guid++;
    g_order_stale = true;
    return true;
}

// Ids are unique, so no two sprites compare equal and the result does not depend on std::sort
// keeping ties in place.
void sort_order()
{
    for (uint32_t i = 0; i < g_sprites.count; ++i) {
        g_order[i] = static_cast<sprite*>(g_sprites.data[i].value);
    }
    std::sort(g_order, g_order + g_sprites.count,
              [](const sprite* a, const sprite* b) { return a->z != b->z ? a->z < b->z : a->id < b->id; });
    g_order_stale = false;
}

uint8_t byte_of(uint32_t word, int shift) { return static_cast<uint8_t>((word >> shift) & 0xFFu); }

}

void sprite_list_init(void) { map_init_map(&g_sprites); }

sprite* sprite_find(uint32_t id)
{
    /* Ids are handed out in ascending order and kept sorted: while none
     * between the first and id has gone, id's place is its distance from
     * the first. */
    if (g_sprites.count > 0 && id >= g_sprites.data[0].hash) {
        // With ids 5, 6, 7, id 7 gives place 2 and is found at once. With 6 gone, place 2 is past
        // the end and the search takes over. The test above keeps the subtraction from wrapping
        // below zero.
        const uint32_t at = id - g_sprites.data[0].hash;
        if (at < g_sprites.count && g_sprites.data[at].hash == id) {
            return static_cast<sprite*>(g_sprites.data[at].value);
        }
    }
    return static_cast<sprite*>(map_find(&g_sprites, id));
}

void sprite_list_release(void)
{
    map_clear_free(&g_sprites);
    replace_lists(nullptr, nullptr, nullptr, 0);
}

namespace {

/* The settings of a new sprite drawing image cut into sheet: sized by its
 * frame, white, opaque, visible, at z 0, stopped on frame 0. */
void set_up_new(sprite* s, sprite_image* image, const sprite_sheet& sheet)
{
    // The record must arrive zero-filled: position, z, rotation and sin_r are not written here.
    s->image = image;
    s->texture = image->texture;
    s->sheet = sheet;
    /* The frame's proportion: the whole image when the sheet is 1 by 1. */
    const float frame_w = static_cast<float>(image->width) / sheet.columns;
    const float frame_h = static_cast<float>(image->height) / sheet.rows;
    s->aspect = frame_w / frame_h;
    // A 128 by 64 frame has aspect 2 and becomes 1.0 by 0.5; a 64 by 128 one has aspect 0.5 and
    // becomes 0.5 by 1.0. A square takes the second branch and is 1 by 1.
    if (frame_w > frame_h) {
        s->width = 1.0f;
        s->height = 1.0f / s->aspect;
    } else {
        s->width = s->aspect;
        s->height = 1.0f;
    }
    s->cos_r = 1.0f;
    s->tint = 0xFFFFFFFFu;
    s->alpha = 1.0f;
    s->visible = 1;
    sprite_animation_init(&s->animation, sheet);
}

}

sprite* sprite_record_create(uint16_t w, uint16_t h, const sprite_sheet& sheet, uint32_t* id_out)
{
    if (w == 0 || h == 0) {
        return nullptr;
    }
    sprite* s = static_cast<sprite*>(memory_calloc(1, sizeof(sprite)));
    sprite_image* image = s != nullptr ? static_cast<sprite_image*>(memory_calloc(1, sizeof(sprite_image))) : nullptr;
    // image is also null when s is, so one test covers both allocations. Filing comes last, so a
    // failure never leaves a freed record in the map.
    if (image == nullptr || !file_sprite(s, id_out)) {
        report_no_memory();
        free(image);
        free(s);
        return nullptr;
    }
    image->width = w;
    image->height = h;
    image->users = 1;
    set_up_new(s, image, sheet);
    return s;
}

sprite* sprite_record_share(sprite_image* image, const sprite_sheet& sheet, uint32_t* id_out)
{
    sprite* s = static_cast<sprite*>(memory_calloc(1, sizeof(sprite)));
    if (s == nullptr || !file_sprite(s, id_out)) {
        report_no_memory();
        free(s);
        return nullptr;
    }
    // Counted only once nothing can fail any more.
    ++image->users;
    set_up_new(s, image, sheet);
    return s;
}

uint64_t sprite_source_hash(const void* bytes, uint32_t size)
{
    const unsigned char* at = static_cast<const unsigned char*>(bytes);
    uint64_t hash = 0xCBF29CE484222325u;
    for (uint32_t i = 0; i < size; ++i) {
        hash = (hash ^ at[i]) * 0x100000001B3u;
    }
    return hash;
}

sprite_image* sprite_image_find(uint32_t source_size, uint64_t source_hash, const sprite_sheet& sheet)
{
    // Size 0 marks images made from given pixels; without this test they would match each other on
    // their zero hash.
    if (source_size == 0) {
        return nullptr;
    }
    for (uint32_t i = 0; i < g_sprites.count; ++i) {
        const sprite* s = static_cast<const sprite*>(g_sprites.data[i].value);
        const sprite_image* image = s->image;
        // The sheet must match too, because the image's bounds are indexed by frame number and
        // hold for one way of cutting it.
        if (image != nullptr && image->source_size == source_size && image->source_hash == source_hash &&
            s->sheet.columns == sheet.columns && s->sheet.rows == sheet.rows && s->sheet.frames == sheet.frames) {
            return s->image;
        }
    }
    return nullptr;
}

sprite* sprite_record_clone(const sprite* source, uint32_t* id_out)
{
    sprite* s = static_cast<sprite*>(memory_calloc(1, sizeof(sprite)));
    if (s == nullptr) {
        report_no_memory();
        return nullptr;
    }
    *s = *source;
    // Until this succeeds the copy is not counted as a user of the image, so on failure only the
    // record is freed.
    if (!file_sprite(s, id_out)) {
        report_no_memory();
        free(s);
        return nullptr;
    }
    if (s->image != nullptr) {
        ++s->image->users;
    }
    return s;
}

uint32_t sprite_record_remove(sprite* s)
{
    map_erase_element(&g_sprites, s);
    // g_order still points at the record freed below; the flag forces a new sort before the list
    // is handed out again.
    g_order_stale = true;
    uint32_t unused = 0;
    if (s->image != nullptr && --s->image->users == 0) {
        unused = s->image->texture;
        free(s->image->bounds);
        free(s->image);
    }
    free(s);
    return unused;
}

void sprite_image_trim(sprite* s, const unsigned char* pixels)
{
    sprite_image* image = s->image;
    if (image == nullptr || s->sheet.frames > 4096) {
        return;
    }
    sprite_frame_bounds* bounds =
        static_cast<sprite_frame_bounds*>(memory_malloc(s->sheet.frames * sizeof(sprite_frame_bounds)));
    if (bounds == nullptr) {
        report_no_memory();
        return;
    }
    sprite_sheet_bounds(s->sheet, pixels, image->width, image->height, bounds);
    free(image->bounds);
    image->bounds = bounds;
}

void sprite_set_position(sprite* s, float x, float y)
{
    // One NaN refuses both coordinates, so a sprite is never moved along one axis only.
    if (isnan(x) || isnan(y)) {
        return;
    }
    s->x = clamped(x);
    s->y = clamped(y);
}

void sprite_set_size(sprite* s, float w, float h)
{
    if (isnan(w) || isnan(h)) {
        return;
    }
    s->width = clamped(w);
    s->height = clamped(h);
    const float aspect = s->width / s->height;
    // Dividing by a zero side gives infinity or NaN, so the old aspect stays for sprite_scale to
    // rebuild the width from. A size of 2 by -1 stores -2, and scaling that by 2 gives height -2
    // and width 4, still mirrored.
    if (s->width != 0.0f && s->height != 0.0f && isfinite(aspect)) {
        s->aspect = aspect;
    }
}

void sprite_scale(sprite* s, float factor)
{
    const float height = clamped(s->height * factor);
    const float width = clamped(height * s->aspect);
    // A NaN height makes the width NaN as well, so this one test covers both, and nothing has been
    // stored yet.
    if (isnan(width)) {
        return; /* a NaN factor, or 0 times infinity */
    }
    s->height = height;
    s->width = width;
}

void sprite_set_rotation(sprite* s, float degrees)
{
    if (!isfinite(degrees)) {
        return;
    }
    // fmod keeps the sign: 450 becomes 90, while -90 stays -90 and is lifted to 270 below.
    double turned = fmod(static_cast<double>(degrees), 360.0);
    if (turned < 0.0) {
        turned += 360.0;
    }
    if (!(turned < 360.0)) {
        turned = 0.0; /* -tiny + 360 rounds to 360 */
    }
    s->rotation = static_cast<float>(turned);
    /* Quarter turns exactly, so that they keep pixel edges where they were. */
    static const float quarter_cos[4] = {1.0f, 0.0f, -1.0f, 0.0f};
    static const float quarter_sin[4] = {0.0f, 1.0f, 0.0f, -1.0f};
    const double quarters = turned / 90.0;
    // 270 degrees is 3 quarters and takes cosine 0 and sine -1 from the tables; cos() of a rounded
    // pi / 2 would leave a tiny remainder instead of 0.
    if (quarters == floor(quarters)) {
        s->cos_r = quarter_cos[static_cast<int>(quarters) & 3];
        s->sin_r = quarter_sin[static_cast<int>(quarters) & 3];
    } else {
        const double radians = turned * (M_PI / 180.0);
        s->cos_r = static_cast<float>(cos(radians));
        s->sin_r = static_cast<float>(sin(radians));
    }
}

void sprite_set_tint(sprite* s, uint32_t colour) { s->tint = colour; }

void sprite_set_alpha(sprite* s, float alpha)
{
    if (isnan(alpha)) {
        return;
    }
    s->alpha = alpha < 0.0f ? 0.0f : alpha > 1.0f ? 1.0f : alpha;
}

void sprite_set_z(sprite* s, int32_t z)
{
    // Setting the same z again, even every frame, costs no sort.
    if (s->z != z) {
        s->z = z;
        g_order_stale = true;
    }
}

void sprite_set_loop_a_b(sprite* s, uint16_t a, uint16_t b, double now)
{
    sprite_animation_set_range(&s->animation, s->sheet, a, b, now);
}

void sprite_play(sprite* s, double now) { sprite_animation_run(&s->animation, SPRITE_ONCE, now); }

void sprite_loop(sprite* s, double now) { sprite_animation_run(&s->animation, SPRITE_LOOPING, now); }

void sprite_stop(sprite* s, double now) { sprite_animation_stop(&s->animation, now); }

void sprite_set_fps(sprite* s, float fps, double now) { sprite_animation_set_fps(&s->animation, fps, now); }

void sprite_set_frame(sprite* s, uint16_t frame) { sprite_animation_set_frame(&s->animation, s->sheet, frame); }

// Needs no new sort: hidden sprites keep their place in the order and sprite_batch_build skips
// them.
void sprite_show_hide(sprite* s, uint8_t show) { s->visible = show != 0 ? 1 : 0; }

bool sprite_frames_moved(double now)
{
    bool moved = false;
    for (uint32_t i = 0; i < g_sprites.count; ++i) {
        sprite* s = static_cast<sprite*>(g_sprites.data[i].value);
        const uint16_t frame = sprite_animation_frame(&s->animation, now);
        // The loop runs to the end even after a move is found, so that every sprite's frame is
        // noted, hidden ones included. Stopping early would report the remaining moves again on
        // the next call.
        moved = moved || (s->visible != 0 && frame != s->seen_frame);
        s->seen_frame = frame;
    }
    return moved;
}

sprite* const* sprite_draw_order(uint32_t* count_out)
{
    if (g_order_stale && g_order != nullptr) {
        sort_order();
    }
    *count_out = g_order != nullptr ? g_sprites.count : 0;
    return g_order;
}

sprite_batch sprite_batch_build(double now, float pixels_w, float pixels_h)
{
    sprite_batch batch = {g_instances, g_runs, 0, 0};
    uint32_t count = 0;
    sprite* const* order = sprite_draw_order(&count);
    /* Window space is pixels_w / 2 pixels per unit across and pixels_h / 2
     * up: an axis turned on screen changes its units on the way. */
    const float across_to_up = pixels_h > 0.0f && pixels_w > 0.0f ? pixels_w / pixels_h : 1.0f;
    for (uint32_t i = 0; i < count; ++i) {
        const sprite* s = order[i];
        if (!s->visible) {
            continue;
        }
        // The slot is counted only at the end of the loop body, so a sprite skipped halfway leaves
        // it to be overwritten by the next one.
        sprite_instance& out = g_instances[batch.instance_count];
        out.centre[0] = s->x;
        out.centre[1] = s->y;
        const float half_w = s->width * 0.5f;
        const float half_h = s->height * 0.5f;
        // On an 800 by 400 window across_to_up is 2. A sprite of width 1 turned by 90 degrees gets
        // a right edge of (0, 1): 1 unit up is 200 pixels, the same as its 0.5 units across before
        // the turn.
        out.axes[0] = s->cos_r * half_w;
        out.axes[1] = s->sin_r * half_w * across_to_up;
        out.axes[2] = -s->sin_r * half_h / across_to_up;
        out.axes[3] = s->cos_r * half_h;
        const uint16_t frame = sprite_animation_frame(&s->animation, now);
        const sprite_frame_bounds shown =
            s->image != nullptr && s->image->bounds != nullptr ? s->image->bounds[frame] : k_whole_frame;
        if (!(shown.x1 > shown.x0 && shown.y1 > shown.y0)) {
            continue; /* a frame with nothing to show */
        }
        const sprite_frame_rect r = sprite_sheet_frame_rect(s->sheet, frame);
        out.shown[0] = shown.x0;
        out.shown[1] = shown.y0;
        out.shown[2] = shown.x1;
        out.shown[3] = shown.y1;
        out.frame[0] = r.u0;
        out.frame[1] = r.v0;
        out.frame[2] = r.u1;
        out.frame[3] = r.v1;
        out.tint[0] = byte_of(s->tint, 24);
        out.tint[1] = byte_of(s->tint, 16);
        out.tint[2] = byte_of(s->tint, 8);
        // Alpha 255 at 0.5 is 127.5 and rounds to 128. The sprite's alpha lies in 0..1, so the
        // product fits a byte.
        out.tint[3] = static_cast<uint8_t>(lroundf(static_cast<float>(byte_of(s->tint, 0)) * s->alpha));
        // Textures 5, 5, 7, 5 give three runs, of 2, 1 and 1 instances. The last 5 cannot join the
        // first run without being drawn before the 7. Skipped sprites never get here, so they do
        // not split a run.
        if (batch.run_count == 0 || g_runs[batch.run_count - 1].texture != s->texture) {
            g_runs[batch.run_count++] = sprite_run{s->texture, batch.instance_count, 0};
        }
        ++g_runs[batch.run_count - 1].count;
        ++batch.instance_count;
    }
    return batch;
}
