/* menu_module and input_module loaded through the real loader next to the
 * stand-in renderer module: a click travels from the renderer's raw events
 * through the input plugin to the menu, and the demo's own menu file works. */
#include <gmock/gmock.h>
#include <stdlib.h>
#include <unistd.h>

#include "capture_stderr.h"
#include "plugin_loading.h"
#include "quenby/quenby.h"
#include "scratch_dir.h"
#include "stand_in_renderer.h"
#include "tarrow/yaml.h"

using tarrow_test::fire_event;
using tarrow_test::load_modules;
using tarrow_test::stand_in_recording;
using testing::HasSubstr;
using testing::UnorderedElementsAre;

namespace {

// Kept at file level because a listener is a plain function with no way to reach the fixture.
// SetUp empties it, so counts start from zero in each test. The listener is registered on the
// fixture's game alone, so clicks in a second game are not recorded here.
std::vector<uint32_t> g_clicked;
void on_button_clicked(event*, void** argv) { g_clicked.push_back(*static_cast<const uint32_t*>(argv[0])); }

// Runs one hosted game per test, with the plugins loaded as shared modules. Tests that want the
// full chain call load_all first; those about failed or early starts load the modules themselves.
class MenuModule : public testing::Test {
protected:
    // Both libraries are initialised before the game is created, and TearDown undoes them in the
    // reverse order. The asset folders are process-wide, so leftovers of an earlier test are
    // cleared before this test's two are added.
    void SetUp() override
    {
        game_init();
        yaml_init();
        g = game_create("module-test", GAME_MODE_HOST);
        ASSERT_NE(g, nullptr);
        g_clicked.clear();
        // The demo game's folder and the test's own hold the menu files.
        assets_clear_folders();
        ASSERT_EQ(assets_add_folder(TARROW_GAME_DIR), 1);
        ASSERT_EQ(assets_add_folder(scratch.path().c_str()), 1);
    }

    // The game goes first, while the YAML and game libraries are still up. The plugin directory
    // and the asset folders outlive a game, so they are reset by hand; the scratch folder itself
    // is removed later, when the fixture's members are destroyed.
    void TearDown() override
    {
        game_destroy(g);
        yaml_deinit();
        game_deinit();
        plugins_set_directory(nullptr);
        assets_clear_folders();
    }

    /* The stand-in renderer, then the two real plugins. */
    void load_all()
    {
        // The renderer has to come first: the menu's start looks up the renderer's box service and
        // fails without it. A failed assertion here leaves load_all but not the test that called
        // it.
        ASSERT_TRUE(load_modules(g, TARROW_STAND_IN_DIR, {"stand_in_renderer"}));
        ASSERT_TRUE(load_modules(g, TARROW_MODULE_DIR, {"input_module", "menu_module"}));
        event_register_listener(g, "menu.button_clicked", on_button_clicked);
    }

    stand_in_recording& renderer()
    {
        service* svc = service_get(g, "stand_in.recording");
        uintptr_t address = 0;
        svc->exec(svc, &address, nullptr);
        return *reinterpret_cast<stand_in_recording*>(address);
    }

    // Returns the id the service writes, or the initial 0 when it writes none, so a failed load
    // shows up as a mismatch with the expected id. The log of the load is captured and dropped to
    // keep the test output quiet.
    uint32_t load_menu(const char* path)
    {
        service* svc = service_get(g, "menu.load");
        uint32_t id = 0;
        void* argv[] = {const_cast<char*>(path)};
        tarrow_test::capture_stderr([&] { svc->exec(svc, &id, argv); });
        return id;
    }

    /* What the renderer delivers for a left click at a window position. */
    void mouse_click(double x, double y)
    {
        // Event arguments are passed as pointers to the values, here to the two parameters, which
        // live until the events have been handled. The move comes first because the press and
        // release carry a button number and no position.
        void* move[] = {&x, &y};
        fire_event(g, "renderer_gl.mouse_move", move);
        uint32_t button = 0;
        void* argv[] = {&button};
        fire_event(g, "renderer_gl.mouse_button_press", argv);
        fire_event(g, "renderer_gl.mouse_button_release", argv);
    }

