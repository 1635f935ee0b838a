/* The six menu services called by name, with and without a result slot,
 * and the plugin's start and stop as the renderer sees them. */
#include <gmock/gmock.h>
#include <string.h>
#include <wchar.h>

#include <algorithm>
#include <string>
#include <vector>

#include "capture_stderr.h"
#include "menu_fixture.h"
#include "quenby/plugin_module.h"
#include "tarrow/dynamic_call.h"
#include "tarrow/hash.h"

using tarrow_test::k_example_menu;
using tarrow_test::menu_line;
using tarrow_test::recorded_call;
using tarrow_test::stand_in_recorder;
using testing::ElementsAre;

namespace {

class MenuServices : public tarrow_test::MenuGame {};
class MenuStartStop : public tarrow_test::MenuGame {};

}

TEST_F(MenuServices, AreRegisteredWithTheirSignatures)
{
    struct signature {
        const char* name;
        const char* return_type;
        std::vector<std::string> arguments;
    };
    const signature expected[] = {
        {"menu.button_create", "uint32_t", {"const char*", "float", "float", "float", "float"}},
        {"menu.button_destroy", "void", {"uint32_t"}},
        {"menu.button_get_text", "wchar_t*", {"uint32_t"}},
        {"menu.load", "uint32_t", {"const char*"}},
        {"menu.destroy", "void", {"uint32_t"}},
        {"menu.set_active_screen", "void", {"const char*", "const char*"}},
    };
    for (const signature& s : expected) {
        service* svc = service_get(g, s.name);
        ASSERT_NE(svc, nullptr) << s.name;
        EXPECT_STREQ(svc->type_info->return_type_str, s.return_type) << s.name;
        // Copying the type names into strings makes the comparison below go by content and not by
        // pointer, and it checks the number of arguments at the same time.
        std::vector<std::string> arguments(svc->type_info->argument_type_strs,
                                           svc->type_info->argument_type_strs + svc->type_info->argument_count);
        EXPECT_EQ(arguments, s.arguments) << s.name;
    }
    event* clicked_event = event_get(g, "menu.button_clicked");
    ASSERT_NE(clicked_event, nullptr);
    EXPECT_EQ(clicked_event, record->evt_button_clicked);
    /* It declares the id its firings carry. */
    EXPECT_STREQ(clicked_event->type_info->return_type_str, "void");
    // This has to stop the test on failure, because the next line reads entry 0 of the list.
    ASSERT_EQ(clicked_event->type_info->argument_count, 1u);
    EXPECT_STREQ(clicked_event->type_info->argument_type_strs[0], "uint32_t");
}

TEST_F(MenuServices, ButtonServicesCreateReadAndDestroy)
{
    const uint32_t first = create_button("Play", 0.0f, 0.0f, 0.5f, 0.1f);
    const uint32_t untitled = create_button(nullptr, 0.0f, 0.5f, 0.5f, 0.1f);
    EXPECT_EQ(first, 1u);
    EXPECT_EQ(untitled, 2u);

    wchar_t* text = reinterpret_cast<wchar_t*>(1);
    uint32_t id = first;
    // The vector holds the address of id, not its value, so assigning id later aims the same
    // vector at another button.
    void* argv[] = {&id};
    call("menu.button_get_text", &text, argv);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(wcscmp(text, L"Play"), 0);
    EXPECT_EQ(text, find_button("Play")->text); /* the button's own, not a copy */

    // The slot is set to a non-null value again so that a null afterwards proves the service wrote
    // its answer; a slot left untouched would still hold 1.
    text = reinterpret_cast<wchar_t*>(1);
    id = untitled;
    call("menu.button_get_text", &text, argv);
    EXPECT_EQ(text, nullptr);
    text = reinterpret_cast<wchar_t*>(1);
    id = 99;
    call("menu.button_get_text", &text, argv);
    EXPECT_EQ(text, nullptr);

    /* A made-by-service button reacts at once. */
    click(0.0, 0.5);
    // The click is at the x and y given to the untitled button. The exact match also shows that
    // the first button, placed at y 0, did not react.
    EXPECT_THAT(clicked, ElementsAre(untitled));

    renderer.calls.clear();
    id = first;
    call("menu.button_destroy", nullptr, argv);
    EXPECT_EQ(map_find(&record->buttons, first), nullptr);
    const std::vector<recorded_call> shapes = renderer.calls_of("shapes_2d_destroy");
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_THAT(shapes[0].words, ElementsAre(1u));
    const std::vector<recorded_call> texts = renderer.calls_of("text_destroy");
    ASSERT_EQ(texts.size(), 1u);
    // A text is named by its group and its own id, while a shape needs only one id. Text 1 belongs
    // to the first button.
    EXPECT_THAT(texts[0].words, ElementsAre(record->text_group_id, 1u));

    /* Without a text: no text call; an unknown id: nothing at all. */
    renderer.calls.clear();
    id = untitled;
    call("menu.button_destroy", nullptr, argv);
    EXPECT_TRUE(renderer.calls_of("text_destroy").empty());
    EXPECT_EQ(renderer.calls_of("shapes_2d_destroy").size(), 1u);
    renderer.calls.clear();
    // The vector still names the untitled button, which the previous call removed, so this is the
    // unknown id case.
    call("menu.button_destroy", nullptr, argv);
    EXPECT_TRUE(renderer.calls.empty());
    EXPECT_TRUE(renderer.shapes.empty());
    EXPECT_TRUE(renderer.texts.empty());
}

