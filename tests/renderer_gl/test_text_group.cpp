// GL-free tests of text groups: gathering the visible texts' quads with
// indices from zero, membership as texts are made and destroyed, and texts
// left out of the draw once the group's index space is full.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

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
        text_group_list_init();
        window_state_resize(&g_window, 800, 600, 800, 600); // the view text lays out by
        group = make_example_group();
    }
    void TearDown() override
    {
        release_example_group(group);
        text_group_list_release();
    }

    // The vertices the last gather took, as the GPU gets them.
    std::vector<text_vertex> written() const
    {
        std::vector<text_vertex> out(group->vertex_count);
        text_group_write(group, out.data());
        return out;
    }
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
    EXPECT_EQ(group->vertex_count, 12u);
    EXPECT_THAT(indices_of(group->indices),
                testing::ElementsAre(0, 2, 1, 1, 2, 3, 4, 6, 5, 5, 6, 7, 8, 10, 9, 9, 10, 11));

    text_hide(first);
    EXPECT_EQ(group->dirty, 1);
    text_group_gather(group);
    EXPECT_EQ(group->vertex_count, 4u);
    EXPECT_THAT(indices_of(group->indices), testing::ElementsAre(0, 2, 1, 1, 2, 3));
    EXPECT_FLOAT_EQ(written()[0].x, 0.5f);

    text_hide(second);
    text_group_gather(group);
    EXPECT_EQ(group->indices.count, 0u);

    text_show(first);
    text_set_centered(first, 1);
    EXPECT_EQ(group->dirty, 1);
    text_group_gather(group);
    // Re-centring keeps the quads made at creation.
    EXPECT_FLOAT_EQ(written()[0].x, 0.0f);
    // A new place or string is laid out at the next gather: the text moves
    // (centred on its new x, as it now is) and draws its new characters.
    text_set_centered(first, 0);
    text_set_position(first, 0.9f, 0.9f);
    EXPECT_EQ(first->stale, 1);
    EXPECT_EQ(text_set_string(first, L"gg"), 1);
    text_group_gather(group);
    EXPECT_EQ(first->stale, 0);
    EXPECT_EQ(group->vertex_count, 8u);
    EXPECT_FLOAT_EQ(written()[0].x, 0.9f);
    EXPECT_FLOAT_EQ(written()[0].y, 0.9f - 0.01f);
}

// Quads from glyph pages drawn after the character set's are written page
// by page, the texts in membership order within each page, and one draw
// range covers each page.
TEST_F(TextGroup, GatherWritesTheQuadsPageByPage)
{
    text* first = text_create(&record, group, 0, 0.0f, 0.0f, L"AgA");
    text* second = text_create(&record, group, 0, 0.5f, 0.5f, L"gg");
    ASSERT_NE(second, nullptr);
    const std::vector<text_vertex> own_first(static_cast<const text_vertex*>(first->vertices.data),
                                             static_cast<const text_vertex*>(first->vertices.data) + 12);
    const std::vector<text_vertex> own_second(static_cast<const text_vertex*>(second->vertices.data),
                                              static_cast<const text_vertex*>(second->vertices.data) + 8);
    ordered_vector_clear(&first->pages);
    ordered_vector_clear(&second->pages);
    for (uint32_t page : {0u, 1u, 0u}) {
        ASSERT_EQ(ordered_vector_push(&first->pages, &page), 1);
    }
    for (uint32_t page : {1u, 1u}) {
        ASSERT_EQ(ordered_vector_push(&second->pages, &page), 1);
    }
    group->page_count = 2;
    text_group_gather(group);
    ASSERT_EQ(group->vertex_count, 20u);
    const std::vector<text_vertex> v = written();
    // Page 0: the first's quads 0 and 2; page 1: its quad 1, then the second's.
    const std::vector<const text_vertex*> expected = {&own_first[0], &own_first[8], &own_first[4], &own_second[0],
                                                      &own_second[4]};
    for (size_t q = 0; q < expected.size(); ++q) {
        for (size_t i = 0; i < 4; ++i) {
            SCOPED_TRACE(testing::Message() << "quad " << q << " vertex " << i);
            EXPECT_FLOAT_EQ(v[q * 4 + i].x, expected[q][i].x);
            EXPECT_FLOAT_EQ(v[q * 4 + i].u, expected[q][i].u);
        }
    }
    const text_draw_range* ranges = static_cast<const text_draw_range*>(group->ranges.data);
    ASSERT_EQ(group->ranges.count, 2u);
    EXPECT_EQ(ranges[0].page, 0u);
    EXPECT_EQ(ranges[0].count, 12u);
    EXPECT_EQ(ranges[1].page, 1u);
    EXPECT_EQ(ranges[1].first, 12u);
    EXPECT_EQ(ranges[1].count, 18u);
}

