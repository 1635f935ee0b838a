// GL-free tests of the sprite records: sizes from the image's proportions,
// scaling by the last aspect set, and images without pixels refused.
#include <gtest/gtest.h>

#include <math.h>

#include <cmath>
#include <limits>
#include <vector>

#include "sprite_record.h"
#include "tarrow/map.h"

namespace {

const sprite_sheet k_whole = sprite_sheet_make(1, 1, 1); // the whole image as one frame

struct sprite_size_case {
    uint16_t w, h;
    float width, height, aspect;
};

TEST(SpriteRecord, LongerSideIsOne)
{
    sprite_list_init();
    const sprite_size_case cases[] = {
        {200, 100, 1.0f, 0.5f, 2.0f},
        {100, 200, 0.5f, 1.0f, 0.5f},
        {64, 64, 1.0f, 1.0f, 1.0f},
        {3, 1, 1.0f, 1.0f / 3.0f, 3.0f},
    };
    for (const sprite_size_case& c : cases) {
        uint32_t id = 0;
        sprite* s = sprite_record_create(c.w, c.h, k_whole, &id);
        ASSERT_NE(s, nullptr);
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        EXPECT_FLOAT_EQ(s->width, c.width);
        EXPECT_FLOAT_EQ(s->height, c.height);
        EXPECT_FLOAT_EQ(s->aspect, c.aspect);
        EXPECT_EQ(s->x, 0.0f);
        EXPECT_EQ(s->y, 0.0f);
        EXPECT_EQ(map_find(&g_sprites, id), s);
    }
    while (g_sprites.count > 0) {
        sprite_record_remove(static_cast<sprite*>(g_sprites.data[0].value));
    }
    sprite_list_release();
}

TEST(SpriteRecord, ScaleKeepsTheLastAspect)
{
    sprite s = {};
    sprite_set_size(&s, 0.4f, 0.2f);
    sprite_scale(&s, 0.5f);
    EXPECT_FLOAT_EQ(s.height, 0.1f);
    EXPECT_FLOAT_EQ(s.width, 0.2f);
    s.width = 5.0f; // changed otherwise: scaling goes by the aspect of the last set_size
    sprite_scale(&s, 2.0f);
    EXPECT_FLOAT_EQ(s.height, 0.2f);
    EXPECT_FLOAT_EQ(s.width, 0.4f);
    sprite_set_position(&s, -0.25f, 0.75f);
    sprite_play(&s, 0.0);
    sprite_stop(&s, 1.0);
    sprite_show_hide(&s, 0);
    EXPECT_FLOAT_EQ(s.x, -0.25f);
    EXPECT_FLOAT_EQ(s.y, 0.75f);
    EXPECT_FLOAT_EQ(s.width, 0.4f);
}

TEST(SpriteRecord, ImageWithoutPixelsIsRefused)
{
    sprite_list_init();
    uint32_t id = 77;
    EXPECT_EQ(sprite_record_create(0, 10, k_whole, &id), nullptr);
    EXPECT_EQ(sprite_record_create(10, 0, k_whole, &id), nullptr);
    EXPECT_EQ(id, 77u);
    EXPECT_EQ(g_sprites.count, 0u);
    sprite_list_release();
}

}

