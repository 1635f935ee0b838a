/* Navigation of the menu without a window: the button a direction or Tab
 * reaches, a click as a press and a release on the same button, Back
 * through the stack of screens, the state looks and how they are shown, and
 * the state carried from one menu to its reloaded copy. */
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "menu_fixture.h"
#include "nav.h"
#include "style.h"

using testing::ElementsAre;
using testing::HasSubstr;

namespace {

/* GLFW's codes as "renderer_gl.key_press" carries them. */
const uint32_t k_tab = 258;
const uint32_t k_left_shift = 340;

// Adds helpers that fire the renderer's and the input plugin's events by name, so a test drives
// the menu through the same listeners as a running game, and helpers that read its state back as
// captions and screen names.
class MenuNav : public tarrow_test::MenuGame {
protected:
    // An event that does not exist fails the test with its name instead of being skipped. The
    // assertion leaves this helper only; the test that called it goes on.
    void fire(const char* name, void** argv)
    {
        event* e = event_get(g, name);
        ASSERT_NE(e, nullptr) << name;
        event_fire(e, argv);
    }
    // Input actions such as "input.up" carry no arguments, hence the null array.
    void key(const char* action) { fire(action, nullptr); }
    void glfw_key(uint32_t code, bool down)
    {
        void* argv[] = {&code};
        fire(down ? "renderer_gl.key_press" : "renderer_gl.key_release", argv);
    }
    // The key events carry just a key code, so the menu must remember from the earlier press that
    // Shift is down. Shift is therefore pressed before Tab and let go after it; without that last
    // release the next plain Tab would walk backwards too.
    void tab(bool shift)
    {
        if (shift) {
            glfw_key(k_left_shift, true);
        }
        glfw_key(k_tab, true);
        glfw_key(k_tab, false);
        if (shift) {
            glfw_key(k_left_shift, false);
        }
    }
    void move(double x, double y)
    {
        void* argv[] = {&x, &y};
        fire("renderer_gl.mouse_move", argv);
    }
    void press(uint32_t mouse_button)
    {
        void* argv[] = {&mouse_button};
        fire("renderer_gl.mouse_button_press", argv);
    }
    /* A release as the window reports it: the renderer's event and the
     * input plugin's click, in either order (the menu must not care). */
    void release(uint32_t mouse_button, char still_held, bool click_first)
    {
        // The click is sent at the pointer position the menu itself recorded, so a release happens
        // wherever the last move went. The mask still_held has bit 0 for the primary button and
        // bit 1 for the right one.
        void* argv[] = {&mouse_button};
        if (!click_first) {
            fire("renderer_gl.mouse_button_release", argv);
        }
        click(record->nav.pointer_x, record->nav.pointer_y, still_held);
        if (click_first) {
            fire("renderer_gl.mouse_button_release", argv);
        }
    }
    /* The caption of the focused button of menu m, "" for none. */
    std::string focused(const menu* m) const
    {
        // No focus and a button without a caption both give an empty string. Tests that must tell
        // these apart compare focus_id with 0 instead.
        const button* b = static_cast<const button*>(map_find(&record->buttons, m->focus_id));
        if (b == nullptr || b->text == nullptr) {
            return "";
        }
        std::string out;
        for (const wchar_t* c = b->text; *c != 0; ++c) {
            // Narrowing each wide character is enough here because the captions in these tests are
            // plain ASCII.
            out += static_cast<char>(*c);
        }
        return out;
    }
    std::string active_screen(const menu* m) const
    {
        const screen_info* info = menu_active_info(m);
        return info != nullptr ? info->name : "";
    }
    // Ids start at 1, so 0 stands for no such button. The hover field uses 0 for nothing as well,
    // so comparing the two means something only when the caption exists.
    uint32_t id_of(const char* caption) const
    {
        const button* b = find_button(caption);
        return b != nullptr ? b->base.id : 0;
    }
};

/* Seven buttons:     A(-0.5, 0.5)  B(0, 0.5)  C(0.5, 0.5)
 *                    D(-0.5, 0)                E(0.5, 0)
 *                          F(-0.2, -0.5)  G(0.3, -0.5)
 * listed in that file order, the screen focusing the one named first. B is
 * nearer to D than E is, and within the cone to the right of D (dx 0.5
 * scaled by 4/3 against dy 0.5), so D right gives B. */
std::string layout_menu(const std::string& first_focus)
{
    struct place {
        const char* name;
        const char* x;
        const char* y;
    };
    const place places[] = {{"A", "-0.5", "0.5"}, {"B", "0", "0.5"},     {"C", "0.5", "0.5"},  {"D", "-0.5", "0"},
                            {"E", "0.5", "0"},     {"F", "-0.2", "-0.5"}, {"G", "0.3", "-0.5"}};
    std::string yaml = "name: grid\nstart_screen: s\nscreens:\n  - name: s\n";
    // With an empty name no focus key is written at all, which leaves the screen without a chosen
    // first button.
    if (!first_focus.empty()) {
        yaml += "    focus: " + first_focus + "\n";
    }
    yaml += "    buttons:\n";
    for (const place& p : places) {
        // Each button is bound to the same recording service, so a test can see an activation in
        // test_calls without the screen changing.
        yaml += std::string("      - text: ") + p.name + "\n        position: {x: " + p.x + ", y: " + p.y +
                "}\n        size: {x: 0.2, y: 0.1}\n        action: {service: test.nothing}\n";
    }
    return yaml;
}

// One move on the grid. When expected equals from, no button lies in the cone that way and the
// focus must stay put.
struct direction_case {
    const char* from;
    const char* action; /* "input.up" ... */
    const char* expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// type. Without it a failure would show the raw bytes of the struct.
void PrintTo(const direction_case& c, std::ostream* out) { *out << c.from << " " << c.action; }

class Direction : public MenuNav, public testing::WithParamInterface<direction_case> {};

}

TEST_P(Direction, MovesToTheNearestButtonInTheCone)
{
    const direction_case& c = GetParam();
    menu* m = load(layout_menu(c.from));
    ASSERT_NE(m, nullptr) << log;
    key("input.left"); /* the first key only shows the focus */
    // Guards the move below: if the starting button were not focused, a wrong result would say
    // nothing about the direction.
    ASSERT_EQ(focused(m), c.from);
    key(c.action);
    EXPECT_EQ(focused(m), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Grid, Direction,
    testing::Values(direction_case{"B", "input.down", "F"}, direction_case{"A", "input.right", "B"},
                    direction_case{"A", "input.down", "D"}, direction_case{"D", "input.up", "A"},
                    direction_case{"D", "input.right", "B"}, direction_case{"E", "input.left", "B"},
                    direction_case{"C", "input.left", "B"}, direction_case{"F", "input.right", "G"},
                    direction_case{"F", "input.up", "D"}, direction_case{"G", "input.up", "E"},
                    direction_case{"E", "input.down", "G"}, direction_case{"A", "input.up", "A"},
                    direction_case{"C", "input.right", "C"}, direction_case{"G", "input.down", "G"}),
    [](const testing::TestParamInfo<direction_case>& info) {
        // Adding 6 skips "input.", so "A" with "input.right" becomes "A_right". The dot has to go
        // because test names may hold only letters, digits and underscores.
        return std::string(info.param.from) + "_" + (info.param.action + 6);
    });

// A candidate is x, y and its place in the file. The result is an index into the array passed in,
// not a file place, and -1 means that nothing qualifies.
TEST(NavNearest, TiesGoToTheEarlierInFileOrderAndTheConeEdgeCounts)
{
    /* From (0, 0) up: two at the same distance; the later index is earlier in the file. */
    const nav_candidate tie[] = {{0.0f, 0.0f, 0}, {-0.1f, 0.5f, 2}, {0.1f, 0.5f, 1}};
    // Both candidates are 0.1 aside and 0.5 up. Index 1 has file place 2 and index 2 has file
    // place 1, so index 2 is returned although it comes later in the array.
    EXPECT_EQ(nav_nearest(tie, 3, 0, NAV_UP, 1.0f), 2);
    /* On the cone's edge (|dx| == dy) counts; just outside does not. */
    const nav_candidate edge[] = {{0.0f, 0.0f, 0}, {0.5f, 0.5f, 1}};
    EXPECT_EQ(nav_nearest(edge, 2, 0, NAV_UP, 1.0f), 1);
    EXPECT_EQ(nav_nearest(edge, 2, 0, NAV_RIGHT, 1.0f), 1);
    // The last argument stretches x: 0.5 times 1.01 is 0.505, just more than the 0.5 upwards, so
    // the candidate falls out of the cone.
    EXPECT_EQ(nav_nearest(edge, 2, 0, NAV_UP, 1.01f), -1);
    EXPECT_EQ(nav_nearest(edge, 2, 0, NAV_DOWN, 1.0f), -1);
    // A starting index beyond the count gives -1 instead of reading past the array, and so does a
    // list that holds nothing but the start itself.
    EXPECT_EQ(nav_nearest(edge, 2, 5, NAV_UP, 1.0f), -1);
    EXPECT_EQ(nav_nearest(edge, 1, 0, NAV_UP, 1.0f), -1);
}

// Sorted by file place the candidates run 1, 3, 0, 2 by array index. The places 0, 1, 2 and 7 have
// a gap, so the next button is the one with the next larger place, not the place plus one.
TEST(NavTab, FollowsFileOrderAndWraps)
{
    const nav_candidate c[] = {{0, 0, 2}, {0, 0, 0}, {0, 0, 7}, {0, 0, 1}};
    EXPECT_EQ(nav_tab(c, 4, 1, false), 3);
    EXPECT_EQ(nav_tab(c, 4, 3, false), 0);
    EXPECT_EQ(nav_tab(c, 4, 2, false), 1); /* wraps to the first */
    EXPECT_EQ(nav_tab(c, 4, 1, true), 2);  /* wraps to the last */
    EXPECT_EQ(nav_tab(c, 4, 0, true), 3);
    // An index equal to the count stands for no current button, so going forwards enters at the
    // first in the file and going backwards at the last.
    EXPECT_EQ(nav_tab(c, 4, 4, false), 1); /* from none: the first */
    EXPECT_EQ(nav_tab(c, 4, 4, true), 2);  /* from none: the last */
    EXPECT_EQ(nav_tab(c, 0, 0, false), -1);
}

// The first key uses up its direction: it puts the focus on A and does not move on from there. The
// second one moves down to D.
TEST_F(MenuNav, NothingIsFocusedUntilAKeyThenTheFirstInFileOrder)
{
    menu* m = load(layout_menu(""));
    ASSERT_NE(m, nullptr) << log;
    EXPECT_EQ(m->focus_id, 0u);
    key("input.down");
    EXPECT_EQ(focused(m), "A");
    key("input.down");
    EXPECT_EQ(focused(m), "D");
}

TEST_F(MenuNav, TabAndShiftTabWalkTheFileOrder)
{
    menu* m = load(layout_menu(""));
    ASSERT_NE(m, nullptr) << log;
    tab(false);
    std::vector<std::string> seen = {focused(m)};
    // The first Tab above only brings the focus to A. Seven more visit the other six buttons and
    // wrap to A again, which makes eight captions.
    for (int i = 0; i < 7; ++i) {
        tab(false);
        seen.push_back(focused(m));
    }
    EXPECT_THAT(seen, ElementsAre("A", "B", "C", "D", "E", "F", "G", "A"));
    tab(true);
    EXPECT_EQ(focused(m), "G");
    tab(true);
    EXPECT_EQ(focused(m), "F");
    // A plain Tab goes forwards again after two with Shift, so the release of Shift was noticed.
    tab(false);
    EXPECT_EQ(focused(m), "G");
}

// The word "two" is the name of the second button and the caption of the third. The focus must
// land on the second, recognised by its caption "other".
TEST_F(MenuNav, FocusNamesAButtonByItsNameBeforeItsText)
{
    menu* m = load("name: n\nstart_screen: s\nscreens:\n  - name: s\n    focus: two\n    buttons:\n"
                   "      - {text: one, position: {x: 0, y: 0.5}, size: {x: 0.2, y: 0.1}}\n"
                   "      - {text: other, name: two, position: {x: 0, y: 0}, size: {x: 0.2, y: 0.1}}\n"
                   "      - {text: two, position: {x: 0, y: -0.5}, size: {x: 0.2, y: 0.1}}\n");
    ASSERT_NE(m, nullptr) << log;
    key("input.up");
    EXPECT_EQ(focused(m), "other");
}

TEST_F(MenuNav, ActionActivatesTheFocusedButtonAsAClickDoes)
{
    menu* m = load(tarrow_test::k_example_menu);
    ASSERT_NE(m, nullptr) << log;
    key("input.action"); /* only shows the focus: Start */
    EXPECT_TRUE(clicked.empty());
    EXPECT_EQ(focused(m), "Start");
    key("input.down");
    EXPECT_EQ(focused(m), "Quit");
    // Goes back to Start, because Quit has no action and would not show a change of screen.
    key("input.up");
    key("input.action");
    EXPECT_THAT(clicked, ElementsAre(id_of("Start")));
    EXPECT_EQ(active_screen(m), "options");
    /* The new screen's first button has the focus at once. */
    EXPECT_EQ(focused(m), "Back");
    // The focus is already shown by now, so this one key activates Back; the new screen does not
    // ask for another key to show it first.
    key("input.action");
    EXPECT_EQ(active_screen(m), "title");
    EXPECT_EQ(clicked.size(), 2u);
}

// The first press of the action key shows the focus on C and the second activates it, so two keys
// give one click and one call. The call passes no place for a result.
TEST_F(MenuNav, ActionCallsTheBoundServiceOnce)
{
    menu* m = load(layout_menu("C"));
    ASSERT_NE(m, nullptr) << log;
    key("input.action");
    key("input.action");
    EXPECT_THAT(clicked, ElementsAre(id_of("C")));
    ASSERT_EQ(test_calls.size(), 1u);
    EXPECT_EQ(test_calls[0].service, "test.nothing");
    EXPECT_FALSE(test_calls[0].result_slot);
}

// The menu has no start_screen, so it is loaded but shows nothing. Keys then have no menu to act
// on, and must not reach the hidden button.
TEST_F(MenuNav, KeysWithoutAShownScreenDoNothing)
{
    ASSERT_NE(load("name: n\nscreens:\n  - name: s\n    buttons:\n"
                   "      - {text: a, position: {x: 0, y: 0}, size: {x: 0.2, y: 0.1}}\n"),
              nullptr);
    for (const char* action : {"input.up", "input.action", "input.cancel"}) {
        key(action);
    }
    tab(false);
    EXPECT_TRUE(clicked.empty());
}

// Hover and focus are separate: hover_id drops to 0 as soon as the pointer leaves, while the focus
// remains as the place from which the keys go on.
TEST_F(MenuNav, ThePointerFocusesTheButtonItIsOver)
{
    menu* m = load(tarrow_test::k_example_menu);
    ASSERT_NE(m, nullptr) << log;
    move(0.0, -0.2);
    EXPECT_EQ(record->nav.hover_id, id_of("Quit"));
    EXPECT_EQ(focused(m), "Quit");
    move(0.9, 0.9);
    EXPECT_EQ(record->nav.hover_id, 0u);
    EXPECT_EQ(focused(m), "Quit"); /* the focus stays where the pointer left it */
    key("input.up");
    EXPECT_EQ(focused(m), "Quit"); /* the first key shows it */
    key("input.up");
    EXPECT_EQ(focused(m), "Start");
}

namespace {

/* One step of a pointer sequence over the example menu's title screen. */
struct pointer_step {
    // Decides which of the other fields count: a move reads x and y, a press the mouse button, a
    // release the mouse button and the mask.
    char kind; /* 'm' move, 'p' press, 'r' release */
    double x, y;
    uint32_t mouse_button;
    char still_held; /* for 'r': the mask of buttons still down */
};

// A sequence with the one button it should click. As the expectation is a single caption, a case
// can ask for one click or none, not for several.
struct pairing_case {
    const char* label;
    std::vector<pointer_step> steps;
    const char* clicked; /* caption, or "" for nothing */
};

void PrintTo(const pairing_case& c, std::ostream* out) { *out << c.label; }

// The heights of the two buttons on the example menu's title screen; x 0 lies on both and (0.9,
// 0.9) on neither.
const double k_start_y = 0.2;
const double k_quit_y = -0.2;

// Short builders that keep the case table readable. A release has no position of its own: it
// happens where the last move left the pointer.
pointer_step at(double x, double y) { return {'m', x, y, 0, 0}; }
pointer_step down(uint32_t n = 0) { return {'p', 0, 0, n, 0}; }
pointer_step up(uint32_t n = 0, char held = 0) { return {'r', 0, 0, n, held}; }

// The bool tells whether the input plugin's click arrives before the renderer's release event.
// Both orders must give the same result.
class Pairing : public MenuNav, public testing::WithParamInterface<std::tuple<pairing_case, bool>> {};

}

TEST_P(Pairing, AClickIsAPressAndAReleaseOnTheSameButton)
{
    const auto& [c, click_first] = GetParam();
    menu* m = load(tarrow_test::k_example_menu);
    ASSERT_NE(m, nullptr) << log;
    for (const pointer_step& s : c.steps) {
        if (s.kind == 'm') {
            move(s.x, s.y);
        } else if (s.kind == 'p') {
            press(s.mouse_button);
        } else {
            release(s.mouse_button, s.still_held, click_first);
        }
    }
    if (*c.clicked == '\0') {
        EXPECT_TRUE(clicked.empty());
        // Start would have switched to options, so a screen still at title confirms that no action
        // ran, beyond no event having been fired.
        EXPECT_EQ(active_screen(m), "title");
    } else {
        EXPECT_THAT(clicked, ElementsAre(id_of(c.clicked)));
    }
    // Checked after each sequence, including those that click nothing: a press left armed could
    // pair with a later, unrelated release.
    EXPECT_EQ(record->nav.pressed_id, 0u) << "no press is left armed";
}

// Nine sequences in both event orders make 18 tests. In up(1, 1) the right button is released
// while bit 0 says the primary is still down, and this must not use up the primary's press. In
// up(0, 2) the primary is released while bit 1 says the right one is held, and this must still
// click.
INSTANTIATE_TEST_SUITE_P(
    Sequences, Pairing,
    testing::Combine(
        testing::Values(
            pairing_case{"SameButton", {at(0, k_quit_y), down(), up()}, "Quit"},
            pairing_case{"PressStartReleaseQuit", {at(0, k_start_y), down(), at(0, k_quit_y), up()}, ""},
            pairing_case{"PressBesideReleaseOnQuit", {at(0.9, 0.9), down(), at(0, k_quit_y), up()}, ""},
            pairing_case{"PressQuitReleaseBeside", {at(0, k_quit_y), down(), at(0.9, 0.9), up()}, ""},
            pairing_case{"AwayAndBackBeforeTheRelease",
                         {at(0, k_quit_y), down(), at(0.9, 0.9), at(0.1, k_quit_y), up()},
                         "Quit"},
            pairing_case{"RightButtonOnly", {at(0, k_quit_y), down(1), up(1)}, ""},
            pairing_case{"RightReleasedWhilePrimaryHeld",
                         {at(0, k_quit_y), down(), down(1), up(1, 1), up()},
                         "Quit"},
            pairing_case{"PrimaryReleasedWhileRightHeld", {at(0, k_quit_y), down(1), down(), up(0, 2)}, "Quit"},
            pairing_case{"OnlyOneClickPerPress", {at(0, k_quit_y), down(), up(), up()}, "Quit"}),
        testing::Bool()),
    [](const testing::TestParamInfo<std::tuple<pairing_case, bool>>& info) {
        // The suffix keeps the names apart, since each label occurs once for either order.
        return std::string(std::get<0>(info.param).label) + (std::get<1>(info.param) ? "ClickFirst" : "ClickLast");
    });

// An input source that never reports presses can still click, because a lone release counts until
// the first press event. After that, even a press of another mouse button makes a release without
// its own press do nothing.
TEST_F(MenuNav, ReleasesAloneClickUntilAPressIsSeen)
{
    ASSERT_NE(load(tarrow_test::k_example_menu), nullptr) << log;
    click(0.0, k_quit_y, 2);
    EXPECT_THAT(clicked, ElementsAre(id_of("Quit")));
    press(1);
    click(0.0, k_quit_y, 0);
    EXPECT_EQ(clicked.size(), 1u) << "a press was seen: a release pairs with a press now";
}

// The click arrives first and switches to options, then the release event follows on the new
// screen. It must not count as a second click there, so one click is expected in total.
TEST_F(MenuNav, APairedClickCallsTheBoundServiceOnce)
{
    menu* m = load(tarrow_test::k_example_menu);
    ASSERT_NE(m, nullptr) << log;
    move(0.0, k_start_y);
    press(0);
    release(0, 0, true);
    EXPECT_THAT(clicked, ElementsAre(id_of("Start")));
    EXPECT_EQ(active_screen(m), "options");
}

namespace {

// Each screen leads to the next, with its button in the same place. Several tests edit this text
// by searching for a line such as "  - name: c" and replacing its 12 characters, newline included,
// so the indentation and spelling must not change without them.
const char* const k_three_screens = R"(name: deep
start_screen: a
screens:
  - name: a
    buttons:
      - {text: to b, position: {x: 0, y: 0}, size: {x: 0.2, y: 0.1}, action: {service: menu.set_active_screen, argv: [deep, b]}}
  - name: b
    buttons:
      - {text: to c, position: {x: 0, y: 0}, size: {x: 0.2, y: 0.1}, action: {service: menu.set_active_screen, argv: [deep, c]}}
  - name: c
    buttons:
      - {text: in c, position: {x: 0, y: 0}, size: {x: 0.2, y: 0.1}}
)";

// Switches through the service, as a bound button or another plugin would, so the screen being
// left goes onto the back stack.
void set_screen(tarrow_test::MenuGame& game, const char* menu_name, const char* screen_name)
{
    void* argv[] = {const_cast<char*>(menu_name), const_cast<char*>(screen_name)};
    game.call("menu.set_active_screen", nullptr, argv);
}

}

TEST_F(MenuNav, CancelReturnsThroughTheScreensVisited)
{
    menu* m = load(k_three_screens);
    ASSERT_NE(m, nullptr) << log;
    // The stack is empty on the start screen, and Back must then leave the screen showing instead
    // of hiding it.
    key("input.cancel");
    EXPECT_EQ(active_screen(m), "a") << "nothing to go back to";
    set_screen(*this, "deep", "b");
    set_screen(*this, "deep", "c");
    // The two entries are a and b, the screens left behind; the one being shown is not on the
    // stack.
    EXPECT_EQ(m->back_count, 2u);
    key("input.cancel");
    EXPECT_EQ(active_screen(m), "b");
    key("input.cancel");
    EXPECT_EQ(active_screen(m), "a");
    key("input.cancel");
    EXPECT_EQ(active_screen(m), "a");
    EXPECT_TRUE(test_calls.empty());
}

// Neither showing a again nor asking for an unknown screen leaves the current one, so neither may
// add an entry that would make Back appear to do nothing.
TEST_F(MenuNav, ReshowingTheActiveScreenPushesNothing)
{
    menu* m = load(k_three_screens);
    ASSERT_NE(m, nullptr) << log;
    set_screen(*this, "deep", "a");
    set_screen(*this, "deep", "nowhere");
    EXPECT_EQ(m->back_count, 0u);
}

TEST_F(MenuNav, TheBackStackKeepsTheLatestScreens)
{
    menu* m = load(k_three_screens);
    ASSERT_NE(m, nullptr) << log;
    // Each switch pushes the screen being left: a for i = 0, then b for odd i and c for the later
    // even ones. Eight more pushes than the stack can hold drop the entries of i = 0 to 7, so the
    // oldest one kept is that of i = 8, which is c.
    for (uint32_t i = 0; i < k_back_depth + 8; ++i) {
        set_screen(*this, "deep", i % 2 == 0 ? "b" : "c");
    }
    EXPECT_EQ(m->back_count, k_back_depth);
    uint32_t steps = 0;
    // Ends only because each cancel takes one entry off; the count of steps then shows that none
    // was skipped.
    while (m->back_count > 0) {
        key("input.cancel");
        ++steps;
    }
    EXPECT_EQ(steps, k_back_depth);
    EXPECT_EQ(active_screen(m), "c") << "the oldest screens were dropped";
}

TEST_F(MenuNav, AScreensBackTargetWinsOverTheStack)
{
    std::string yaml = k_three_screens;
    // Puts a back key under screen c by replacing its name line with two lines. If the line were
    // not found, replace would throw, so a changed menu text cannot go unnoticed.
    yaml.replace(yaml.find("  - name: c\n"), 12, "  - name: c\n    back: a\n");
    menu* m = load(yaml);
    ASSERT_NE(m, nullptr) << log;
    // Leaves a and b on the stack, so plain Back from c would give b. Ending on a shows that the
    // screen's own target was used.
    set_screen(*this, "deep", "b");
    set_screen(*this, "deep", "c");
    key("input.cancel");
    EXPECT_EQ(active_screen(m), "a");
}

TEST_F(MenuNav, ABackTargetNamingNoScreenIsWarnedAndIgnored)
{
    std::string yaml = k_three_screens;
    yaml.replace(yaml.find("  - name: c\n"), 12, "  - name: c\n    back: nowhere\n");
    menu* m = load(yaml);
    ASSERT_NE(m, nullptr) << log;
    EXPECT_THAT(log, HasSubstr(tarrow_test::menu_line(
                         "warning", "Screen \"c\" in \"" + loaded_path +
                                        "\" names \"nowhere\" as its back screen, which the menu does not have; "
                                        "it is ignored.")));
    set_screen(*this, "deep", "b");
    set_screen(*this, "deep", "c");
    // With its target ignored, c behaves like a screen that names none and returns to the one
    // visited before it.
    key("input.cancel");
    EXPECT_EQ(active_screen(m), "b");
}

// The binding takes the place of going back: the stack holds a, yet b stays. It is not a button,
// so no click event is fired either.
TEST_F(MenuNav, ACancelBindingIsCalledInsteadOfGoingBack)
{
    std::string yaml = k_three_screens;
    yaml.replace(yaml.find("  - name: b\n"), 12,
                 "  - name: b\n    cancel: {service: test.three, argv: [x, y, z]}\n");
    menu* m = load(yaml);
    ASSERT_NE(m, nullptr) << log;
    set_screen(*this, "deep", "b");
    key("input.cancel");
    EXPECT_EQ(active_screen(m), "b");
    ASSERT_EQ(test_calls.size(), 1u);
    EXPECT_EQ(test_calls[0].service, "test.three");
    EXPECT_THAT(test_calls[0].arguments, ElementsAre("x", "y", "z"));
    EXPECT_TRUE(clicked.empty());
}

TEST_F(MenuNav, ACancelBindingThatCannotBeMadeIsWarnedAndBackUsesTheStack)
{
    std::string yaml = k_three_screens;
    yaml.replace(yaml.find("  - name: b\n"), 12, "  - name: b\n    cancel: {service: no.such.service}\n");
    yaml.replace(yaml.find("  - name: c\n"), 12, "  - name: c\n    cancel: {service: test.three, argv: [x]}\n");
    menu* m = load(yaml);
    ASSERT_NE(m, nullptr) << log;
    // The middle part shared by both warnings. It closes the quote around the screen's name and
    // opens the one around the service's, so the pieces before and after it look unbalanced.
    const std::string in_file = "\" in \"" + loaded_path + "\" is not bound to service \"";
    EXPECT_THAT(log, HasSubstr(tarrow_test::menu_line(
                         "warning", "The cancel binding of screen \"b" + in_file + "no.such.service\": no plugin offers it")));
    EXPECT_THAT(log, HasSubstr(tarrow_test::menu_line(
                         "warning", "The cancel binding of screen \"c" + in_file +
                                        "test.three\": it takes 3 arguments, the file gives 1")));
    // Visits both screens with a refused binding, so each cancel below has to fall back to the
    // stack: from c to b, then from b to a.
    set_screen(*this, "deep", "b");
    set_screen(*this, "deep", "c");
    key("input.cancel");
    EXPECT_EQ(active_screen(m), "b");
    key("input.cancel");
    EXPECT_EQ(active_screen(m), "a");
    EXPECT_TRUE(test_calls.empty());
}

// Both menus show a screen at the same time. The cancel must reach the one loaded last and leave
// the other as it was.
TEST_F(MenuNav, KeysGoToTheLatestMenuShowingAScreen)
{
    menu* first = load(tarrow_test::k_example_menu);
    ASSERT_NE(first, nullptr) << log;
    menu* second = load(k_three_screens);
    ASSERT_NE(second, nullptr) << log;
    set_screen(*this, "deep", "b");
    key("input.cancel");
    EXPECT_EQ(active_screen(second), "a");
    EXPECT_EQ(active_screen(first), "title");
}

// State moves by name because the reloaded menu has new elements with new ids. The old menu is on
// b with a on its stack and "to c" focused, while the new text has no screen a and starts on c.
TEST_F(MenuNav, CarryKeepsTheScreenTheStackAndTheFocusByName)
{
    menu* old_menu = load(k_three_screens);
    ASSERT_NE(old_menu, nullptr) << log;
    set_screen(*this, "deep", "b");
    // This key only shows the focus on the one button of b; there has to be a focus for the copy
    // to take over.
    key("input.down");
    ASSERT_EQ(focused(old_menu), "to c");
    std::string yaml = k_three_screens;
    // Renames screen a, and the next replacement moves the start to c so that the new menu still
    // has a valid start screen. Landing on b afterwards can then come only from the carried state.
    yaml.replace(yaml.find("  - name: a\n"), 12, "  - name: gone\n");
    yaml.replace(yaml.find("start_screen: a"), 15, "start_screen: c");
    menu* new_menu = load(yaml);
    ASSERT_NE(new_menu, nullptr) << log;
    menu_carry_state(old_menu, new_menu);
    EXPECT_EQ(active_screen(new_menu), "b");
    EXPECT_EQ(new_menu->back_count, 0u) << "screen a is no longer in the menu";
    EXPECT_EQ(focused(new_menu), "to c");
    // Both menus exist side by side here, so equal ids would mean that the new menu points at the
    // old one's button.
    EXPECT_NE(new_menu->focus_id, old_menu->focus_id);
}

TEST_F(MenuNav, CarryToAMenuWithoutTheScreenKeepsItsStartScreen)
{
    menu* old_menu = load(k_three_screens);
    ASSERT_NE(old_menu, nullptr) << log;
    set_screen(*this, "deep", "c");
    menu* new_menu = load(tarrow_test::k_example_menu);
    ASSERT_NE(new_menu, nullptr) << log;
    menu_carry_state(old_menu, new_menu);
    EXPECT_EQ(active_screen(new_menu), "title");
    EXPECT_EQ(new_menu->focus_id, 0u);
    // A null old menu is accepted and changes nothing.
    menu_carry_state(nullptr, new_menu);
    EXPECT_EQ(active_screen(new_menu), "title");
}

// Six hex digits get a full alpha, so "#FFD040" becomes 0xFFD040FF, while eight are taken as they
// are. Plain numbers may be hex or decimal up to 32 bits. A wrong digit count, a larger number, a
// sign and trailing characters are refused.
TEST(StyleColour, ParsesHashFormsAndColourWords)
{
    struct colour_case {
        const char* text;
        bool ok;
        uint32_t value;
    };
    const colour_case cases[] = {
        {"#FFD040", true, 0xFFD040FFu}, {"#ffd04080", true, 0xFFD04080u}, {"0x11223344", true, 0x11223344u},
        {"4294967295", true, 0xFFFFFFFFu}, {"#FFD04", false, 0},        {"#GGGGGG", false, 0},
        {"red", false, 0},              {"0x1FFFFFFFF", false, 0},       {"-1", false, 0},
        {"", false, 0},                 {"#", false, 0},                 {"12 ", false, 0},
    };
    for (const colour_case& c : cases) {
        // A value no case expects, so it shows that a refused text leaves the caller's colour
        // untouched. The style code can then keep its earlier value.
        uint32_t out = 0xDEADBEEFu;
        EXPECT_EQ(style_parse_colour(c.text, &out), c.ok) << c.text;
        EXPECT_EQ(out, c.ok ? c.value : 0xDEADBEEFu) << c.text;
    }
    EXPECT_FALSE(style_parse_colour(nullptr, nullptr));
}

namespace {

/* With the fills the state looks are drawn. */
class MenuLooks : public MenuNav {
protected:
    bool with_fills() const override { return true; }
    /* Which state collection of the button is visible: 0 focus, 1 hover,
     * 2 pressed, -1 none; -2 when more than one is. */
    int shown_state(const char* caption) const
    {
        const button* b = find_button(caption);
        int shown = -1;
        // The first visible look sets the result to its index and another one turns it into -2,
        // which stays -2 for a third. Looks not drawn yet have id 0 and are not found, so they
        // count as hidden.
        for (int s = 0; s < STATE_COUNT; ++s) {
            const auto found = renderer.shapes.find(b->state_shapes[s]);
            if (found != renderer.shapes.end() && found->second.visible) {
                shown = shown == -1 ? s : -2;
            }
        }
        return shown;
    }
    // Throws when the look has not been drawn, so a test must bring the button into that state
    // once before it asks.
    const tarrow_test::stand_in_shapes& look(const char* caption, button_state s) const
    {
        return renderer.shapes.at(find_button(caption)->state_shapes[s]);
    }
};

}

TEST_F(MenuLooks, EachStateIsDrawnWhenItFirstHoldsAndShownOnlyWhenItHolds)
{
    ASSERT_NE(load(tarrow_test::k_example_menu), nullptr) << log;
    // Taken after loading, so the drawing of the buttons themselves is left out and the later
    // difference counts state looks alone.
    const size_t begins = renderer.calls_of("shapes_2d_begin").size();
    for (const char* caption : {"Start", "Quit", "Back"}) {
        EXPECT_EQ(shown_state(caption), -1) << caption;
        EXPECT_THAT(find_button(caption)->state_shapes, ElementsAre(0u, 0u, 0u)) << "no look before its state";
    }
    move(0.0, -0.2);
    EXPECT_EQ(shown_state("Quit"), STATE_HOVER);
    press(0);
    EXPECT_EQ(shown_state("Quit"), STATE_PRESSED);
    move(0.9, 0.9);
    EXPECT_EQ(shown_state("Quit"), -1) << "pressed, but the pointer left: no look until it comes back";
    move(0.0, -0.2);
    EXPECT_EQ(shown_state("Quit"), STATE_PRESSED);
    release(0, 0, true);
    EXPECT_EQ(shown_state("Quit"), STATE_HOVER);
    move(0.9, 0.9);
    EXPECT_EQ(shown_state("Quit"), -1) << "focused, but no key was used yet";
    // The pointer had already moved the focus to Quit, but it is shown only once the keys are in
    // use. This key therefore shows it there, and the next one moves it to Start.
    key("input.up");
    EXPECT_EQ(shown_state("Quit"), STATE_FOCUS);
    key("input.up");
    EXPECT_EQ(shown_state("Quit"), -1);
    EXPECT_EQ(shown_state("Start"), STATE_FOCUS);
    EXPECT_EQ(shown_state("Back"), -1);
    const size_t drawn = renderer.calls_of("shapes_2d_begin").size();
    EXPECT_EQ(drawn, begins + 4) << "Quit hovered, pressed and focused, Start focused: four looks";
    // Goes through hover, press and focus a second time. The looks already exist, so the number of
    // collections begun must not grow.
    move(0.0, -0.2);
    press(0);
    release(0, 0, true);
    move(0.9, 0.9);
    key("input.up");
    EXPECT_EQ(renderer.calls_of("shapes_2d_begin").size(), drawn) << "once drawn, state changes only show and hide";
}

// The focus look belongs to the screen on show. Switching hides Start's look with its screen and
// shows Back's at once, and returning swaps them again without a further key to reveal the focus.
TEST_F(MenuLooks, HiddenScreensShowNoState)
{
    menu* m = load(tarrow_test::k_example_menu);
    ASSERT_NE(m, nullptr) << log;
    key("input.down");
    ASSERT_EQ(shown_state("Start"), STATE_FOCUS);
    key("input.action");
    ASSERT_EQ(active_screen(m), "options");
    EXPECT_EQ(shown_state("Start"), -1);
    EXPECT_EQ(shown_state("Back"), STATE_FOCUS);
    key("input.cancel");
    EXPECT_EQ(active_screen(m), "title");
    EXPECT_EQ(shown_state("Back"), -1);
    EXPECT_EQ(shown_state("Start"), STATE_FOCUS);
}

// Styles are merged value by value: defaults first, then the screen's, then the button's. For
// "own", hover takes its fill 0x10203040 from the screen and its outline 0xFF0000FF from the
// button; "plain" takes the same fill but keeps the default outline.
TEST_F(MenuLooks, DefaultsScreenStylesAndButtonStylesLayer)
{
    ASSERT_NE(load("name: n\nstart_screen: s\nscreens:\n  - name: s\n"
                   "    style: {hover: {fill: \"#10203040\", outline_width: 1}}\n    buttons:\n"
                   "      - {text: plain, position: {x: 0, y: 0.5}, size: {x: 0.5, y: 0.2}}\n"
                   "      - text: own\n        position: {x: 0, y: 0}\n        size: {x: 0.5, y: 0.2}\n"
                   "        style:\n          hover: {outline: \"#FF0000\"}\n"
                   "          pressed: {fill: \"0x00000000\", outline_width: 0}\n"
                   "          focus: {radius: 6}\n"),
              nullptr)
        << log;
    EXPECT_EQ(log.find("[warning]"), std::string::npos) << log;
    /* Each look is drawn when its state first comes: hover both buttons,
     * press "own", then focus both with the keys. */
    move(0.0, 0.5);
    move(0.0, 0.0);
    press(0);
    release(0, 0, true);
    move(0.9, 0.9);
    key("input.up");
    EXPECT_EQ(shown_state("own"), STATE_FOCUS) << "the first key shows the focus the pointer left";
    key("input.up");
    EXPECT_EQ(shown_state("plain"), STATE_FOCUS);
    const auto& plain_hover = look("plain", STATE_HOVER);
    EXPECT_THAT(plain_hover.fill_colours, ElementsAre(0x10203040u));
    EXPECT_THAT(plain_hover.colours, ElementsAre(k_default_style.looks[STATE_HOVER].outline));
    // Fills are given as centre and size, while the outline boxes checked further down are given
    // as two opposite corners.
    EXPECT_THAT(plain_hover.fills, ElementsAre(ElementsAre(0.0f, 0.5f, 0.5f, 0.2f)));
    const auto& own_hover = look("own", STATE_HOVER);
    EXPECT_THAT(own_hover.fill_colours, ElementsAre(0x10203040u));
    EXPECT_THAT(own_hover.colours, ElementsAre(0xFF0000FFu));
    /* A look that draws nothing has no collection. */
    EXPECT_EQ(find_button("own")->state_shapes[STATE_PRESSED], 0u);
    /* Rounded corners go through the rounded fill, with the radius. */
    const auto rounded = renderer.calls_of("fill_rounded_box_2d");
    // Only the focus look of "own" has a radius, so one rounded fill is expected among the looks
    // drawn so far.
    ASSERT_EQ(rounded.size(), 1u);
    EXPECT_THAT(rounded[0].numbers, ElementsAre(0.0f, 0.0f, 0.5f, 0.2f, 6.0f));
    EXPECT_EQ(rounded[0].words[0], k_default_style.looks[STATE_FOCUS].fill);
    /* The default focus outline: two boxes a pixel apart (800 by 600). */
    const auto& plain_focus = look("plain", STATE_FOCUS);
    ASSERT_EQ(plain_focus.boxes.size(), 2u);
    EXPECT_THAT(plain_focus.boxes[0], ElementsAre(-0.25f, 0.4f, 0.25f, 0.6f));
    // The window spans 2 units, so a pixel is 2/800 across and 2/600 up. The second box lies one
    // pixel inside the first: its left edge moves from -0.25 to -0.2475 and its lower edge from
    // 0.4 to about 0.4033.
    EXPECT_FLOAT_EQ(plain_focus.boxes[1][0], -0.25f + 2.0f / 800.0f);
    EXPECT_FLOAT_EQ(plain_focus.boxes[1][1], 0.4f + 2.0f / 600.0f);
}

// A bad value costs a warning and nothing more: the menu still loads, and each refused key keeps
// the value of the layer before it, here the default.
TEST_F(MenuLooks, BadStyleValuesAreWarnedAndTheDefaultKept)
{
    ASSERT_NE(load("name: n\nstart_screen: s\nscreens:\n  - name: s\n    buttons:\n"
                   "      - text: Go\n        position: {x: 0, y: 0}\n        size: {x: 0.5, y: 0.2}\n"
                   "        style: {hover: {fill: reddish, outline_width: 99, radius: -3}}\n"),
              nullptr)
        << log;
    const std::string where = "\" of button \"Go\" of screen \"s\" in \"" + loaded_path + "\" ";
    move(0.0, 0.0); /* the hover look is drawn when the pointer first comes */
    EXPECT_THAT(log, HasSubstr(tarrow_test::menu_line(
                         "warning", "Style \"hover.fill\" = \"reddish" + where +
                                        "is not a colour (#RRGGBB, #RRGGBBAA or 0xRRGGBBAA); the value before it is "
                                        "kept.")));
    EXPECT_THAT(log, HasSubstr("Style \"hover.outline_width\" = \"99" + where));
    EXPECT_THAT(log, HasSubstr("Style \"hover.radius\" = \"-3" + where));
    const auto& hover = look("Go", STATE_HOVER);
    EXPECT_THAT(hover.fill_colours, ElementsAre(k_default_style.looks[STATE_HOVER].fill));
    // An outline is drawn as one box per pixel of its width, so the number of boxes gives back the
    // default width that was kept in place of 99.
    EXPECT_EQ(hover.boxes.size(), k_default_style.looks[STATE_HOVER].outline_width);
}

// Uses the fixture without the fill services, so the menu has nothing to draw looks with. Hover,
// press and focus must then make no renderer call, and each button keeps the one shape collection
// it was created with.
TEST_F(MenuNav, WithoutTheFillsNoStateIsDrawn)
{
    ASSERT_NE(load(tarrow_test::k_example_menu), nullptr) << log;
    const size_t calls = renderer.calls.size();
    move(0.0, -0.2);
    press(0);
    key("input.down");
    EXPECT_EQ(renderer.calls.size(), calls);
    for (const char* caption : {"Start", "Quit", "Back"}) {
        const button* b = find_button(caption);
        EXPECT_THAT(b->state_shapes, ElementsAre(0u, 0u, 0u)) << caption;
        EXPECT_EQ(b->base.shapes.count, 1u);
    }
}
