/* input_module loaded through the real loader after the stand-in renderer
 * module: raw mouse and key events in; "input.mouse_clicked", the mouse
 * events with their companions and the game actions out, with bindings from
 * the game's "input" settings. */
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "capture_stderr.h"
#include "click_recorder.h"
#include "plugin_loading.h"
#include "quenby/quenby.h"
#include "tarrow/yaml.h"

using tarrow_test::fire_event;
using tarrow_test::load_modules;
using testing::ElementsAre;

namespace {

using tarrow_test::click;
using tarrow_test::g_clicks;
using tarrow_test::on_clicked;

std::vector<std::string> g_fired_others;

/* Records the event's name, and for the companions of the mouse events
 * what they carry: "name(button mask x y)" or "name(mask x y)". */
void on_other(event* e, void** argv)
{
    std::string line = e->name;
    const call_type_info* info = e->type_info;
    if (info->argument_count > 0) {
        ASSERT_NE(argv, nullptr) << e->name;
        line += "(";
        uint32_t i = 0;
        if (info->argument_count == 4) {
            line += std::to_string(*static_cast<const uint32_t*>(argv[i++])) + " ";
        }
        line += std::to_string(static_cast<unsigned char>(*static_cast<const char*>(argv[i]))) + " ";
        char position[64];
        snprintf(position, sizeof position, "%g %g)", *static_cast<const double*>(argv[i + 1]),
                 *static_cast<const double*>(argv[i + 2]));
        line += position;
    } else {
        EXPECT_EQ(argv, nullptr) << e->name << " has no arguments to carry";
    }
    g_fired_others.push_back(line);
}

/* The nine events of the plugin besides the click, with no arguments. */
const char* const k_plain_events[] = {"input.mouse_press", "input.mouse_release", "input.mouse_move",
                                      "input.up",          "input.down",          "input.left",
                                      "input.right",       "input.action",        "input.cancel"};
/* The mouse events' companions: what the plain ones cannot carry. */
const char* const k_companion_events[] = {"input.mouse_press_at", "input.mouse_release_at", "input.mouse_move_to"};
const char* const k_action_events[] = {"input.up",    "input.down",   "input.left",
                                       "input.right", "input.action", "input.cancel"};

/* One raw renderer event: m = move, p = press, r = release, k / K = key
 * press / release. */
struct raw {
    char kind;
    double x, y;
    uint32_t number;
};

raw move(double x, double y) { return {'m', x, y, 0}; }
raw press(uint32_t button) { return {'p', 0, 0, button}; }
raw release(uint32_t button) { return {'r', 0, 0, button}; }
raw key_press(uint32_t key) { return {'k', 0, 0, key}; }
raw key_release(uint32_t key) { return {'K', 0, 0, key}; }

class InputGame : public testing::Test {
protected:
    void SetUp() override
    {
        g_clicks.clear();
        g_fired_others.clear();
        game_init();
        yaml_init();
        g = game_create("input-test", GAME_MODE_HOST);
        ASSERT_NE(g, nullptr);
        ASSERT_TRUE(load_modules(g, TARROW_STAND_IN_DIR, {"stand_in_renderer"}));
        load_input();
        if (HasFatalFailure()) {
            return;
        }
        event_register_listener(g, "input.mouse_clicked", on_clicked);
        for (const char* name : listened()) {
            event_register_listener(g, name, on_other);
        }
    }

    /* Loads the input plugin once the renderer is there. */
    virtual void load_input() { ASSERT_TRUE(load_modules(g, TARROW_MODULE_DIR, {"input_module"})); }
    /* The events whose firings land in g_fired_others. */
    virtual std::vector<const char*> listened() { return {std::begin(k_action_events), std::end(k_action_events)}; }

    void TearDown() override
    {
        game_destroy(g);
        yaml_deinit();
        game_deinit();
        plugins_set_directory(nullptr);
    }

    void deliver(const std::vector<raw>& events)
    {
        for (raw r : events) {
            void* position[] = {&r.x, &r.y};
            void* number[] = {&r.number};
            switch (r.kind) {
            case 'm':
                fire_event(g, "renderer_gl.mouse_move", position);
                break;
            case 'p':
                fire_event(g, "renderer_gl.mouse_button_press", number);
                break;
            case 'r':
                fire_event(g, "renderer_gl.mouse_button_release", number);
                break;
            case 'k':
                fire_event(g, "renderer_gl.key_press", number);
                break;
            default:
                fire_event(g, "renderer_gl.key_release", number);
                break;
            }
        }
    }