TEST_F(MenuServices, CreateWithoutAResultSlotStillMakesTheButton)
{
    float x = 0.0f, y = 0.0f, w = 0.2f, h = 0.2f;
    const char* text = "quiet";
    // A string argument goes in as the character pointer itself, while a float goes in by address.
    // The casts only drop const to fit the vector's type.
    void* argv[] = {const_cast<char*>(text), &x, &y, &w, &h};
    call("menu.button_create", nullptr, argv);
    EXPECT_EQ(record->buttons.count, 1u);
    EXPECT_NE(find_button("quiet"), nullptr);
}

TEST_F(MenuServices, LoadAndDestroyServices)
{
    const std::string path = write_file("menu.yml", k_example_menu);
    loaded_path = path;
    // Starting at 77 lets the 0 expected below show that a failed load writes its answer and does
    // not merely leave the slot alone.
    uint32_t id = 77;
    void* load_argv[] = {const_cast<char*>(path.c_str())};
    uint32_t first = 0;
    uint32_t second = 0;
    const std::string missing = dir + "/missing.yml";
    void* missing_argv[] = {const_cast<char*>(missing.c_str())};
    // The returned log text is dropped here: this test checks ids and counts, not messages.
    tarrow_test::capture_stderr([&] {
        call("menu.load", &first, load_argv);
        call("menu.load", &second, load_argv);
        call("menu.load", &id, missing_argv);
    });
    EXPECT_EQ(first, 1u);
    EXPECT_EQ(second, 2u);
    EXPECT_EQ(id, 0u);
    EXPECT_EQ(record->menus.count, 2u);
    // The example menu has three buttons (Start, Quit and Back), so two loads of the same file
    // give six. Loading a path twice makes a second, independent menu.
    EXPECT_EQ(record->buttons.count, 6u);

    uint32_t menu_id = 1;
    void* destroy_argv[] = {&menu_id};
    call("menu.destroy", nullptr, destroy_argv);
    EXPECT_EQ(record->menus.count, 1u);
    EXPECT_EQ(map_find(&record->menus, 1), nullptr);
    EXPECT_EQ(record->buttons.count, 3u);
    call("menu.destroy", nullptr, destroy_argv); /* gone already: nothing */
    EXPECT_EQ(record->menus.count, 1u);
    // An empty list means the renderer was not asked about an id it did not know, so the repeated
    // destroy released nothing twice. The three shapes left are those of the second menu.
    EXPECT_TRUE(renderer.unknown_ids.empty());
    EXPECT_EQ(renderer.shapes.size(), 3u);
}

TEST_F(MenuServices, SetActiveScreenMessages)
{
    ASSERT_NE(load(k_example_menu), nullptr);
    struct request {
        const char* menu_name;
        const char* screen_name;
        std::string expected_log;
        std::vector<std::string> visible;
    };
    // The rows run in order on one menu, and each starts from the screen the row before left
    // active. The two refused requests must leave Start and Quit showing, asking for the active
    // screen again is silent, and the last row goes back to the first screen.
    const request requests[] = {
        {"nope", "options",
         menu_line("warning", "Failed to set the active screen to \"options\" in menu \"nope\" -- menu was not found."),
         {"Start", "Quit"}},
        {"main", "credits", menu_line("error", "Failed to set the active screen to \"credits\": Screen name not found"),
         {"Start", "Quit"}},
        {"main", "options", "", {"Back"}},
        {"main", "options", "", {"Back"}},
        {"main", "title", "", {"Start", "Quit"}},
    };
    for (const request& r : requests) {
        void* argv[] = {const_cast<char*>(r.menu_name), const_cast<char*>(r.screen_name)};
        EXPECT_EQ(tarrow_test::capture_stderr([&] { call("menu.set_active_screen", nullptr, argv); }), r.expected_log)
            << r.menu_name << " " << r.screen_name;
        EXPECT_THAT(renderer.visible_texts(), testing::UnorderedElementsAreArray(r.visible))
            << r.menu_name << " " << r.screen_name;
    }
}