namespace {

// A registry of n sprites of a 2 by 2 image, ids 1.. in order; removed again by the destructor.
struct sprite_registry {
    explicit sprite_registry(int n)
    {
        sprite_list_init();
        for (int i = 0; i < n; ++i) {
            uint32_t id = 0;
            sprites.push_back(sprite_record_create(2, 2, k_whole, &id));
        }
    }
    ~sprite_registry()
    {
        while (g_sprites.count > 0) {
            sprite_record_remove(static_cast<sprite*>(g_sprites.data[0].value));
        }
        sprite_list_release();
    }
    std::vector<sprite*> sprites;
};

std::vector<uint32_t> drawn_ids(const sprite_batch& batch)
{
    // Instances carry no id: the tests tell sprites apart by their x.
    std::vector<uint32_t> ids;
    for (uint32_t i = 0; i < batch.instance_count; ++i) {
        ids.push_back(static_cast<uint32_t>(lroundf(batch.instances[i].centre[0] * 100.0f)));
    }
    return ids;
}

TEST(SpriteRecord, BatchKeepsZThenIdOrderAndCutsRunsByTexture)
{
    sprite_registry r(6);
    // Told apart by their place in creation order (1 to 6), whatever ids
    // earlier tests in this process have used up.
    for (size_t i = 0; i < r.sprites.size(); ++i) {
        sprite_set_position(r.sprites[i], static_cast<float>(i + 1) / 100.0f, 0.0f);
        r.sprites[i]->texture = 7;
    }
    sprite_batch batch = sprite_batch_build(0.0, 800.0f, 600.0f);
    EXPECT_EQ(drawn_ids(batch), (std::vector<uint32_t>{1, 2, 3, 4, 5, 6}));
    ASSERT_EQ(batch.run_count, 1u); // one image: one run
    EXPECT_EQ(batch.runs[0].count, 6u);

    sprite_set_z(r.sprites[0], 5);  // id 1 on top
    sprite_set_z(r.sprites[4], -1); // id 5 at the bottom
    sprite_set_z(r.sprites[2], 5);  // id 3 level with id 1: ascending id
    sprite_show_hide(r.sprites[3], 0);
    r.sprites[5]->texture = 9; // id 6 draws another image
    batch = sprite_batch_build(0.0, 800.0f, 600.0f);
    EXPECT_EQ(drawn_ids(batch), (std::vector<uint32_t>{5, 2, 6, 1, 3}));
    ASSERT_EQ(batch.run_count, 3u);
    const sprite_run want[] = {{7, 0, 2}, {9, 2, 1}, {7, 3, 2}};
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(batch.runs[i].texture, want[i].texture) << i;
        EXPECT_EQ(batch.runs[i].first, want[i].first) << i;
        EXPECT_EQ(batch.runs[i].count, want[i].count) << i;
    }
    sprite_show_hide(r.sprites[3], 1);
    sprite_record_remove(r.sprites[1]); // id 2 gone: the order follows
    batch = sprite_batch_build(0.0, 800.0f, 600.0f);
    EXPECT_EQ(drawn_ids(batch), (std::vector<uint32_t>{5, 4, 6, 1, 3}));
}

TEST(SpriteRecord, InstanceCarriesTurnTintAlphaAndFrame)
{
    sprite_list_init();
    uint32_t id = 0;
    sprite* s = sprite_record_create(64, 16, sprite_sheet_make(4, 1, 4), &id); // four 16 x 16 frames
    ASSERT_NE(s, nullptr);
    EXPECT_FLOAT_EQ(s->width, 1.0f); // sized by its square frame, not the wide image
    EXPECT_FLOAT_EQ(s->height, 1.0f);
    sprite_set_position(s, 0.25f, -0.5f);
    sprite_set_size(s, 0.5f, 0.2f);
    sprite_set_tint(s, 0x20406080u);
    sprite_set_alpha(s, 0.5f);
    sprite_set_frame(s, 2);
    sprite_batch batch = sprite_batch_build(0.0, 800.0f, 600.0f);
    ASSERT_EQ(batch.instance_count, 1u);
    sprite_instance in = batch.instances[0];
    EXPECT_EQ(in.centre[0], 0.25f);
    EXPECT_EQ(in.centre[1], -0.5f);
    EXPECT_EQ(in.axes[0], 0.25f); // unturned: half the width across,
    EXPECT_EQ(in.axes[1], 0.0f);
    EXPECT_EQ(in.axes[2], 0.0f);
    EXPECT_EQ(in.axes[3], 0.1f); // half the height up
    EXPECT_EQ(in.frame[0], 0.5f);
    EXPECT_EQ(in.frame[1], 0.0f);
    EXPECT_EQ(in.frame[2], 0.75f);
    EXPECT_EQ(in.frame[3], 1.0f);
    EXPECT_EQ(in.tint[0], 0x20);
    EXPECT_EQ(in.tint[1], 0x40);
    EXPECT_EQ(in.tint[2], 0x60);
    EXPECT_EQ(in.tint[3], 0x40); // 0x80 at half alpha

    // A quarter turn counter-clockwise on an 800 x 600 window: the image's
    // right edge points up and keeps its 100 pixels (0.25 * 400), which are
    // 1/3 of the window's height; its up edge points left.
    sprite_set_rotation(s, 90.0f);
    in = sprite_batch_build(0.0, 800.0f, 600.0f).instances[0];
    EXPECT_EQ(in.axes[0], 0.0f);
    EXPECT_FLOAT_EQ(in.axes[1], 0.25f * 800.0f / 600.0f);
    EXPECT_FLOAT_EQ(in.axes[2], -0.1f * 600.0f / 800.0f);
    EXPECT_EQ(in.axes[3], 0.0f);
    struct turn_case {
        float degrees, kept;
    };
    for (const turn_case& c : {turn_case{450.0f, 90.0f}, {-90.0f, 270.0f}, {30.0f, 30.0f}, {-1e30f, 0.0f}}) {
        sprite_set_rotation(s, c.degrees);
        EXPECT_GE(s->rotation, 0.0f) << c.degrees;
        EXPECT_LT(s->rotation, 360.0f) << c.degrees;
        if (c.degrees != -1e30f) {
            EXPECT_FLOAT_EQ(s->rotation, c.kept) << c.degrees;
        }
        EXPECT_NEAR(s->cos_r * s->cos_r + s->sin_r * s->sin_r, 1.0f, 1e-6f) << c.degrees;
    }
    // Animation frames come from the time the batch is built for.
    sprite_set_fps(s, 10.0f, 0.0);
    sprite_loop(s, 0.0);
    in = sprite_batch_build(0.15, 800.0f, 600.0f).instances[0];
    EXPECT_EQ(in.frame[0], 0.25f);
    sprite_record_remove(s);
    sprite_list_release();
}