    game* g = nullptr;
    tarrow_test::ScratchDir scratch;
};

// Positions are centres, so Start covers y 0.125 to 0.275 and Back covers y -0.075 to 0.075. They
// do not overlap, which lets a click at Start's place on the options screen hit nothing. Quit has
// no action, so clicking it fires the event without changing the screen.
const char* const k_menu = "name: main\nstart_screen: title\nscreens:\n"
                           "  - name: title\n    buttons:\n"
                           "      - text: Start\n        position: {x: 0.0, y: 0.2}\n        size: {x: 0.6, y: 0.15}\n"
                           "        action: {service: menu.set_active_screen, argv: [main, options]}\n"
                           "      - text: Quit\n        position: {x: 0.0, y: -0.2}\n        size: {x: 0.6, y: 0.15}\n"
                           "  - name: options\n    buttons:\n"
                           "      - text: Back\n        position: {x: 0.0, y: 0.0}\n        size: {x: 0.6, y: 0.15}\n"
                           "        action: {service: menu.set_active_screen, argv: [main, title]}\n";

}

// Follows one menu through five clicks, checking after each both what is drawn and how many click
// events arrived.
TEST_F(MenuModule, ClicksTravelFromTheRendererEventsToTheMenu)
{
    load_all();
    scratch.write("menu.yml", k_menu);
    EXPECT_EQ(load_menu("menu.yml"), 1u);

    struct step {
        double x, y;
        std::vector<std::string> visible;
        size_t clicks;
    };
    // The steps depend on each other: each starts on the screen the one before left, and clicks is
    // the running total. The first click moves to options and makes the total 1, the second hits
    // no button and leaves it at 1, and Back raises it to 2.
    const step steps[] = {
        {0.0, 0.2, {"Back"}, 1},           /* Start */
        {0.0, 0.2, {"Back"}, 1},           /* where Start was: hidden now */
        {0.0, 0.0, {"Start", "Quit"}, 2},  /* Back */
        {0.9, 0.9, {"Start", "Quit"}, 2},  /* outside every button */
        {0.0, -0.2, {"Start", "Quit"}, 3}, /* Quit: bound to nothing here */
    };
    for (const step& s : steps) {
        mouse_click(s.x, s.y);
        EXPECT_THAT(renderer().visible_texts(), testing::UnorderedElementsAreArray(s.visible)) << s.x << "," << s.y;
        EXPECT_EQ(g_clicked.size(), s.clicks) << s.x << "," << s.y;
    }
    EXPECT_TRUE(renderer().unknown_ids.empty());
}

// Loads the demo's real file, so a change to its captions, positions or bindings has to be matched
// here.
TEST_F(MenuModule, DemoMenuFileQuitsTheGame)
{
    load_all();
    EXPECT_EQ(load_menu(TARROW_GAME_DIR "/cfg/menu.yml"), 1u);
    /* The title screen shows its title label with its buttons. */
    EXPECT_THAT(renderer().visible_texts(), UnorderedElementsAre("Tarrow", "Start", "Quit"));
    mouse_click(0.0, 0.2);
    EXPECT_THAT(renderer().visible_texts(), UnorderedElementsAre("Back"));
    mouse_click(0.0, 0.0);
    EXPECT_THAT(renderer().visible_texts(), UnorderedElementsAre("Tarrow", "Start", "Quit"));
    mouse_click(0.0, 0.72); /* on the title: no button there */
    EXPECT_THAT(renderer().visible_texts(), UnorderedElementsAre("Tarrow", "Start", "Quit"));
    // Checked just before the last click, so that the end of the game can be put down to Quit and
    // not to the screen changes before it.
    EXPECT_EQ(game_has_ended(g), 0);
    EXPECT_EQ(game_has_ended(g), 0);
    mouse_click(0.0, -0.2);
    EXPECT_NE(game_has_ended(g), 0);
}

