// GL-free tests of the sprite records: sizes from the image's proportions,
// scaling by the last aspect set, and images without pixels refused.
#include <gtest/gtest.h>

#include "sprite_record.h"
#include "tarrow/map.h"

namespace {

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
        sprite* s = sprite_record_create(c.w, c.h, &id);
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
    sprite_play(&s);
    sprite_stop(&s);
    sprite_show_hide(&s, 0);
    EXPECT_FLOAT_EQ(s.x, -0.25f);
    EXPECT_FLOAT_EQ(s.y, 0.75f);
    EXPECT_FLOAT_EQ(s.width, 0.4f);
}

TEST(SpriteRecord, ImageWithoutPixelsIsRefused)
{
    sprite_list_init();
    uint32_t id = 77;
    EXPECT_EQ(sprite_record_create(0, 10, &id), nullptr);
    EXPECT_EQ(sprite_record_create(10, 0, &id), nullptr);
    EXPECT_EQ(id, 77u);
    EXPECT_EQ(g_sprites.count, 0u);
    sprite_list_release();
}

}
