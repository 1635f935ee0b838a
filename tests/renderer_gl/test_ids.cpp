// The renderer's id spaces without GL: shape collections, text groups, text
// objects and sprites are each numbered from 1 and never reuse an id. Each
// space is used by one test only, so the first ids are known.
#include <gtest/gtest.h>

#include "2d_layout.h"
#include "logic_fixtures.h"
#include "sprite_record.h"
#include "text.h"
#include "text_wrapper.h"
#include "window.h"

namespace {

const sprite_sheet k_whole = sprite_sheet_make(1, 1, 1); // the whole image as one frame

using tarrow_test::make_example_group;
using tarrow_test::release_example_group;

TEST(Ids, ShapeCollections)
{
    shapes_list_init();
    uint32_t ids[3];
    for (uint32_t& id : ids) {
        shapes_open();
        id = shapes_close()->id;
    }
    EXPECT_EQ(ids[0], 1u);
    EXPECT_EQ(ids[1], 2u);
    EXPECT_EQ(ids[2], 3u);
    shapes_erase(shapes_find(1));
    shapes_list_release();
    shapes_list_init(); // a new start keeps counting
    shapes_open();
    EXPECT_EQ(shapes_close()->id, 4u);
    shapes_list_release();
}

TEST(Ids, Sprites)
{
    sprite_list_init();
    uint32_t first = 0;
    uint32_t second = 0;
    sprite* s = sprite_record_create(2, 2, k_whole, &first);
    sprite_record_create(2, 2, k_whole, &second);
    EXPECT_EQ(first, 1u);
    EXPECT_EQ(second, 2u);
    sprite_record_remove(s);
    EXPECT_EQ(map_find(&g_sprites, 1), nullptr);
    uint32_t third = 0;
    sprite_record_create(4, 1, k_whole, &third);
    EXPECT_EQ(third, 3u);
    while (g_sprites.count > 0) {
        sprite_record_remove(static_cast<sprite*>(g_sprites.data[0].value));
    }
    sprite_list_release();
}

// Text groups and text ids, and what destroying a group does to the ids.
TEST(Ids, TextGroupsAndTexts)
{
    window_state_resize(&g_window, 800, 600, 800, 600); // the view text lays out by
    glob record = {nullptr, nullptr};
    text_group_list_init();
    text_wrapper_init();

    uint32_t group_a = 0;
    uint32_t group_b = 0;
    text_group* a = make_example_group(&group_a);
    text_group* b = make_example_group(&group_b);
    EXPECT_EQ(group_a, 1u);
    EXPECT_EQ(group_b, 2u);
    EXPECT_EQ(text_group_get(group_a), a);
    EXPECT_EQ(text_group_get(0), nullptr);

    const uint32_t t1 = text_wrapper_create(&record, group_a, 0, 0.0f, 0.0f, L"A");
    const uint32_t t2 = text_wrapper_create(&record, group_b, 1, 0.0f, 0.0f, L"g");
    const uint32_t t3 = text_wrapper_create(&record, 99, 0, 0.0f, 0.0f, L"A"); // no such group
    const uint32_t t4 = text_wrapper_create(&record, group_a, 0, 0.0f, 0.0f, nullptr);
    EXPECT_EQ(t1, 1u);
    EXPECT_EQ(t2, 2u);
    EXPECT_EQ(t3, 3u); // handed out, names nothing
    EXPECT_EQ(t4, 4u);
    EXPECT_EQ(text_wrapper_get(t3), nullptr);
    ASSERT_NE(text_wrapper_get(t1), nullptr);
    EXPECT_EQ(text_wrapper_get(t1)->group, a);
    EXPECT_EQ(text_wrapper_get(t4)->vertices.count, 0u); // a null string is empty

    // Destroying through the id removes the text from its group and the id.
    text_wrapper_destroy(t4);
    EXPECT_EQ(text_wrapper_get(t4), nullptr);
    EXPECT_EQ(a->texts.count, 1u);
    text_wrapper_destroy(t4); // again: nothing
    text_wrapper_destroy(0);

    // Destroying a group drops the ids of its texts, so none reaches freed memory.
    EXPECT_NE(text_group_unregister(group_a), nullptr);
    release_example_group(a);
    EXPECT_EQ(text_wrapper_get(t1), nullptr);
    EXPECT_NE(text_wrapper_get(t2), nullptr);
    EXPECT_EQ(text_group_get(group_a), nullptr);

    // Ids go on counting after destruction and after a new start.
    EXPECT_EQ(text_wrapper_create(&record, group_b, 0, 0.0f, 0.0f, L"A"), 5u);
    uint32_t group_c = 0;
    text_group* c = make_example_group(&group_c);
    EXPECT_EQ(group_c, 3u);
    text_wrapper_deinit();
    text_wrapper_init();
    EXPECT_EQ(text_wrapper_get(t2), nullptr);
    EXPECT_EQ(text_wrapper_create(&record, group_c, 0, 0.0f, 0.0f, L"A"), 6u);

    release_example_group(b);
    release_example_group(c);
    text_wrapper_deinit();
    text_group_list_release();
}

}
