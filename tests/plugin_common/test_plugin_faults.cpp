/* The scaffold without memory, walked over every allocation through the
 * allocation hook: plugin_init makes the plugin whole or refuses it with
 * nothing left (its events' module-wide handles put back), listener rows
 * say when an event could not take its listener, and a name another plugin
 * holds is no failure. */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture_stderr.h"
#include "fault_walk.h"
#include "plugin_game.h"
#include "plugin_scaffold.h"

namespace {

using tarrow_test::FaultRun;
using tarrow_test::lines_of;
using tarrow_test::walk_failures;

// The record is filed per game: init sets the plugin, and the event row that names the member
// fills changed.
struct faults_record {
    struct plugin* plugin;
    event* changed;
};

uint32_t g_key = 0;
per_game<faults_record> g_records = {"faults", &g_key, key_lifetime::reset_with_last_record, nullptr, nullptr};

const plugin_identity k_identity = {"test", "tests", "A plugin without memory", "https://tarrow.invalid/", 1, 0, 0};

void noop(service*, void*, void**) {}
void listen(event*, void**) {}

const service_row k_services[] = {
    {"faults.first", "uint32_t", {"const char*", "float"}, noop},
    {"faults.second", "void", {}, noop},
};

// These handles are shared by all games: a successful init points them at the events of the game
// just set up, so a refused one has to restore the previous values.
event* g_changed = nullptr;
event* g_moved = nullptr;

// The second row names no record member, so its event is reachable only through the handle
// g_moved.
const event_row<faults_record> k_events[] = {
    {"faults.changed", {"uint32_t"}, &g_changed, &faults_record::changed},
    {"faults.moved", {"double", "double"}, &g_moved},
};

bool register_services(plugin* p) { return service_rows_register(p, k_services); }
// The record is looked up when the step runs, so init must have filed it for p->game before it
// calls this step.
bool register_events(plugin* p) { return event_rows_register(p, k_events, per_game_find(g_records, p->game)); }

// The missing name stands between two real ones, so the rows after it must still be handled.
const listener_row k_listeners[] = {
    {"faults.changed", listen},
    {"faults.missing", listen}, /* no such event: nothing to listen to */
    {"faults.moved", listen},
};

// The text carries no newline, so it can be compared with a split line; a comparison with the
// whole output adds one.
std::string report_of(const char* function)
{
    return std::string("[critical] malloc() failed in [faults] ") + function + "() - not enough memory";
}

// Two games are kept so that the module-wide handles have a non-null earlier value to fall back
// to. Both pointers are null until fresh_games runs.
class ScaffoldFaults : public tarrow_test::PluginGames {
protected:
    void TearDown() override
    {
        // The records must go while the games still exist, since the base TearDown destroys the
        // games.
        forget();
        tarrow_test::PluginGames::TearDown();
    }

    /* The plugin taken out of both games (the games do not own its records). */
    void forget()
    {
        for (game* in : {earlier, g}) {
            if (in != nullptr) {
                scaffold_plugin_deinit(g_records, in);
            }
        }
        // Clearing both pointers makes a second call harmless, as when TearDown follows a
        // fresh_games that stopped halfway.
        earlier = g = nullptr;
    }

    /* A game holding the handles' earlier events, and the game walked. */
    void fresh_games()
    {
        forget();
        // Restarting the framework keeps services, events and listeners of one run out of the
        // next, and leaves it initialised for TearDown. What it prints is captured and dropped.
        tarrow_test::capture_stderr([] {
            game_deinit();
            game_init();
        });
        earlier = make_game();
        // This init points the handles at the earlier game's events. A failed ASSERT returns from
        // this function only, leaving g null.
        ASSERT_NE(scaffold_plugin_init(g_records, earlier, k_identity, {register_services, register_events}), nullptr);
        g = make_game();
    }

    /* Whether g has the plugin whole: records, services, events, handles. */
    void expect_whole(plugin* p)
    {
        ASSERT_NE(p, nullptr);
        const faults_record* record = per_game_find(g_records, g);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->plugin, p);
        EXPECT_EQ(record->changed, event_get(g, "faults.changed"));
        for (const service_row& row : k_services) {
            ASSERT_NE(service_get(g, row.name), nullptr) << row.name;
            EXPECT_EQ(service_get(g, row.name)->owner, p);
        }
        // Without this check a null handle and a missing event would compare equal on the next
        // line.
        EXPECT_NE(g_changed, nullptr);
        EXPECT_EQ(g_changed, event_get(g, "faults.changed"));
        EXPECT_EQ(g_moved, event_get(g, "faults.moved"));
    }

    game* earlier = nullptr;
    game* g = nullptr;
};

}