    game* g = nullptr;
};

struct sequence_case {
    const char* label;
    std::vector<raw> events;
    std::vector<click> clicks;
};

void PrintTo(const sequence_case& c, std::ostream* out) { *out << c.label; }

class InputEvents : public InputGame {};

class InputSequence : public InputGame, public testing::WithParamInterface<sequence_case> {};

TEST_P(InputSequence, FiresOneClickPerRelease)
{
    deliver(GetParam().events);
    EXPECT_EQ(g_clicks, GetParam().clicks);
    EXPECT_TRUE(g_fired_others.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, InputSequence,
    testing::Values(
        /* The module is loaded afresh for every test: no move yet means (0, 0). */
        sequence_case{"NoMoveSinceLoad", {press(0), release(0)}, {{0, 0.0, 0.0}}},
        sequence_case{"PlainClick", {move(0.25, -0.5), press(0), release(0)}, {{0, 0.25, -0.5}}},
        sequence_case{"LastPositionCounts",
                      {move(0.1, 0.1), press(0), move(-0.75, 0.5), release(0)},
                      {{0, -0.75, 0.5}}},
        sequence_case{"TwoButtonsHeld",
                      {move(0.5, 0.5), press(0), press(1), release(0), release(1)},
                      {{2, 0.5, 0.5}, {0, 0.5, 0.5}}},
        sequence_case{"ReleaseWithoutPress", {press(1), release(0)}, {{2, 0.0, 0.0}}},
        sequence_case{"ReleaseTwice", {press(2), release(2), release(2)}, {{0, 0.0, 0.0}, {0, 0.0, 0.0}}},
        sequence_case{"HighestMaskBit", {press(7), press(0), release(0)}, {{0x80, 0.0, 0.0}}},
        sequence_case{"Button8AndUpLeaveTheMask",
                      {press(3), press(8), release(8), press(0xFFFFFFFFu), release(31), release(3)},
                      {{8, 0.0, 0.0}, {8, 0.0, 0.0}, {0, 0.0, 0.0}}},
        sequence_case{"OutsideTheWindow", {move(-1.5, 2.0), press(0), release(0)}, {{0, -1.5, 2.0}}},
        /* Tab and B are bound to nothing. */
        sequence_case{"UnboundKeysFireNothing", {key_press(258), key_release(258), move(0.5, 0.5), key_press(66)}, {}}),
    [](const testing::TestParamInfo<sequence_case>& info) { return std::string(info.param.label); });

TEST_F(InputEvents, TenExistWithTheirSignatures)
{
    event* clicked = event_get(g, "input.mouse_clicked");
    ASSERT_NE(clicked, nullptr);
    EXPECT_STREQ(clicked->type_info->return_type_str, "void");
    ASSERT_EQ(clicked->type_info->argument_count, 3u);
    EXPECT_STREQ(clicked->type_info->argument_type_strs[0], "char");
    EXPECT_STREQ(clicked->type_info->argument_type_strs[1], "double");
    EXPECT_STREQ(clicked->type_info->argument_type_strs[2], "double");
    for (const char* name : k_plain_events) {
        event* e = event_get(g, name);
        ASSERT_NE(e, nullptr) << name;
        EXPECT_STREQ(e->type_info->return_type_str, "void") << name;
        EXPECT_EQ(e->type_info->argument_count, 0u) << name;
    }
    plugin* p = plugin_get(g, "input");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(clicked->owner, p);
}

TEST_F(InputEvents, TheMouseCompanionsExistWithTheirSignatures)
{
    const std::vector<std::vector<std::string>> signatures = {
        {"uint32_t", "char", "double", "double"}, {"uint32_t", "char", "double", "double"}, {"char", "double", "double"}};
    for (size_t i = 0; i < std::size(k_companion_events); ++i) {
        event* e = event_get(g, k_companion_events[i]);
        ASSERT_NE(e, nullptr) << k_companion_events[i];
        EXPECT_STREQ(e->type_info->return_type_str, "void");
        ASSERT_EQ(e->type_info->argument_count, signatures[i].size()) << k_companion_events[i];
        for (size_t k = 0; k < signatures[i].size(); ++k) {
            EXPECT_EQ(e->type_info->argument_type_strs[k], signatures[i][k]) << k_companion_events[i];
        }
    }
}

struct key_case {
    uint32_t key;
    const char* event; /* null: none */
};

/* The default bindings through the real module: each press fires its action
 * at once, a release fires nothing. */
TEST_F(InputEvents, BoundKeysFireTheirActionsOnPress)
{
    const key_case cases[] = {{265, "input.up"},      {87, "input.up"},      {264, "input.down"},  {83, "input.down"},
                              {263, "input.left"},    {65, "input.left"},    {262, "input.right"}, {68, "input.right"},
                              {257, "input.action"},  {335, "input.action"}, {32, "input.action"}, {256, "input.cancel"},
                              {259, "input.cancel"},  {258, nullptr},        {81, nullptr},        {0xFFFFFFFFu, nullptr}};
    for (const key_case& c : cases) {
        g_fired_others.clear();
        deliver({key_press(c.key)});
        EXPECT_EQ(g_fired_others, c.event != nullptr ? std::vector<std::string>{c.event} : std::vector<std::string>{})
            << c.key;
        g_fired_others.clear();
        deliver({key_release(c.key)});
        EXPECT_TRUE(g_fired_others.empty()) << c.key;
    }
    EXPECT_TRUE(g_clicks.empty());
}

/* A frame with nothing held and no gamepad (GLFW is not even initialised
 * here) fires nothing; a key vector of the wrong shape is ignored. */
TEST_F(InputEvents, AQuietFrameAndABadKeyVectorFireNothing)
{
    fire_event(g, "render", nullptr);
    fire_event(g, "renderer_gl.key_press", nullptr);
    EXPECT_TRUE(g_fired_others.empty());
}

class InputMouseEvents : public InputGame {
protected:
    std::vector<const char*> listened() override
    {
        std::vector<const char*> all(std::begin(k_plain_events), std::end(k_plain_events));
        all.insert(all.end(), std::begin(k_companion_events), std::end(k_companion_events));
        return all;
    }
};

/* Every raw mouse event fires its plain event and then its companion with
 * the button, the mask and the position; the click fires as it always did,
 * before the release's own events. */
TEST_F(InputMouseEvents, FireWithTheirCompanionsInOrder)
{
    deliver({move(0.25, -0.5), press(0), press(1), release(0), release(9)});
    EXPECT_THAT(g_fired_others,
                ElementsAre("input.mouse_move", "input.mouse_move_to(0 0.25 -0.5)", "input.mouse_press",
                            "input.mouse_press_at(0 1 0.25 -0.5)", "input.mouse_press",
                            "input.mouse_press_at(1 3 0.25 -0.5)", "input.mouse_release",
                            "input.mouse_release_at(0 2 0.25 -0.5)", "input.mouse_release",
                            "input.mouse_release_at(9 2 0.25 -0.5)"));
    EXPECT_EQ(g_clicks, (std::vector<click>{{2, 0.25, -0.5}, {2, 0.25, -0.5}}));
}

/* The bindings come from the game's "input" section, as the launcher files it. */
class InputBoundBySettings : public InputGame {
protected:
    void load_input() override
    {
        ptree* doc = yaml_create();
        ASSERT_NE(doc, nullptr);
        yaml_set_value(doc, "input.up.0", "I");
        yaml_set_value(doc, "input.cancel.0", "Q");
        yaml_set_value(doc, "input.cancel.1", "Space");
        yaml_set_value(doc, "input.down", "Jump");
        yaml_set_value(doc, "input.repeat_interval", "0");
        ASSERT_EQ(game_set_setting_node(g, "input", yaml_get_node(doc, "input")), 1);
        yaml_destroy(doc);
        log = tarrow_test::capture_stderr([&] { loaded = load_modules(g, TARROW_MODULE_DIR, {"input_module"}); });
        ASSERT_TRUE(loaded) << log;
    }
    std::string log;
    bool loaded = false;
};

TEST_F(InputBoundBySettings, KeysFollowTheSectionAndBadValuesAreWarnedAbout)
{
    EXPECT_THAT(log, testing::HasSubstr("[warning] input-test/input: Ignored setting \"input.down\": \"Jump\" is not "
                                          "a key name\n"));
    EXPECT_THAT(log, testing::HasSubstr("[warning] input-test/input: Ignored setting \"input.repeat_interval\": \"0\" "
                                          "is not a number of seconds from 0.02 to 5\n"));
    deliver({key_press(73), key_press(265), key_press(81), key_press(32), key_press(264), key_press(83),
             key_press(257)});
    /* I replaced Up; Q and Space cancel (Space left the action keys); down kept its defaults. */
    EXPECT_THAT(g_fired_others,
                ElementsAre("input.up", "input.cancel", "input.cancel", "input.down", "input.down", "input.action"));
}

/* Which game's listener a click reached, and the argument pointers it got. */
struct game_click {
    std::string game;
    const void* mask;
    const void* x;
    bool operator==(const game_click&) const = default;
};
std::vector<game_click> g_game_clicks;

void on_game_clicked(event* e, void** argv)
{
    g_game_clicks.push_back({e->owner->game->name, argv[0], argv[1]});
    on_clicked(e, argv);
}

TEST(InputTwoGames, EachReleaseFiresItsOwnGamesEventWithTheSharedState)
{
    g_clicks.clear();
    g_game_clicks.clear();
    game_init();
    yaml_init();
    game* games[2] = {game_create("first", GAME_MODE_HOST), game_create("second", GAME_MODE_HOST)};
    for (game* g : games) {
        ASSERT_NE(g, nullptr);
        ASSERT_TRUE(load_modules(g, TARROW_STAND_IN_DIR, {"stand_in_renderer"}));
        ASSERT_TRUE(load_modules(g, TARROW_MODULE_DIR, {"input_module"}));
        event_register_listener(g, "input.mouse_clicked", on_game_clicked);
    }
    double x = 0.5, y = -0.25;
    uint32_t button = 0;
    void* position[] = {&x, &y};
    void* number[] = {&button};
    /* The position comes from the first game, the releases from both. */
    fire_event(games[0], "renderer_gl.mouse_move", position);
    fire_event(games[1], "renderer_gl.mouse_button_release", number);
    fire_event(games[0], "renderer_gl.mouse_button_release", number);
    ASSERT_EQ(g_game_clicks.size(), 2u);
    EXPECT_EQ(g_game_clicks[0].game, "second");
    EXPECT_EQ(g_game_clicks[1].game, "first");
    /* One mouse state, handed out by pointer, not copied per firing. */
    EXPECT_EQ(g_game_clicks[0].mask, g_game_clicks[1].mask);
    EXPECT_EQ(g_game_clicks[0].x, g_game_clicks[1].x);
    EXPECT_EQ(g_clicks, (std::vector<click>{{0, 0.5, -0.25}, {0, 0.5, -0.25}}));

    /* The first game's plugin keeps working once the second game is gone. */
    game_destroy(games[1]);
    fire_event(games[0], "renderer_gl.mouse_button_release", number);
    ASSERT_EQ(g_game_clicks.size(), 3u);
    EXPECT_EQ(g_game_clicks[2].game, "first");
    game_destroy(games[0]);
    yaml_deinit();
    game_deinit();
    plugins_set_directory(nullptr);
}

TEST(InputWithoutRenderer, StartsAndNeverFires)
{
    g_clicks.clear();
    game_init();
    yaml_init();
    game* g = game_create("input-alone", GAME_MODE_HOST);
    EXPECT_TRUE(load_modules(g, TARROW_MODULE_DIR, {"input_module"}));
    event_register_listener(g, "input.mouse_clicked", on_clicked);
    g_fired_others.clear();
    for (const char* name : k_action_events) {
        event_register_listener(g, name, on_other);
    }
    EXPECT_NE(event_get(g, "input.mouse_clicked"), nullptr);
    /* Its frame runs without a window or GLFW: no pad, no key, nothing fires. */
    event_fire(event_get(g, "render"), nullptr);
    EXPECT_TRUE(g_clicks.empty());
    EXPECT_TRUE(g_fired_others.empty());
    game_destroy(g);
    yaml_deinit();
    game_deinit();
    plugins_set_directory(nullptr);
}

}