TEST_F(MenuStartStop, StartMadeTheTextGroup)
{
    const std::vector<recorded_call> groups = renderer.calls_of("text_group_create");
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_THAT(groups[0].texts, ElementsAre("ttf/DejaVuSans.ttf"));
    EXPECT_THAT(groups[0].words, ElementsAre(9u));
    const std::vector<recorded_call> sets = renderer.calls_of("text_group_load_character_set");
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_THAT(sets[0].words, ElementsAre(record->text_group_id));
    EXPECT_THAT(sets[0].texts, ElementsAre("<null>"));
    // Both counters make the first id 1, which leaves 0 free to be the answer of a failed create
    // or load.
    EXPECT_EQ(record->next_element_id, 1u);
    EXPECT_EQ(record->last_menu_id, 0u);
    EXPECT_EQ(global_hash, hash_jenkins_oaat("menu", 4));
    // The record is filed among the game's plugin globals under the hash of the plugin's name; the
    // 4 is the length of "menu".
    EXPECT_EQ(map_find(&g->plugin_globals, global_hash), record);
}

TEST_F(MenuStartStop, StopDestroysTheTextGroupFirstThenEverything)
{
    ASSERT_NE(load(k_example_menu), nullptr);
    create_button("loose", 0.5f, 0.5f, 0.1f, 0.1f);
    // The id is copied before the stop, so the later check does not depend on what stopping leaves
    // in the record.
    const uint32_t group = record->text_group_id;
    renderer.calls.clear();
    plugin_stop(g);
    /* Menus go first with their buttons, then the group, then what is left. */
    std::vector<std::string> order;
    for (const recorded_call& c : renderer.calls) {
        order.push_back(c.name);
    }
    const auto group_at = std::find(order.begin(), order.end(), "text_group_destroy");
    // The position splits the calls into those before and after the group's end. Without it the
    // counts below would have nothing to split on, so the test stops here.
    ASSERT_NE(group_at, order.end());
    EXPECT_EQ(std::count(group_at, order.end(), "text_destroy"), 1); /* the loose button's */
    EXPECT_EQ(std::count(order.begin(), group_at, "text_destroy"), 3); /* the menu's buttons */
    // Three shapes from the menu's buttons and one from the loose button.
    EXPECT_EQ(std::count(order.begin(), order.end(), "shapes_2d_destroy"), 4);
    EXPECT_THAT(renderer.calls_of("text_group_destroy")[0].words, ElementsAre(group));
    EXPECT_TRUE(renderer.shapes.empty());
    EXPECT_TRUE(renderer.groups.empty());
    // The record is still read after the stop, so stopping must empty it without freeing it.
    EXPECT_EQ(record->buttons.count, 0u);
    EXPECT_EQ(record->menus.count, 0u);
    /* The last text_destroy names the group that no longer exists. */
    EXPECT_THAT(renderer.unknown_ids, ElementsAre(testing::StartsWith("text_destroy ")));
    /* Stopped: clicks and services do nothing. */
    click(0.5, 0.5);
    EXPECT_TRUE(clicked.empty());
    EXPECT_EQ(create_button("late", 0.0f, 0.0f, 0.1f, 0.1f), 0u);
}

TEST(MenuRequiredServices, MissingBoxStopsTheLookupAndTheStart)
{
    game_init();
    game* g = game_create("menu-start", GAME_MODE_HOST);
    ASSERT_NE(g, nullptr);
    plugin* renderer_plugin = plugin_create(g, "renderer_gl", "graphics", "tests", "stand-in", "");
    stand_in_recorder().clear();
    tarrow_test::stand_in_register(renderer_plugin, "renderer_gl.box_2d");
    ASSERT_NE(plugin_init(g), nullptr);
    glob* record = glob_get(g);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(plugin_start(g), 0);
    // The lookup fills the pointers in a fixed order and stops at the first missing one: those
    // before box_2d are set, and those after it stay null even though their services exist.
    EXPECT_NE(record->renderer.shapes_2d_begin, nullptr);
    EXPECT_NE(record->renderer.line_2d, nullptr);
    EXPECT_EQ(record->renderer.box_2d, nullptr);
    EXPECT_EQ(record->renderer.shapes_2d_show, nullptr);
    EXPECT_EQ(record->renderer.text_hide, nullptr);
    EXPECT_TRUE(stand_in_recorder().calls.empty()); /* no text group */
    EXPECT_EQ(record->started, 0);
    // Stopping after a failed start must be harmless: with no text group made, there is nothing to
    // ask of the renderer. The record itself lives until plugin_deinit.
    plugin_stop(g);
    EXPECT_TRUE(stand_in_recorder().calls.empty());
    plugin_deinit(g);
    EXPECT_EQ(glob_get(g), nullptr);
    game_destroy(g);
    game_deinit();
}