TEST_F(ScaffoldFaults, InitWithoutMemoryLeavesNothingAndTheHandlesAsTheyWere)
{
    plugin* p = nullptr;
    uint64_t refused = 0;
    // Each run makes fresh games, calls init and then checks the outcome. Only init is walked, so
    // failures do not fall into the setup.
    const uint64_t total = walk_failures(
        [&] { fresh_games(); },
        [&] { p = scaffold_plugin_init(g_records, g, k_identity, {register_services, register_events}); },
        [&](const FaultRun& run) {
            SCOPED_TRACE("allocation " + std::to_string(run.n) + ":\n" + run.messages);
            if (!run.failed()) {
                EXPECT_EQ(run.messages, "");
                expect_whole(p);
                return;
            }
            ++refused;
            EXPECT_EQ(p, nullptr);
            EXPECT_EQ(plugin_get(g, "faults"), nullptr);
            EXPECT_EQ(per_game_find(g_records, g), nullptr);
            // The earlier game's init filed one record, so a count of 2 would mean that the
            // refused init left its own behind.
            EXPECT_EQ(g_records.live, 1u) << "only the earlier game's record";
            for (const service_row& row : k_services) {
                EXPECT_EQ(service_get(g, row.name), nullptr) << row.name;
            }
            EXPECT_EQ(event_get(g, "faults.changed"), nullptr);
            /* Back on the earlier game's events, which are still there. */
            EXPECT_EQ(g_changed, event_get(earlier, "faults.changed"));
            EXPECT_EQ(g_moved, event_get(earlier, "faults.moved"));
            const std::vector<std::string> lines = lines_of(run.messages);
            // back() on an empty vector is undefined, so the check has to stop here if nothing was
            // reported.
            ASSERT_FALSE(lines.empty());
            for (const std::string& line : lines) {
                EXPECT_TRUE(tarrow_test::reports_no_memory(line)) << line;
            }
            /* The plugin names what it could not make, unless the plugin
             * record itself was refused (the framework says so). */
            const std::string& last = lines.back();
            EXPECT_TRUE(last == report_of("glob_create") || last == report_of("register_services") ||
                        last == report_of("register_events") ||
                        last == "[critical] malloc() failed in [quenby] plugin_create() - not enough memory")
                << last;
            // A second init on the same game, now with memory, must succeed in full; a name left
            // registered by the refused one would get in its way.
            expect_whole(scaffold_plugin_init(g_records, g, k_identity, {register_services, register_events}));
        });
    // A walk that met no allocations would satisfy the next check with 0 equal to 0.
    EXPECT_GT(total, 5u);
    // Every failed allocation must end in a refusal; one that init passed over would make refused
    // smaller than total.
    EXPECT_EQ(refused, total);
}

TEST_F(ScaffoldFaults, ListenersWithoutMemoryAreReportedAndASecondTryRegistersEachOnce)
{
    plugin* p = nullptr;
    bool registered = false;
    // The event is dereferenced unchecked, so this may be used only once init has made the plugin
    // whole.
    const auto listeners_of = [&](const char* name) { return event_get(g, name)->listeners.count; };
    const uint64_t total = walk_failures(
        [&] {
            fresh_games();
            // Init belongs to the setup here, so the walk covers only the allocations of listener
            // registration.
            p = scaffold_plugin_init(g_records, g, k_identity, {register_services, register_events});
            ASSERT_NE(p, nullptr);
        },
        [&] { registered = listener_rows_register(p, k_listeners); },
        [&](const FaultRun& run) {
            SCOPED_TRACE("allocation " + std::to_string(run.n));
            if (!run.failed()) {
                EXPECT_TRUE(registered);
                EXPECT_EQ(run.messages, "");
            } else {
                EXPECT_FALSE(registered);
                EXPECT_EQ(run.messages, "malloc() failed in unordered_vector_push_emplace() -- out of memory\n" +
                                            report_of("register_event_listeners") + "\n");
                // An event that took its listener before the failure must not get a second one:
                // its count stays at 1 while the event that was refused goes from 0 to 1.
                EXPECT_TRUE(listener_rows_register(p, k_listeners));
            }
            EXPECT_EQ(listeners_of("faults.changed"), 1u);
            EXPECT_EQ(listeners_of("faults.moved"), 1u);
        });
    // One allocation for each row whose event exists: three rows less the missing one.
    EXPECT_EQ(total, 2u);
}

TEST_F(ScaffoldFaults, ANameAnotherPluginHoldsIsNoFailure)
{
    fresh_games();
    plugin* squatter = plugin_create(g, "squatter", "test", "tests", "holds the names", "");
    // The squatter takes the second service and the second event before init runs, leaving the
    // first of each free.
    ASSERT_NE(service_row_register(squatter, k_services[1]), nullptr);
    ASSERT_NE(event_create_with_signature(squatter, "faults.moved", 0, nullptr), nullptr);
    plugin* p = nullptr;
    const std::string log = tarrow_test::capture_stderr(
        [&] { p = scaffold_plugin_init(g_records, g, k_identity, {register_services, register_events}); });
    ASSERT_NE(p, nullptr) << log;
    EXPECT_EQ(service_get(g, "faults.first")->owner, p);
    EXPECT_EQ(service_get(g, "faults.second")->owner, squatter);
    EXPECT_EQ(g_changed, event_get(g, "faults.changed"));
    // The handle held the earlier game's event before this init, so null shows it was cleared, and
    // not pointed at the squatter's event either.
    EXPECT_EQ(g_moved, nullptr);
    // A taken name may be logged, but must not be reported as a lack of memory.
    EXPECT_EQ(log.find("malloc() failed"), std::string::npos) << log;
}