TEST(SpriteRecord, HostileNumbersChangeNothingOrAreClamped)
{
    sprite_registry r(1);
    sprite* s = r.sprites[0];
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    sprite_set_position(s, 0.5f, 0.25f);
    sprite_set_position(s, nan, 0.0f);
    sprite_set_size(s, 0.4f, 0.2f);
    sprite_set_size(s, 1.0f, nan);
    sprite_scale(s, nan);
    sprite_set_rotation(s, 45.0f);
    sprite_set_rotation(s, nan);
    sprite_set_rotation(s, inf);
    sprite_set_alpha(s, 0.5f);
    sprite_set_alpha(s, nan);
    EXPECT_EQ(s->x, 0.5f);
    EXPECT_EQ(s->y, 0.25f);
    EXPECT_FLOAT_EQ(s->width, 0.4f);
    EXPECT_FLOAT_EQ(s->height, 0.2f);
    EXPECT_FLOAT_EQ(s->rotation, 45.0f);
    EXPECT_EQ(s->alpha, 0.5f);

    sprite_set_position(s, inf, -1e38f);
    EXPECT_EQ(s->x, 1e6f);
    EXPECT_EQ(s->y, -1e6f);
    sprite_set_size(s, 1e30f, 0.0f); // a zero side keeps the aspect
    EXPECT_EQ(s->width, 1e6f);
    EXPECT_FLOAT_EQ(s->aspect, 2.0f);
    sprite_scale(s, inf);
    EXPECT_TRUE(std::isfinite(s->width));
    EXPECT_TRUE(std::isfinite(s->height));
    sprite_set_alpha(s, 7.0f);
    EXPECT_EQ(s->alpha, 1.0f);
    sprite_set_alpha(s, -7.0f);
    EXPECT_EQ(s->alpha, 0.0f);
    sprite_set_frame(s, 65535); // one frame only
    EXPECT_EQ(sprite_animation_frame(&s->animation, 0.0), 0u);
    const sprite_instance in = sprite_batch_build(1e300, 800.0f, 0.0f).instances[0];
    for (float v : in.axes) {
        EXPECT_TRUE(std::isfinite(v));
    }
}

