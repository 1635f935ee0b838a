/* Destruction while a button is in use: a button destroyed on its own
 * leaves its screen, and listeners or bound services that destroy the
 * clicked button, its screen or its menu leave nothing dangling. */
#include <gmock/gmock.h>

#include "menu_fixture.h"
#include "tarrow/dynamic_call.h"
#include "tarrow/hash.h"

using tarrow_test::k_example_menu;
using testing::ElementsAre;

namespace {

class MenuDestruction : public tarrow_test::MenuGame {};

/* Calls a menu service that takes one id, as another plugin would. */
void call_with_id(const char* name, uint32_t id)
{
    service* svc = service_get(game_get("menu-test"), name);
    void* argv[] = {&id};
    svc->exec(svc, nullptr, argv);
}

/* Listeners on "menu.button_clicked" that destroy what was clicked. */
void destroy_clicked_button(event*, void** argv)
{
    call_with_id("menu.button_destroy", *static_cast<const uint32_t*>(argv[0]));
}

void destroy_first_menu(event*, void**) { call_with_id("menu.destroy", 1); }

std::vector<uint32_t> g_seen_after;
void record_id_after(event*, void** argv) { g_seen_after.push_back(*static_cast<const uint32_t*>(argv[0])); }

/* A service that destroys menu 1 and then reads its own arguments. */
std::vector<std::string> g_read_after;
void destroy_then_read(service*, void*, void** argv)
{
    call_with_id("menu.destroy", *static_cast<const uint32_t*>(argv[0]));
    g_read_after.push_back(static_cast<const char*>(argv[1]));
}

void add_service(game* g, const char* name, service_func exec, std::vector<const char*> types)
{
    plugin* p = plugin_get(g, "test");
    call_type_info* info = dynamic_call_create_type_info("void", static_cast<int32_t>(types.size()), types.data());
    ASSERT_NE(service_create(p, name, exec, info), nullptr);
}

const char* const k_one_bound_button = "name: main\nstart_screen: a\nscreens:\n  - name: a\n    buttons:\n"
                                       "      - text: Go\n        position: {x: 0, y: 0}\n        size: {x: 0.5, y: 0.5}\n"
                                       "        action: {service: test.nothing}\n";

}

TEST_F(MenuDestruction, DestroyedScreenButtonLeavesItsScreen)
{
    menu* m = load(k_example_menu);
    ASSERT_NE(m, nullptr);
    const uint32_t start = find_button("Start")->base.id;
    call_with_id("menu.button_destroy", start);
    EXPECT_EQ(find_button("Start"), nullptr);
    screen* title = static_cast<screen*>(map_find(&m->screens, hash_jenkins_oaat("title", 5)));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->count, 1u);
    EXPECT_EQ(map_find(title, start), nullptr);

    /* The screen is shown, hidden and destroyed without the button. */
    menu_set_active_screen(m, "options");
    menu_set_active_screen(m, "title");
    EXPECT_THAT(renderer.visible_texts(), ElementsAre("Quit"));
    click(0.0, 0.2);
    EXPECT_TRUE(clicked.empty());
    menu_destroy(m);
    EXPECT_TRUE(renderer.unknown_ids.empty());
    EXPECT_TRUE(renderer.shapes.empty());
    EXPECT_TRUE(renderer.texts.empty());
}

TEST_F(MenuDestruction, DestroyingAllButtonsEmptiesTheScreens)
{
    menu* m = load(k_example_menu);
    ASSERT_NE(m, nullptr);
    button_destroy_all(record);
    EXPECT_EQ(record->buttons.count, 0u);
    for (uint32_t i = 0; i < m->screens.count; ++i) {
        EXPECT_EQ(static_cast<screen*>(m->screens.data[i].value)->count, 0u);
    }
    menu_set_active_screen(m, "options");
    EXPECT_TRUE(renderer.unknown_ids.empty());
}

