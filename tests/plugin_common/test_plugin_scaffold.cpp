/* The plugin_init and plugin_deinit flow: per-game record, plugin record
 * kept in it, then services and events; a plugin record the game refuses
 * takes the per-game record back with it. */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture_stderr.h"
#include "plugin_game.h"
#include "plugin_scaffold.h"

namespace {

// Runs scaffold_plugin_init and scaffold_plugin_deinit against real games and checks what each
// leaves in the game, in g_records and in g_key. Init is given two registration functions that
// note their turn in g_registered, so a test can tell whether and in which order they ran. The
// records and the key are shared by all tests here, so a test whose init succeeds must deinit its
// game before it ends.
struct scaffold_record {
    struct plugin* plugin;
};

uint32_t g_key = 0;
// The two nulls stand where the set-up and release functions go: this record needs neither, as
// init itself stores the plugin pointer in it.
per_game<scaffold_record> g_records = {"scaffold_plugin", &g_key, key_lifetime::reset_with_last_record, nullptr,
                                       nullptr};

const plugin_identity k_identity = {"test", "tests", "A plugin of the scaffold", "https://tarrow.invalid/", 1, 2, 3};

std::vector<std::string> g_registered;

void noop(service*, void*, void**) {}

const service_row k_services[] = {{"scaffold.service", "void", {}, noop}};

void register_services(plugin* p)
{
    g_registered.push_back("services");
    service_rows_register(p, k_services);
}

void register_events(plugin* p)
{
    // Looks the service up at the moment events are registered, so the text reads "events, after
    // it" only if the services are already in the game.
    g_registered.push_back(std::string("events, after ") + (service_get(p->game, "scaffold.service") ? "it" : "nothing"));
}

class ScaffoldInit : public tarrow_test::PluginGames {
protected:
    void SetUp() override
    {
        PluginGames::SetUp();
        g_registered.clear();
        g = make_game();
    }

    plugin* init() { return scaffold_plugin_init(g_records, g, k_identity, {register_services, register_events}); }

    game* g = nullptr;
};

}

TEST_F(ScaffoldInit, MakesTheRecordsThenRegisters)
{
    plugin* p = init();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(plugin_get(g, "scaffold_plugin"), p);
    scaffold_record* record = per_game_find(g_records, g);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->plugin, p);
    EXPECT_EQ(g_registered, (std::vector<std::string>{"services", "events, after it"}));
    EXPECT_EQ(service_get(g, "scaffold.service")->owner, p);

    scaffold_plugin_deinit(g_records, g);
    EXPECT_EQ(plugin_get(g, "scaffold_plugin"), nullptr);
    EXPECT_EQ(service_get(g, "scaffold.service"), nullptr); /* went with the plugin record */
    EXPECT_EQ(per_game_find(g_records, g), nullptr);
    // The only record is gone, and with reset_with_last_record the key goes back to 0 with it.
    EXPECT_EQ(g_key, 0u);
    scaffold_plugin_deinit(g_records, g); /* nothing left: nothing done */
}

TEST_F(ScaffoldInit, ARefusedPluginRecordTakesTheGameRecordBack)
{
    plugin* squatter = plugin_create(g, "scaffold_plugin", "test", "tests", "holds the name", "");
    ASSERT_NE(squatter, nullptr);
    // Starts as a non-null plugin, so the null below must come from init.
    plugin* p = squatter;
    tarrow_test::capture_stderr([&] { p = init(); }); /* the framework names the taken name */
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(map_find(&g->plugin_globals, g_key), nullptr);
    EXPECT_EQ(g_records.live, 0u);
    // Neither registration function ran: the refusal comes before services and events.
    EXPECT_TRUE(g_registered.empty());
    EXPECT_EQ(plugin_get(g, "scaffold_plugin"), squatter);
}

TEST_F(ScaffoldInit, ASecondInitForOneGameLeavesTheFirstAlone)
{
    plugin* p = init();
    ASSERT_NE(p, nullptr);
    plugin* again = p;
    tarrow_test::capture_stderr([&] { again = init(); }); /* the refusal is logged; see test_plugin_record */
    EXPECT_EQ(again, nullptr);
    // The failed second init must not take back the record that the first one made.
    EXPECT_EQ(per_game_find(g_records, g)->plugin, p);
    EXPECT_EQ(plugin_get(g, "scaffold_plugin"), p);
    // Leaves g_records with no live record, which the refusal test relies on when it expects a
    // count of 0.
    scaffold_plugin_deinit(g_records, g);
}