TEST_F(MenuModule, MenuStartFailsWithoutABoxService)
{
    ASSERT_TRUE(load_modules(g, TARROW_STAND_IN_DIR, {"stand_in_renderer_no_box"}));
    const std::string log = tarrow_test::capture_stderr(
        [&] { EXPECT_FALSE(load_modules(g, TARROW_MODULE_DIR, {"input_module", "menu_module"})); });
    EXPECT_THAT(log, HasSubstr("Failed to load plugin \"menu_module\": plugin_start failed"));
    EXPECT_THAT(log, HasSubstr("[error] module-test/menu: Cannot start: the required service \"renderer_gl.box_2d\" is "
                               "missing (load a renderer that offers it, listed before the menu plugin)\n"));
    /* Nothing was set up: no text group, and the plugins are gone again. */
    EXPECT_TRUE(renderer().calls_of("text_group_create").empty());
    // No call at all reached the renderer, so the menu looks for the services it needs before it
    // draws or creates anything.
    EXPECT_TRUE(renderer().calls.empty());
    EXPECT_EQ(service_get(g, "menu.load"), nullptr);
    // The input plugin had loaded without trouble, yet its event is gone too: one plugin failing
    // to start takes down the list it was loaded with.
    EXPECT_EQ(event_get(g, "input.mouse_clicked"), nullptr);
}

// Covers the gap between a plugin's init, when its services can already be found, and its start,
// when its record exists. A call in that gap must warn and return without a result.
TEST_F(MenuModule, AMenuServiceCalledBeforeTheMenuStartedSaysSoAndDoesNothing)
{
    ASSERT_TRUE(load_modules(g, TARROW_STAND_IN_DIR, {"stand_in_renderer"}));
    /* One list, so early_caller's init runs before menu_module's start. */
    ASSERT_EQ(plugins_set_directory(TARROW_MODULE_DIR), 1);
    ASSERT_EQ(plugins_add_directory(TARROW_STAND_IN_DIR), 1);
    ptree* list = yaml_create();
    yaml_set_value(list, "0", "input_module");
    yaml_set_value(list, "1", "menu_module");
    yaml_set_value(list, "2", "early_caller");
    const std::string log = tarrow_test::capture_stderr([&] { EXPECT_TRUE(load_plugins_from_yaml(g, list)); });
    yaml_destroy(list);
    EXPECT_THAT(log, HasSubstr("[warning] module-test/menu: Service \"menu.button_create\" was called while menu is not "
                               "started (before its plugin_start or after its plugin_stop); the call does nothing\n"));
    // The caller's own line shows that it got no button id back, so the refused call did not leave
    // it with a made-up one.
    EXPECT_THAT(log, HasSubstr("[progress] module-test/early_caller: no button"));
}

// Runs two games with the same plugins in one process. Ids, buttons and events must stay apart,
// and destroying one game must not disturb the other's record.
TEST_F(MenuModule, EachGameKeepsItsOwnMenuRecord)
{
    load_all();
    game* other = game_create("module-test-2", GAME_MODE_HOST);
    ASSERT_NE(other, nullptr);
    ASSERT_TRUE(load_modules(other, TARROW_STAND_IN_DIR, {"stand_in_renderer"}));
    ASSERT_TRUE(load_modules(other, TARROW_MODULE_DIR, {"input_module", "menu_module"}));
    // Creates a button 0.2 wide and high at height 0, with null for the first argument. The x
    // positions used below are 0.5 apart, so the buttons do not overlap and a click can hit one at
    // most.
    const auto create = [](game* in, float x) {
        service* svc = service_get(in, "menu.button_create");
        uint32_t id = 0;
        float y = 0.0f, width = 0.2f, height = 0.2f;
        void* argv[] = {nullptr, &x, &y, &width, &height};
        svc->exec(svc, &id, argv);
        return id;
    };
    /* Element ids are counted per game. */
    EXPECT_EQ(create(g, -0.5f), 1u);
    EXPECT_EQ(create(other, 0.5f), 1u);
    EXPECT_EQ(create(g, 0.5f), 2u);

    /* Once the other game is gone this one's record is still found. */
    game_destroy(other);
    // The count goes on from 2, so the record found is the old one and not a fresh one that would
    // start again at 1.
    EXPECT_EQ(create(g, 0.0f), 3u);
    mouse_click(0.5, 0.0);
    EXPECT_THAT(g_clicked, testing::ElementsAre(2u));
}

// Counterpart of the failed start: with the box service present the menu makes a single text group
// and its services and events can be found.
TEST_F(MenuModule, MenuStartsWhenTheRendererIsComplete)
{
    load_all();
    EXPECT_EQ(renderer().calls_of("text_group_create").size(), 1u);
    EXPECT_NE(service_get(g, "menu.load"), nullptr);
    EXPECT_NE(event_get(g, "menu.button_clicked"), nullptr);
}