TEST(SpriteRecord, ClonesShareTheImageUntilTheLastGoes)
{
    sprite_list_init();
    uint32_t id = 0;
    sprite* a = sprite_record_create(8, 4, sprite_sheet_make(2, 1, 2), &id);
    ASSERT_NE(a, nullptr);
    a->texture = a->image->texture = 42;
    sprite_set_position(a, 0.5f, 0.5f);
    sprite_set_z(a, 3);
    uint32_t b_id = 0;
    uint32_t c_id = 0;
    sprite* b = sprite_record_clone(a, &b_id);
    sprite* c = sprite_record_clone(b, &c_id);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(b_id, id + 1);
    EXPECT_EQ(c_id, id + 2);
    EXPECT_EQ(b->id, b_id);
    EXPECT_EQ(b->image, a->image);
    EXPECT_EQ(a->image->users, 3u);
    EXPECT_EQ(b->x, 0.5f);
    EXPECT_EQ(b->z, 3);
    EXPECT_EQ(b->sheet.frames, 2u);
    EXPECT_EQ(map_find(&g_sprites, c_id), c);
    EXPECT_EQ(sprite_record_remove(a), 0u); // others still draw it
    EXPECT_EQ(sprite_record_remove(c), 0u);
    EXPECT_EQ(sprite_record_remove(b), 42u); // the last: its texture may go
    sprite_list_release();
}

// A sprite sharing a file's image is found by the file's size, hash and
// sheet, and starts with a new sprite's settings, not those of the sprite
// it shares with; the image goes with the last of them.
TEST(SpriteRecord, SpritesOfOneFileShareItsImage)
{
    sprite_list_init();
    const char bytes[] = "an image file";
    const uint64_t hash = sprite_source_hash(bytes, sizeof bytes);
    EXPECT_NE(hash, sprite_source_hash(bytes, sizeof bytes - 1));
    EXPECT_EQ(sprite_source_hash(bytes, 0), sprite_source_hash("", 0));
    const sprite_sheet sheet = sprite_sheet_make(2, 1, 2);
    uint32_t id = 0;
    sprite* a = sprite_record_create(8, 4, sheet, &id);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(sprite_image_find(sizeof bytes, hash, sheet), nullptr) << "pixels not from a file yet";
    a->texture = a->image->texture = 42;
    a->image->source_size = sizeof bytes;
    a->image->source_hash = hash;
    sprite_set_position(a, 0.5f, 0.5f);
    sprite_set_z(a, 3);

    EXPECT_EQ(sprite_image_find(sizeof bytes, hash, sheet), a->image);
    struct { uint32_t size; uint64_t hash; sprite_sheet sheet; } others[] = {
        {sizeof bytes, hash + 1, sheet},
        {sizeof bytes + 1, hash, sheet},
        {sizeof bytes, hash, sprite_sheet_make(2, 1, 1)},
        {sizeof bytes, hash, k_whole},
        {0, hash, sheet},
    };
    for (const auto& o : others) {
        EXPECT_EQ(sprite_image_find(o.size, o.hash, o.sheet), nullptr) << o.size << " " << o.sheet.frames;
    }

    uint32_t b_id = 0;
    sprite* b = sprite_record_share(a->image, sheet, &b_id);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b_id, id + 1);
    EXPECT_EQ(b->image, a->image);
    EXPECT_EQ(b->texture, 42u);
    EXPECT_EQ(a->image->users, 2u);
    EXPECT_EQ(b->x, 0.0f);
    EXPECT_EQ(b->z, 0);
    EXPECT_EQ(b->width, 1.0f); // a frame of 4 by 4 pixels: square
    EXPECT_EQ(b->height, 1.0f);
    EXPECT_EQ(b->tint, 0xFFFFFFFFu);
    EXPECT_EQ(b->visible, 1);
    EXPECT_EQ(sprite_record_remove(a), 0u);
    EXPECT_EQ(sprite_image_find(sizeof bytes, hash, sheet), b->image) << "still drawn by b";
    EXPECT_EQ(sprite_record_remove(b), 42u);
    EXPECT_EQ(sprite_image_find(sizeof bytes, hash, sheet), nullptr);
    sprite_list_release();
}

