/* input_module loaded through the real loader after the stand-in renderer
 * module: raw mouse events in, "input.mouse_clicked" out. */
#include <gmock/gmock.h>

#include <string>
#include <vector>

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

void on_other(event* e, void**) { g_fired_others.push_back(e->name); }

const char* const k_silent_events[] = {"input.mouse_press", "input.mouse_release", "input.mouse_move",
                                       "input.up",          "input.down",          "input.left",
                                       "input.right",       "input.action",        "input.cancel"};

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
        ASSERT_TRUE(load_modules(g, TARROW_MODULE_DIR, {"input_module"}));
        event_register_listener(g, "input.mouse_clicked", on_clicked);
        for (const char* name : k_silent_events) {
            event_register_listener(g, name, on_other);
        }
    }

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
        sequence_case{"KeysFireNothing", {key_press(65), key_release(65), move(0.5, 0.5), key_press(32)}, {}}),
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
    for (const char* name : k_silent_events) {
        event* e = event_get(g, name);
        ASSERT_NE(e, nullptr) << name;
        EXPECT_STREQ(e->type_info->return_type_str, "void") << name;
        EXPECT_EQ(e->type_info->argument_count, 0u) << name;
    }
    plugin* p = plugin_get(g, "input");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(clicked->owner, p);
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
    EXPECT_NE(event_get(g, "input.mouse_clicked"), nullptr);
    EXPECT_TRUE(g_clicks.empty());
    game_destroy(g);
    yaml_deinit();
    game_deinit();
    plugins_set_directory(nullptr);
}

}
