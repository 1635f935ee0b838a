/* The input plugin without memory: loading input_module through the real
 * loader (init and start) after the stand-in renderer module, walked over
 * every allocation through the allocation hook. A load either ends whole
 * (clicks arrive) or is refused and reported with nothing left behind: no
 * events, no listeners on the renderer's events, and a second load works. */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "click_recorder.h"
#include "fault_walk.h"
#include "quenby/quenby.h"
#include "tarrow/yaml.h"

namespace {

using tarrow_test::click;
using tarrow_test::g_clicks;
using tarrow_test::on_clicked;

using tarrow_test::FaultRun;

/* A plugin list naming one module, as a settings file gives it. */
ptree* plugin_list(const char* module)
{
    ptree* list = yaml_create();
    yaml_set_value(list, "0", module);
    return list;
}

const char* const k_renderer_events[] = {"renderer_gl.mouse_move", "renderer_gl.mouse_button_press",
                                         "renderer_gl.mouse_button_release", "renderer_gl.key_press",
                                         "renderer_gl.key_release"};

class InputFaults : public testing::Test {
protected:
    void SetUp() override
    {
        yaml_init();
        renderer_list = plugin_list("stand_in_renderer");
        input_list = plugin_list("input_module");
    }

    void TearDown() override
    {
        tarrow_test::capture_stderr(game_deinit);
        yaml_destroy(renderer_list);
        yaml_destroy(input_list);
        yaml_deinit();
        plugins_set_directory(nullptr);
    }

    /* A game with the stand-in renderer loaded, the module directory set. */
    void fresh_game()
    {
        tarrow_test::capture_stderr([] {
            game_deinit();
            game_init();
        });
        g = game_create("input-faults", GAME_MODE_HOST);
        ASSERT_NE(g, nullptr);
        ASSERT_EQ(plugins_set_directory(TARROW_STAND_IN_DIR), 1);
        ASSERT_TRUE(load_plugins_from_yaml(g, renderer_list));
        ASSERT_EQ(plugins_set_directory(TARROW_MODULE_DIR), 1);
        (void)plugins_get_directory(); /* its copy is made here, not in the walk */
    }

    bool load_input() { return load_plugins_from_yaml(g, input_list); }

    /* A click as the renderer reports one; the clicks it made arrive. */
    std::vector<click> clicks_of_a_click(double x, double y)
    {
        g_clicks.clear();
        event_register_listener(g, "input.mouse_clicked", on_clicked);
        uint32_t button = 0;
        void* position[] = {&x, &y};
        void* number[] = {&button};
        event_fire(event_get(g, "renderer_gl.mouse_move"), position);
        event_fire(event_get(g, "renderer_gl.mouse_button_press"), number);
        event_fire(event_get(g, "renderer_gl.mouse_button_release"), number);
        return g_clicks;
    }

    game* g = nullptr;
    ptree* renderer_list = nullptr;
    ptree* input_list = nullptr;
};

}

TEST_F(InputFaults, ALoadWithoutMemoryIsRefusedWithNothingLeftOrEndsWhole)
{
    fresh_game();
    bool loaded = false;
    const FaultRun clean = tarrow_test::run_failing(0, [&] { loaded = load_input(); });
    ASSERT_TRUE(loaded) << clean.messages;

    uint64_t refused = 0;
    const uint64_t total = tarrow_test::walk_failures(
        [&] { fresh_game(); }, [&] { loaded = load_input(); },
        [&](const FaultRun& run) {
            SCOPED_TRACE("allocation " + std::to_string(run.n) + ":\n" + run.messages);
            if (!run.failed()) {
                EXPECT_TRUE(loaded);
                EXPECT_EQ(run.messages, clean.messages);
                EXPECT_EQ(clicks_of_a_click(0.25, -0.5), (std::vector<click>{{0, 0.25, -0.5}}));
                return;
            }
            EXPECT_TRUE(tarrow_test::any_reports_no_memory(tarrow_test::lines_of(run.messages)));
            if (loaded) {
                EXPECT_EQ(clicks_of_a_click(0.25, -0.5), (std::vector<click>{{0, 0.25, -0.5}}));
                return;
            }
            ++refused;
            EXPECT_EQ(plugin_get(g, "input"), nullptr);
            EXPECT_EQ(event_get(g, "input.mouse_clicked"), nullptr);
            EXPECT_EQ(event_get(g, "input.cancel"), nullptr);
            for (const char* name : k_renderer_events) {
                EXPECT_EQ(event_get(g, name)->listeners.count, 0u) << name;
            }
            bool again = false;
            tarrow_test::capture_stderr([&] { again = load_input(); });
            ASSERT_TRUE(again) << "a second load";
            EXPECT_EQ(clicks_of_a_click(-0.75, 0.5), (std::vector<click>{{0, -0.75, 0.5}}));
            for (const char* name : k_renderer_events) {
                EXPECT_EQ(event_get(g, name)->listeners.count, 1u) << name;
            }
        });
    EXPECT_EQ(total, clean.attempted);
    EXPECT_EQ(refused, total) << "every allocation of a load is one it cannot do without";
}