// Found at once while the ids have no gaps, by search once some have gone:
// every id finds its own sprite, gone and never-made ids find none.
TEST(SpriteRecord, FindsEachIdWithAndWithoutGaps)
{
    sprite_list_init();
    std::vector<sprite*> made;
    std::vector<uint32_t> ids;
    for (int i = 0; i < 6; ++i) {
        uint32_t id = 0;
        made.push_back(sprite_record_create(4, 4, k_whole, &id));
        ASSERT_NE(made.back(), nullptr);
        ids.push_back(id);
    }
    auto expect_found = [&](const std::vector<bool>& present) {
        for (size_t i = 0; i < ids.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "sprite " << i);
            EXPECT_EQ(sprite_find(ids[i]), present[i] ? made[i] : nullptr);
        }
        EXPECT_EQ(sprite_find(ids.front() - 1), nullptr);
        EXPECT_EQ(sprite_find(ids.back() + 1), nullptr);
        EXPECT_EQ(sprite_find(0), nullptr);
        EXPECT_EQ(sprite_find(UINT32_MAX), nullptr);
    };
    expect_found({true, true, true, true, true, true});
    sprite_record_remove(made[2]); // a gap in the middle: later ids sit one place nearer
    expect_found({true, true, false, true, true, true});
    sprite_record_remove(made[0]); // the first gone: places count from the next
    expect_found({false, true, false, true, true, true});
    for (size_t i : {1u, 3u, 4u, 5u}) {
        sprite_record_remove(made[i]);
    }
    EXPECT_EQ(sprite_find(ids[1]), nullptr);
    sprite_list_release();
}

TEST(SpriteRecord, FramesDrawOnlyWhatTheyCanShow)
{
    sprite_list_init();
    uint32_t id = 0;
    // Two 4 by 4 frames: one texel at (1, 1) in the first, nothing in the second.
    std::vector<unsigned char> pixels(8 * 4 * 4, 0);
    pixels[(1 * 8 + 1) * 4 + 3] = 255;
    sprite* s = sprite_record_create(8, 4, sprite_sheet_make(2, 1, 2), &id);
    ASSERT_NE(s, nullptr);
    sprite_image_trim(s, pixels.data());
    uint32_t clone_id = 0;
    sprite* c = sprite_record_clone(s, &clone_id);
    ASSERT_NE(c, nullptr);
    sprite_set_frame(c, 1);
    const sprite_batch batch = sprite_batch_build(0.0, 800.0f, 600.0f);
    ASSERT_EQ(batch.instance_count, 1u); // the clone's frame shows nothing
    EXPECT_FLOAT_EQ(batch.instances[0].shown[0], 0.125f);
    EXPECT_FLOAT_EQ(batch.instances[0].shown[3], 0.625f);
    sprite_record_remove(c);
    sprite_record_remove(s); // the image and its bounds go with the last
    sprite_list_release();
}

}

namespace {

// A shown sprite reaching another frame is a change of the picture; a
// hidden one's is not, and a frame already looked at is no change again.
TEST(SpriteRecord, FramesMovedReportsAShownSpriteReachingAnotherFrame)
{
    sprite_list_init();
    uint32_t id = 0;
    sprite* s = sprite_record_create(4, 1, sprite_sheet_make(4, 1, 4), &id);
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(sprite_frames_moved(0.0)) << "stopped on frame 0, as made";

    sprite_set_frame(s, 2);
    EXPECT_TRUE(sprite_frames_moved(0.0));
    EXPECT_FALSE(sprite_frames_moved(0.0)) << "the same frame, looked at already";

    sprite_set_fps(s, 10.0f, 0.0);
    sprite_loop(s, 0.0);
    EXPECT_TRUE(sprite_frames_moved(0.0)) << "a loop starts on the range's first frame";
    EXPECT_FALSE(sprite_frames_moved(0.05)) << "half a frame on";
    EXPECT_TRUE(sprite_frames_moved(0.1)) << "a whole frame on";

    sprite_show_hide(s, 0);
    EXPECT_FALSE(sprite_frames_moved(0.2)) << "hidden: its frames show nowhere";
    sprite_show_hide(s, 1);
    EXPECT_FALSE(sprite_frames_moved(0.2)) << "the frame it was hidden on (showing it is a change of its own)";
    EXPECT_TRUE(sprite_frames_moved(0.3));

    sprite_stop(s, 0.3);
    EXPECT_FALSE(sprite_frames_moved(5.0)) << "stopped: the clock moves nothing";
    sprite_record_remove(s);
    sprite_list_release();
}

}