namespace {

/* Type information that declares no argument, for calls whose vector is
 * shorter than the service reads. */
struct no_arguments {
    // Owns the type information, so the object must outlive every service copy that points at it.
    explicit no_arguments(const char* return_type) : info(dynamic_call_create_type_info(return_type, 0, nullptr)) {}
    ~no_arguments() { dynamic_call_destroy_type_info(info); }
    call_type_info* info;
};

}

/* Called with a null argument vector, or a sound vector under type
 * information that declares fewer arguments than the service reads, every
 * menu service does nothing and answers 0 or null. */
TEST_F(MenuServices, RefuseANullOrShortArgumentVector)
{
    ASSERT_NE(load(k_example_menu), nullptr);
    const uint32_t button_id = create_button("loose", 0.5f, 0.5f, 0.1f, 0.1f);
    uint32_t menu_id = 1;
    float x = 0.0f, y = 0.0f, w = 0.2f, h = 0.2f;
    struct service_case {
        const char* name;
        std::vector<void*> argv; /* what a sound call passes */
        size_t answer_bytes;     /* of the result, which must come back 0 or null */
    };
    const service_case cases[] = {
        {"menu.button_create", {const_cast<char*>("new"), &x, &y, &w, &h}, sizeof(uint32_t)},
        {"menu.button_destroy", {const_cast<uint32_t*>(&button_id)}, 0},
        {"menu.button_get_text", {const_cast<uint32_t*>(&button_id)}, sizeof(wchar_t*)},
        {"menu.load", {const_cast<char*>(loaded_path.c_str())}, sizeof(uint32_t)},
        {"menu.destroy", {&menu_id}, 0},
        {"menu.set_active_screen", {const_cast<char*>("main"), const_cast<char*>("options")}, 0},
    };
    const std::vector<std::string> visible = renderer.visible_texts();
    renderer.calls.clear();
    for (const service_case& c : cases) {
        service* svc = service_get(g, c.name);
        ASSERT_NE(svc, nullptr) << c.name;
        no_arguments short_info(svc->type_info->return_type_str);
        // A shallow copy takes the shortened type information, which leaves the registered service
        // unchanged for the null vector case and for other callers.
        service short_svc = *svc;
        short_svc.type_info = short_info.info;
        std::vector<void*> argv = c.argv;
        struct vector_case {
            service* svc;
            void** argv;
        };
        // The first case keeps the true signature and passes no vector; the second passes a
        // complete vector under a signature of no arguments. Each therefore tests one refusal
        // alone.
        for (const vector_case& v : {vector_case{svc, nullptr}, vector_case{&short_svc, argv.data()}}) {
            unsigned char slot[8];
            memset(slot, 0xAB, sizeof slot);
            // The service's function is called directly, so the null vector and the altered copy
            // reach it exactly as given.
            const std::string log = tarrow_test::capture_stderr([&] { v.svc->exec(v.svc, slot, v.argv); });
            unsigned char expected[8];
            memset(expected, 0xAB, sizeof expected);
            // Only the answer's bytes may change. For menu.button_create that means four zero
            // bytes followed by four of 0xAB; for a void service the size is 0, so all eight bytes
            // must stay 0xAB.
            memset(expected, 0, c.answer_bytes);
            EXPECT_EQ(memcmp(slot, expected, sizeof slot), 0) << c.name << (v.argv == nullptr ? ", null" : ", short");
            EXPECT_EQ(log, "") << c.name;
        }
    }
    EXPECT_EQ(record->menus.count, 1u);
    // Three buttons from the menu plus the loose one. A create that was not refused would make it
    // five, and a destroy would make it fewer.
    EXPECT_EQ(record->buttons.count, 4u);
    EXPECT_NE(map_find(&record->buttons, button_id), nullptr);
    EXPECT_TRUE(renderer.calls.empty());
    // Had the switch to "options" gone through, Back would be showing in place of Start and Quit.
    EXPECT_EQ(renderer.visible_texts(), visible);
}
