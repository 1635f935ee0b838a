/* The hit test and the click: strict bounds, smallest visible id first, any
 * mouse button, and the bound service called without a result slot. */
#include <gmock/gmock.h>

#include "menu_fixture.h"

using tarrow_test::k_example_menu;
using testing::ElementsAre;

namespace {

class MenuClick : public tarrow_test::MenuGame {};

struct click_case {
    const char* label;
    double x, y;
    // Handed to click() unchanged. The table uses 0, 2 and 0x7f, and the expected button depends
    // on the point alone, so a hit must not vary with the mask.
    char mask;
    /* 0: nothing hit; 1: the first button (wide), 2: the second (right). */
    int hit;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// click_case. It makes a failure print the label instead of the raw bytes of the struct.
void PrintTo(const click_case& c, std::ostream* out) { *out << c.label; }

class ClickPosition : public tarrow_test::MenuGame, public testing::WithParamInterface<click_case> {};

}

/* Button 1 spans x (-0.25, 0.25), y (-0.05, 0.05); button 2 spans
 * x (0, 0.4), y (-0.05, 0.05): they overlap on (0, 0.25). */
TEST_P(ClickPosition, HitsTheSmallestVisibleIdContainingThePoint)
{
    // Positions are centres and sizes are full extents: x 0.2 with width 0.4 reaches from 0.2 -
    // 0.2 = 0 to 0.2 + 0.2 = 0.4.
    const uint32_t first = create_button("wide", 0.0f, 0.0f, 0.5f, 0.1f);
    const uint32_t second = create_button("right", 0.2f, 0.0f, 0.4f, 0.1f);
    // The overlap cases expect the smaller id to win, so they mean something only if the button
    // created first also has the smaller id.
    ASSERT_LT(first, second);
    const click_case& c = GetParam();
    click(c.x, c.y, c.mask);
    if (c.hit == 0) {
        EXPECT_TRUE(clicked.empty());
    } else {
        EXPECT_THAT(clicked, ElementsAre(c.hit == 1 ? first : second));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Points, ClickPosition,
    testing::Values(click_case{"CentreOfFirst", 0.0, 0.0, 0, 1}, click_case{"OverlapGoesToFirst", 0.1, 0.0, 0, 1},
                    click_case{"OnlySecond", 0.3, 0.0, 0, 2},
                    click_case{"LeftEdgeOfFirst", -0.25, 0.0, 0, 0},
                    click_case{"JustInsideLeftEdge", -0.2499, 0.0, 0, 1},
                    click_case{"RightEdgeOfFirstIsInsideSecond", 0.25, 0.0, 0, 2},
                    click_case{"RightEdgeOfSecond", 0.4, 0.0, 0, 0},
                    click_case{"TopEdge", 0.1, 0.05, 0, 0}, click_case{"BottomEdge", 0.1, -0.05, 0, 0},
                    click_case{"JustBelowTopEdge", 0.1, 0.0499, 0, 1}, click_case{"Above", 0.0, 0.3, 0, 0},
                    click_case{"FarOutsideTheWindow", 5.0, -7.0, 0, 0},
                    click_case{"RightButtonRelease", 0.0, 0.0, 2, 1},
                    click_case{"OtherButtonsStillHeld", 0.3, 0.0, 0x7f, 2},
                    /* Rounded to single precision before the test: lands on the edge. */
                    click_case{"RoundsOntoTheEdge", 0.4000000000000001, 0.0, 0, 0}),
    [](const testing::TestParamInfo<click_case>& info) { return std::string(info.param.label); });

TEST_F(MenuClick, HiddenButtonsDoNotReactAndShownOnesDo)
{
    // Both buttons cover the same rectangle, so only visibility and id order can decide which one
    // a click at the centre reaches.
    const uint32_t first = create_button("a", 0.0f, 0.0f, 0.5f, 0.5f);
    const uint32_t second = create_button("b", 0.0f, 0.0f, 0.5f, 0.5f);
    // The same map values are cast to element* here and to button* elsewhere, which agrees only
    // while base sits at the very start of button.
    element_hide(static_cast<element*>(map_find(&record->buttons, first)));
    click(0.0, 0.0);
    EXPECT_THAT(clicked, ElementsAre(second));
    element_hide(static_cast<element*>(map_find(&record->buttons, second)));
    click(0.0, 0.0);
    // The list of clicked ids grows over the whole test, so an unchanged list shows that the click
    // with both buttons hidden hit nothing.
    EXPECT_THAT(clicked, ElementsAre(second));
    element_show(static_cast<element*>(map_find(&record->buttons, first)));
    click(0.0, 0.0);
    EXPECT_THAT(clicked, ElementsAre(second, first));
}

TEST_F(MenuClick, CollisionWithAGivenButtonTestsOnlyThatButton)
{
    const uint32_t first = create_button("a", 0.0f, 0.0f, 0.5f, 0.5f);
    const uint32_t second = create_button("b", 0.5f, 0.0f, 0.5f, 0.5f);
    button* a = static_cast<button*>(map_find(&record->buttons, first));
    button* b = static_cast<button*>(map_find(&record->buttons, second));
    // Button b spans x 0.25 to 0.75 and a spans -0.25 to 0.25, so 0.6 lies in b alone. A null
    // button means that all visible ones are tried.
    EXPECT_EQ(button_collision(record, nullptr, 0.6f, 0.0f), b);
    EXPECT_EQ(button_collision(record, a, 0.6f, 0.0f), nullptr);
    EXPECT_EQ(button_collision(record, b, 0.6f, 0.0f), b);
    element_hide(&b->base);
    EXPECT_EQ(button_collision(record, b, 0.6f, 0.0f), nullptr);
    EXPECT_EQ(button_collision(record, nullptr, 0.6f, 0.0f), nullptr);
    /* A hidden button given: every visible button is tested instead. */
    EXPECT_EQ(button_collision(record, b, 0.2f, 0.0f), a);
}

TEST_F(MenuClick, ClickFiresTheEventThenCallsTheBoundServiceOnce)
{
    ASSERT_NE(load("name: main\nstart_screen: a\nscreens:\n  - name: a\n    buttons:\n"
                   "      - position: {x: 0, y: 0}\n        size: {x: 0.5, y: 0.5}\n"
                   "        action: {service: test.strings, argv: [first, second]}\n"),
              nullptr);
    const uint32_t id = static_cast<const button*>(record->buttons.data[0].value)->base.id;
    click(0.1, 0.1);
    EXPECT_THAT(clicked, ElementsAre(id));
    ASSERT_EQ(test_calls.size(), 1u);
    EXPECT_THAT(test_calls[0].arguments, ElementsAre("first", "Lsecond"));
    EXPECT_FALSE(test_calls[0].result_slot);
    // The button reaches only to 0.25 in both directions, so this click misses, and neither the
    // service nor the event may be counted a second time.
    click(0.9, 0.9);
    EXPECT_EQ(test_calls.size(), 1u);
    EXPECT_EQ(clicked.size(), 1u);
}

TEST_F(MenuClick, UnboundButtonOnlyFiresTheEvent)
{
    ASSERT_NE(load(k_example_menu), nullptr);
    click(0.0, -0.2); /* Quit */
    EXPECT_THAT(clicked, ElementsAre(find_button("Quit")->base.id));
    // Quit carries no service to call, so the event is the only trace of the click; both captions
    // also stay visible afterwards.
    EXPECT_TRUE(test_calls.empty());
    EXPECT_THAT(renderer.visible_texts(), testing::UnorderedElementsAre("Start", "Quit"));
}