// What the upload after a gather sends of the colours, for a GPU copy of
// storage bytes.
TEST_F(TextGroup, ColoursGoAnewWhenTheyOutgrowTheCopyOrTheGatherWasCutShort)
{
    struct upload_case {
        const char* what;
        uint32_t colours;
        size_t storage;
        uint8_t changed, dirty;
        text_colours_upload expected;
        size_t storage_after;
    };
    const upload_case cases[] = {
        {"first upload", 4, 0, 0, 0, TEXT_COLOURS_ANEW, 16},
        {"changed, fits", 4, 16, 1, 0, TEXT_COLOURS_IN_PLACE, 16},
        {"unchanged", 4, 16, 0, 0, TEXT_COLOURS_KEEP, 16},
        {"outgrew the copy", 8, 16, 0, 0, TEXT_COLOURS_ANEW, 32},
        {"gather cut short", 2, 16, 0, 1, TEXT_COLOURS_ANEW, 8},
        {"none left", 0, 16, 1, 0, TEXT_COLOURS_KEEP, 16},
    };
    for (const upload_case& c : cases) {
        SCOPED_TRACE(c.what);
        ordered_vector_clear(&group->colours);
        const uint32_t white = 0xFFFFFFFFu;
        for (uint32_t i = 0; i < c.colours; ++i) {
            ASSERT_EQ(ordered_vector_push(&group->colours, &white), 1);
        }
        group->colours_changed = c.changed;
        group->dirty = c.dirty;
        size_t storage = c.storage;
        EXPECT_EQ(text_group_colours_upload(group, &storage), c.expected);
        EXPECT_EQ(storage, c.storage_after);
        EXPECT_EQ(group->colours_changed, 0);
    }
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
    EXPECT_EQ(group->vertex_count, 40004u); // first and small; second does not fit
    EXPECT_EQ(indices_of(group->indices).back(), 40003u);
    EXPECT_THAT(log, HasSubstr("Text group full"));

    text_hide(first);
    EXPECT_EQ(tarrow_test::capture_stderr([&] { text_group_gather(group); }), "");
    EXPECT_EQ(group->vertex_count, 40004u); // second and small now
    (void)second;
}

}

// The colours are uploaded only after a gather that changed one; the
// indices follow the quad count, whatever was gathered before.
TEST_F(TextGroup, GatherNotesChangedColoursAndKeepsTheIndexPattern)
{
    text* first = text_create(&record, group, 0, 0.0f, 0.0f, L"Ag");
    text* second = text_create(&record, group, 0, 0.5f, 0.5f, L"g");
    ASSERT_NE(second, nullptr);
    text_group_gather(group);
    EXPECT_EQ(group->colours_changed, 1); // the first gather fills them
    ASSERT_EQ(group->colours.count, 12u);
    EXPECT_EQ(static_cast<const uint32_t*>(group->colours.data)[0], 0xFFFFFFFFu);

    struct step {
        const char* what;
        void (*change)(text* first, text* second);
        uint8_t changed;
        uint32_t indices;
    };
    const step steps[] = {
        {"moved", [](text* t, text*) { text_set_position(t, 0.1f, 0.1f); }, 0, 18},
        {"recoloured", [](text*, text* t) { text_set_colour(t, 0x11223344u); }, 1, 18},
        {"same colour again", [](text*, text* t) { text_set_colour(t, 0x11223344u); }, 0, 18},
        {"first hidden", [](text* t, text*) { text_hide(t); }, 1, 6},
        {"first shown", [](text* t, text*) { text_show(t); }, 1, 18},
        {"longer string", [](text* t, text*) { text_set_string(t, L"AgAg"); }, 1, 30},
        {"shorter string", [](text* t, text*) { text_set_string(t, L"A"); }, 1, 12},
    };
    for (const step& s : steps) {
        group->colours_changed = 0;
        s.change(first, second);
        text_group_gather(group);
        EXPECT_EQ(group->colours_changed, s.changed) << s.what;
        std::vector<uint16_t> pattern;
        for (uint16_t q = 0; q < s.indices / 6; ++q) {
            const uint16_t n = static_cast<uint16_t>(q * 4);
            pattern.insert(pattern.end(), {n, static_cast<uint16_t>(n + 2), static_cast<uint16_t>(n + 1),
                                           static_cast<uint16_t>(n + 1), static_cast<uint16_t>(n + 2),
                                           static_cast<uint16_t>(n + 3)});
        }
        EXPECT_EQ(indices_of(group->indices), pattern) << s.what;
    }
    // The second text's colour, red in the top byte, as bytes red first.
    const uint8_t* bytes = static_cast<const uint8_t*>(group->colours.data) + 4 * 4;
    EXPECT_EQ(bytes[0], 0x11);
    EXPECT_EQ(bytes[3], 0x44);
}
