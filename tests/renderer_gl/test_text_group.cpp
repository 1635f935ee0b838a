// GL-free tests of text groups: gathering the visible texts' quads with
// indices from zero, membership as texts are made and destroyed, and texts
// left out of the draw once the group's index space is full.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "capture_stderr.h"
#include "logic_fixtures.h"
#include "text.h"
#include "text_group.h"
#include "text_layout.h"
#include "window.h"

namespace {

using tarrow_test::indices_of;
using tarrow_test::make_example_group;
using tarrow_test::release_example_group;
using testing::HasSubstr;

class TextGroup : public testing::Test {
protected:
    glob record = {nullptr, nullptr};
    text_group* group = nullptr;

    void SetUp() override
    {
        window_state_resize(&g_window, 800, 600, 800, 600); // the view text lays out by
        group = make_example_group();
    }
    void TearDown() override { release_example_group(group); }
};

TEST_F(TextGroup, GatherTakesVisibleTextsWithIndicesFromZero)
{
    text* first = text_create(&record, group, 0, 0.0f, 0.0f, L"Ag");
    text* second = text_create(&record, group, 0, 0.5f, 0.5f, L"g");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->group, group);
    EXPECT_EQ(group->dirty, 1);

    text_group_gather(group);
    EXPECT_EQ(group->dirty, 0);
    EXPECT_EQ(group->vertices.count, 12u);
    EXPECT_THAT(indices_of(group->indices),
                testing::ElementsAre(0, 2, 1, 1, 2, 3, 4, 6, 5, 5, 6, 7, 8, 10, 9, 9, 10, 11));

    text_hide(first);
    EXPECT_EQ(group->dirty, 1);
    text_group_gather(group);
    EXPECT_EQ(group->vertices.count, 4u);
    EXPECT_THAT(indices_of(group->indices), testing::ElementsAre(0, 2, 1, 1, 2, 3));
    EXPECT_FLOAT_EQ(static_cast<const text_vertex*>(group->vertices.data)[0].x, 0.5f);

    text_hide(second);
    text_group_gather(group);
    EXPECT_EQ(group->indices.count, 0u);

    text_show(first);
    text_set_centered(first, 1);
    EXPECT_EQ(group->dirty, 1);
    text_group_gather(group);
    // Re-centring keeps the quads made at creation.
    EXPECT_FLOAT_EQ(static_cast<const text_vertex*>(group->vertices.data)[0].x, 0.0f);
    text_set_position(first, 0.9f, 0.9f);
    text_set_string(first, L"gg");
    text_group_gather(group);
    EXPECT_EQ(group->vertices.count, 8u);
    EXPECT_FLOAT_EQ(static_cast<const text_vertex*>(group->vertices.data)[0].x, 0.0f);
}

TEST_F(TextGroup, DestroyingATextLeavesItsGroup)
{
    text* a = text_create(&record, group, 0, 0.0f, 0.0f, L"A");
    text* b = text_create(&record, group, 0, 0.0f, 0.0f, L"g");
    text* c = text_create(&record, group, 0, 0.0f, 0.0f, L"gA");
    text_group_add_text_object(group, a); // already a member: nothing
    EXPECT_EQ(group->texts.count, 3u);
    group->dirty = 0;
    text_destroy(a);
    EXPECT_EQ(group->dirty, 1);
    ASSERT_EQ(group->texts.count, 2u);
    EXPECT_EQ(static_cast<text**>(group->texts.data)[0], c); // the last moved into the place
    EXPECT_EQ(static_cast<text**>(group->texts.data)[1], b);
    EXPECT_EQ(text_create(&record, nullptr, 0, 0.0f, 0.0f, L"A"), nullptr);
}

TEST_F(TextGroup, TextsPastTheIndexSpaceAreLeftOutOfTheDraw)
{
    std::wstring big(10000, L'A'); // 40000 vertices
    text* first = text_create(&record, group, 0, 0.0f, 0.0f, big.c_str());
    text* second = text_create(&record, group, 0, 0.0f, 0.0f, big.c_str());
    text* small = text_create(&record, group, 0, 0.0f, 0.0f, L"g");
    ASSERT_NE(small, nullptr);
    const std::string log = tarrow_test::capture_stderr([&] { text_group_gather(group); });
    EXPECT_EQ(group->vertices.count, 40004u); // first and small; second does not fit
    EXPECT_EQ(indices_of(group->indices).back(), 40003u);
    EXPECT_THAT(log, HasSubstr("Text group full"));

    text_hide(first);
    EXPECT_EQ(tarrow_test::capture_stderr([&] { text_group_gather(group); }), "");
    EXPECT_EQ(group->vertices.count, 40004u); // second and small now
    (void)second;
}

}