TEST_F(MenuDestruction, ListenerDestroyingTheClickedButton)
{
    /* Registered after the fixture's own listener: it destroys the button,
     * then another listener still reads the id it was given. */
    event_register_listener(g, "menu.button_clicked", destroy_clicked_button);
    event_register_listener(g, "menu.button_clicked", record_id_after);
    g_seen_after.clear();
    ASSERT_NE(load(k_one_bound_button), nullptr);
    const uint32_t id = find_button("Go")->base.id;
    click(0.0, 0.0);
    EXPECT_THAT(clicked, ElementsAre(id));
    EXPECT_THAT(g_seen_after, ElementsAre(id));
    EXPECT_EQ(record->buttons.count, 0u);
    /* The button is gone: its service is not called. */
    EXPECT_TRUE(test_calls.empty());
    EXPECT_TRUE(renderer.unknown_ids.empty());
}

TEST_F(MenuDestruction, ListenerDestroyingTheWholeMenu)
{
    event_register_listener(g, "menu.button_clicked", destroy_first_menu);
    ASSERT_NE(load(k_example_menu), nullptr);
    click(0.0, 0.2);
    EXPECT_EQ(record->menus.count, 0u);
    EXPECT_EQ(record->buttons.count, 0u);
    EXPECT_TRUE(renderer.shapes.empty());
    EXPECT_TRUE(renderer.unknown_ids.empty());
}

TEST_F(MenuDestruction, BoundServiceDestroyingItsOwnMenu)
{
    ASSERT_NE(load("name: main\nstart_screen: a\nscreens:\n  - name: a\n    buttons:\n"
                   "      - text: Close\n        position: {x: 0, y: 0}\n        size: {x: 0.5, y: 0.5}\n"
                   "        action: {service: menu.destroy, argv: ['1']}\n"
                   "  - name: b\n    buttons:\n"
                   "      - text: Other\n        position: {x: 0, y: 0}\n        size: {x: 0.5, y: 0.5}\n"),
              nullptr);
    click(0.0, 0.0);
    EXPECT_EQ(record->menus.count, 0u);
    EXPECT_EQ(record->buttons.count, 0u);
    EXPECT_TRUE(renderer.shapes.empty());
    EXPECT_TRUE(renderer.texts.empty());
    EXPECT_EQ(record->dispatch, nullptr);
}

TEST_F(MenuDestruction, BoundServiceReadsItsArgumentsAfterTheMenuWent)
{
    add_service(g, "test.destroy_then_read", destroy_then_read, {"uint32_t", "const char*"});
    g_read_after.clear();
    ASSERT_NE(load("name: main\nstart_screen: a\nscreens:\n  - name: a\n    buttons:\n"
                   "      - position: {x: 0, y: 0}\n        size: {x: 0.5, y: 0.5}\n"
                   "        action: {service: test.destroy_then_read, argv: ['1', still here]}\n"),
              nullptr);
    click(0.0, 0.0);
    EXPECT_THAT(g_read_after, ElementsAre("still here"));
    EXPECT_EQ(record->menus.count, 0u);
    EXPECT_EQ(record->buttons.count, 0u);
}

TEST_F(MenuDestruction, BoundServiceDestroyingAnotherButtonKeepsItsOwnArguments)
{
    /* Only the vector of the running call is held back: another button's
     * goes at once, and the clicked one's stays with its button. */
    ASSERT_NE(load("name: main\nstart_screen: a\nscreens:\n  - name: a\n    buttons:\n"
                   "      - text: Left\n        position: {x: -0.5, y: 0}\n        size: {x: 0.2, y: 0.2}\n"
                   "        action: {service: test.nothing}\n"
                   "      - text: Right\n        position: {x: 0.5, y: 0}\n        size: {x: 0.2, y: 0.2}\n"
                   "        action: {service: menu.button_destroy, argv: ['0']}\n"),
              nullptr);
    button* left = find_button("Left");
    button* right = find_button("Right");
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    /* Point Right's argument at Left. */
    *static_cast<uint32_t*>(right->base.action_arguments[0]) = left->base.id;
    click(0.5, 0.0);
    EXPECT_EQ(find_button("Left"), nullptr);
    ASSERT_EQ(find_button("Right"), right);
    EXPECT_NE(right->base.action_arguments, nullptr);
    /* Right destroying itself the next time releases its vector after the call. */
    *static_cast<uint32_t*>(right->base.action_arguments[0]) = right->base.id;
    click(0.5, 0.0);
    EXPECT_EQ(record->buttons.count, 0u);
    EXPECT_TRUE(renderer.unknown_ids.empty());
}
