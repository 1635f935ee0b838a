// Allocation failures of the framework, walked over every allocation of an
// operation through the allocation hook: each failed run reports it, leaves
// the game as the operation promises (the record absent and a second try
// good, or the load rolled back), and under ASan leaks nothing. Also: the
// log keeps working without memory, and frames and teardown allocate nothing.
#include <string.h>

#include <string>
#include <vector>

#include "fault_walk.h"
#include "support.h"
#include "tarrow/dynamic_call.h"

namespace {

using tarrow_test::any_reports_no_memory;
using tarrow_test::FaultRun;
using tarrow_test::reports_no_memory;
using tarrow_test::run_failing;
using tarrow_test::walk_failures;
using lines = std::vector<std::string>;

// A framework with no games, as every run of a walk starts.
void fresh_framework()
{
    // Ending the old framework makes loaded plugins log their stop and unload; the capture keeps
    // that out of the test output.
    tarrow_test::capture_stderr([] {
        game_deinit();
        game_init();
    });
    ASSERT_EQ(plugins_set_directory(TEST_MODULE_DIR), 1);
}

void exec_nothing(service*, void*, void**) {}

// The count of 2 is passed by hand wherever this array is used, so the two must change together.
const char* const k_arguments[] = {"uint32_t", "const char*"};

// What a record walk works on: made before the failing run.
struct World {
    game* host = nullptr;
    plugin* p = nullptr;
    call_type_info* info = nullptr; // for the create forms that take one; ours until accepted
};

// One row of the table below. The functions are plain pointers, so their lambdas can capture
// nothing and get all they work on through the World.
struct RecordCase {
    const char* name;
    bool needs_plugin;               // else only the game is made (or nothing, for game_create)
    bool takes_info;                 // the operation is handed w.info
    void* (*create)(World& w);       // the operation walked; null when refused
    bool (*present)(World& w);       // whether its record can be found
    // The list allows for failures at different depths: a service made from a signature may be
    // reported by service_create or by the wrapper around it.
    std::vector<std::string> closers; // functions whose report may end a failed run
};

// GoogleTest finds this by argument type and prints the case name instead of the raw bytes of the
// struct.
void PrintTo(const RecordCase& c, std::ostream* out) { *out << c.name; }

// Passes the record through and settles who owns w.info. An accepted type information belongs to
// the record, so the pointer is cleared to keep make_world and TearDown from freeing it again;
// after a refusal it stays set and is still ours to free.
template <typename R> void* accepted(World& w, R* record)
{
    if (record != nullptr) {
        w.info = nullptr;
    }
    return record;
}

const RecordCase k_record_cases[] = {
    {"GameCreate", false, false, [](World&) -> void* { return game_create("localhost", GAME_MODE_HOST); },
     [](World&) {
         game* g = game_get("localhost");
         // A game counts as present with its "render" event and its "game.quit" service, so one
         // made halfway does not pass. The null test must come first, as both lookups need the
         // game.
         return g != nullptr && event_get(g, "render") != nullptr && service_get(g, "game.quit") != nullptr;
     },
     {"game_create", "plugin_create", "event_create", "service_create"}},
    {"PluginCreate", false, false,
     [](World& w) -> void* { return plugin_create(w.host, "q", "test", "author", "description", "web"); },
     [](World& w) { return plugin_get(w.host, "q") != nullptr; }, {"plugin_create"}},
    {"ServiceCreate", true, true,
     [](World& w) { return accepted(w, service_create(w.p, "p.one", exec_nothing, w.info)); },
     [](World& w) { return service_get(w.host, "p.one") != nullptr; }, {"service_create"}},
    {"ServiceCreateWithSignature", true, false,
     [](World& w) -> void* {
         return service_create_with_signature(w.p, "p.one", exec_nothing, "uint32_t", 2, k_arguments);
     },
     [](World& w) { return service_get(w.host, "p.one") != nullptr; },
     {"service_create", "service_create_with_signature"}},
    {"EventCreate", true, true, [](World& w) { return accepted(w, event_create(w.p, "p.changed", w.info)); },
     [](World& w) { return event_get(w.host, "p.changed") != nullptr; }, {"event_create"}},
    {"EventCreateWithSignature", true, false,
     [](World& w) -> void* { return event_create_with_signature(w.p, "p.changed", 2, k_arguments); },
     [](World& w) { return event_get(w.host, "p.changed") != nullptr; },
     {"event_create", "event_create_with_signature"}},
};

class RecordFaults : public testing::TestWithParam<RecordCase> {
protected:
    // Gives the first fresh_framework call a running framework to end.
    void SetUp() override { game_init(); }
    void TearDown() override
    {
        dynamic_call_destroy_type_info(world.info);
        tarrow_test::capture_stderr(game_deinit);
    }

    // Sets up a run from nothing: the framework is restarted, then just what the case needs is
    // made, so that the run's failing allocation falls in the walked operation and not in its
    // preparation.
    void make_world()
    {
        // Type information left over from a refused run is freed before the reset below drops the
        // last pointer to it. The reset also clears the host and plugin pointers, which do not
        // outlive the restart.
        dynamic_call_destroy_type_info(world.info);
        world = World{};
        fresh_framework();
        const RecordCase& c = GetParam();
        // Making the game is itself the operation walked in this case, so host stays null.
        if (strcmp(c.name, "GameCreate") != 0) {
            world.host = game_create("localhost", GAME_MODE_HOST);
            ASSERT_NE(world.host, nullptr);
        }
        if (c.needs_plugin) {
            world.p = plugin_create(world.host, "p", "test", nullptr, nullptr, nullptr);
            ASSERT_NE(world.p, nullptr);
        }
        if (c.takes_info) {
            // The cast fits the constant array to a parameter declared without the inner const.
            world.info = dynamic_call_create_type_info("void", 2, const_cast<const char**>(k_arguments));
            ASSERT_NE(world.info, nullptr);
        }
    }

    World world;
};

// Every line of a failed run reports a failed allocation, and the last is
// the framework's own report for one of the functions allowed to close it.
void expect_reported(const lines& logged, const std::vector<std::string>& closers)
{
    // Must stop the function here, since logged.back() needs at least one line.
    ASSERT_FALSE(logged.empty());
    for (const std::string& line : logged) {
        EXPECT_TRUE(reports_no_memory(line)) << line;
    }
    bool closed = false;
    for (const std::string& function : closers) {
        // For the closer "plugin_create" the whole line must read "[critical] malloc() failed in
        // [quenby] plugin_create() - not enough memory"; a match with one closer is enough.
        closed = closed || logged.back() == "[critical] malloc() failed in [quenby] " + function + "() - not enough memory";
    }
    EXPECT_TRUE(closed) << logged.back();
}

TEST_P(RecordFaults, EachFailedAllocationIsReportedAndLeavesNoRecord)
{
    const RecordCase& c = GetParam();
    void* made = nullptr;
    uint64_t failed_runs = 0;
    // The three lambdas prepare a run, perform the operation and check the outcome. They share
    // made and world by reference, so the check sees what the operation just left.
    const uint64_t total = walk_failures([&] { make_world(); }, [&] { made = c.create(world); },
                                         [&](const FaultRun& run) {
                                             SCOPED_TRACE("allocation " + std::to_string(run.n));
                                             // The run in which no allocation failed: the
                                             // operation must succeed and log nothing.
                                             if (!run.failed()) {
                                                 EXPECT_NE(made, nullptr);
                                                 EXPECT_TRUE(c.present(world));
                                                 EXPECT_EQ(run.messages, "");
                                                 return;
                                             }
                                             ++failed_runs;
                                             EXPECT_EQ(made, nullptr);
                                             EXPECT_FALSE(c.present(world));
                                             expect_reported(tarrow_test::lines_of(run.messages), c.closers);
                                             /* Refused: the caller still owns the type information. */
                                             if (c.takes_info) {
                                                 // Freeing it here also tests the ownership rule: had
                                                 // the refused call freed or kept it, ASan would
                                                 // report a double free or a later use. The second
                                                 // try then gets a new one, which accepted() clears
                                                 // on success.
                                                 dynamic_call_destroy_type_info(world.info);
                                                 world.info = dynamic_call_create_type_info(
                                                     "void", 2, const_cast<const char**>(k_arguments));
                                             }
                                             // Made in the same game without a restart, so a name
                                             // left registered by the failed run would show up as
                                             // a refusal.
                                             EXPECT_NE(c.create(world), nullptr) << "a second try";
                                             EXPECT_TRUE(c.present(world));
                                             /* Every case's game is "localhost"; it still goes whole. */
                                             game_destroy(game_get("localhost"));
                                             EXPECT_EQ(game_get("localhost"), nullptr);
                                         });
    // Keeps the test from passing on a walk that met hardly any allocations.
    EXPECT_GT(total, 2u);
    // With a total of 5, five runs must have come through the failure branch; the run that
    // completes is not counted.
    EXPECT_EQ(failed_runs, total);
}

// The case name becomes the end of the test name, so it must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Registry, RecordFaults, testing::ValuesIn(k_record_cases),
                         [](const testing::TestParamInfo<RecordCase>& info) { return info.param.name; });

class LoaderFaults : public tarrow_test::FrameworkFixture {};

// The last of these creates the "renderer_gl.close_window" event whose listener is checked below.
const std::vector<std::string> k_walked_plugins = {"rec_a", "rec_b", "fake_window"};

TEST_F(LoaderFaults, EachFailedAllocationIsReportedAndTheLoadRolledBackOrCarriedOn)
{
    // Parsed once, outside the walk, so that parsing is not among the allocations made to fail.
    // The list node belongs to doc, which is therefore destroyed after the last load.
    ptree* doc = tarrow_test::parse(tarrow_test::plugin_list(k_walked_plugins));
    ASSERT_NE(doc, nullptr);
    ptree* list = yaml_get_node(doc, "plugins");
    game* host = nullptr;
    bool loaded = false;
    uint64_t refused = 0;
    uint64_t carried_on = 0;
    auto all_there = [&] {
        for (const std::string& name : k_walked_plugins) {
            EXPECT_NE(plugin_get(host, name.c_str()), nullptr) << name;
        }
        // The plugin that creates this event adds no listener to it, so the one counted is the
        // framework's. A count of 2 would mean it had been added twice.
        EXPECT_EQ(event_get(host, "renderer_gl.close_window")->listeners.count, 1u) << "the framework listens";
    };
    walk_failures(
        [&] {
            fresh_framework();
            host = game_create("localhost", GAME_MODE_HOST);
            ASSERT_NE(host, nullptr);
        },
        [&] { loaded = load_plugins_from_yaml(host, list); },
        [&](const FaultRun& run) {
            SCOPED_TRACE("allocation " + std::to_string(run.n) + ":\n" + run.messages);
            if (!run.failed()) {
                EXPECT_TRUE(loaded);
                all_there();
            } else {
                // One matching line is enough here, unlike in the record walk, because the
                // plugins' own progress lines are mixed in.
                EXPECT_TRUE(any_reports_no_memory(tarrow_test::lines_of(run.messages)));
                // A failed allocation need not fail the load: the recording plugin, for one,
                // ignores the result of creating its service and still returns its record.
                if (loaded) {
                    ++carried_on; /* a plugin went on without what it could not make */
                    for (const std::string& name : k_walked_plugins) {
                        EXPECT_NE(plugin_get(host, name.c_str()), nullptr) << name;
                    }
                    /* A loaded game whose window can close ends when it does. */
                    const event* close = event_get(host, "renderer_gl.close_window");
                    // The event may be missing, since fake_window returns its record even when the
                    // event could not be made. If it exists, it must have its listener.
                    EXPECT_TRUE(close == nullptr || close->listeners.count == 1u);
                } else {
                    ++refused;
                    for (const std::string& name : k_walked_plugins) {
                        EXPECT_EQ(plugin_get(host, name.c_str()), nullptr) << name;
                        EXPECT_FALSE(tarrow_test::module_is_loaded(name.c_str())) << name;
                    }
                    // A plugin that had already started may have registered on "render". A
                    // listener left behind would point into a module that is no longer mapped.
                    EXPECT_EQ(event_get(host, "render")->listeners.count, 0u);
                    bool again = false;
                    tarrow_test::capture_stderr([&] { again = load_plugins_from_yaml(host, list); });
                    EXPECT_TRUE(again) << "a second try";
                    all_there();
                }
            }
            /* The game can still be destroyed, without allocating. */
            const FaultRun destroyed = run_failing(0, [&] { game_destroy(host); });
            // The argument 0 makes no allocation fail and just counts the attempts, so this shows
            // that teardown cannot run out of memory.
            EXPECT_EQ(destroyed.attempted, 0u);
            EXPECT_EQ(game_get("localhost"), nullptr);
            for (const std::string& name : k_walked_plugins) {
                EXPECT_FALSE(tarrow_test::module_is_loaded(name.c_str())) << name;
            }
        });
    // Both outcomes must have occurred, or one of the branches above went untested.
    EXPECT_GT(refused, 0u);
    EXPECT_GT(carried_on, 0u);
    yaml_destroy(doc);
}

TEST_F(LoaderFaults, ADefaultDirectoryThatCannotBeStoredIsReported)
{
    std::string dir;
    // Forgetting the folders before each run makes the call under test work out the default again.
    const uint64_t total = walk_failures([] { ASSERT_EQ(plugins_set_directory(nullptr), 1); },
                                         [&] { dir = plugins_get_directory(); },
                                         [&](const FaultRun& run) {
                                             if (!run.failed()) {
                                                 EXPECT_EQ(run.messages, "");
                                                 EXPECT_NE(dir.find("/../lib/tarrow"), std::string::npos) << dir;
                                                 return;
                                             }
                                             /* Said, and the next call tries again. */
                                             EXPECT_EQ(run.messages, "[critical] malloc() failed in [quenby] "
                                                                     "plugins_get_directory() - not enough memory\n");
                                             // Now that memory is available the answer must differ
                                             // from the one given in the failed run, which shows
                                             // that the fallback was not kept.
                                             EXPECT_NE(std::string(plugins_get_directory()), dir);
                                         });
    // The walk is thus two runs: one in which the single allocation fails and one in which it
    // succeeds.
    EXPECT_EQ(total, 1u);
}

TEST_F(LoaderFaults, FramesAndTheUnloadAfterThemAllocateNothing)
{
    game* host = game_create("localhost", GAME_MODE_HOST);
    ASSERT_NE(host, nullptr);
    bool loaded = false;
    // Loading may allocate, so it is done before the counting starts.
    tarrow_test::capture_stderr([&] { loaded = tarrow_test::load(host, tarrow_test::plugin_list({"rec_a", "quitter"})); });
    ASSERT_TRUE(loaded);
    // No allocation is made to fail. The count covers the frames up to the quit on the third and
    // the unloading that follows, all inside this call.
    const FaultRun run = run_failing(0, [] { games_run_all(); });
    EXPECT_EQ(run.attempted, 0u);
    // Shows that frames really ran; a loop that ended at once would also have allocated nothing.
    EXPECT_NE(run.messages.find("[progress] localhost/quitter: quit after 3 frames"), std::string::npos)
        << run.messages;
    EXPECT_FALSE(tarrow_test::module_is_loaded("rec_a"));
}

TEST(LogFaults, ALongMessageWithoutMemoryIsCutToOneLine)
{
    const std::string piece(5000, 'x');
    const std::string whole = "[progress] p: " + piece + "\n";
    const FaultRun run = run_failing(1, [&] { llog(LLOG_PROGRESS, nullptr, "p", 1, piece.c_str()); });
    // Proves that the message was long enough to need memory; otherwise the cut would not be
    // tested.
    EXPECT_EQ(run.attempted, 1u);
    // The prefix is 14 characters, so the shortest line with one x and its newline has 16. More
    // than 16 means that at least two characters of the text survived.
    ASSERT_GT(run.messages.size(), strlen("[progress] p: x\n"));
    EXPECT_LT(run.messages.size(), whole.size());
    // The first newline found is the last character, so the cut line is still ended, and ended
    // once.
    EXPECT_EQ(run.messages.find('\n'), run.messages.size() - 1) << "one line";
    // Apart from that newline, what was logged must be the exact beginning of the full line, with
    // nothing altered or put in at the cut.
    EXPECT_EQ(whole.compare(0, run.messages.size() - 1, run.messages, 0, run.messages.size() - 1), 0);
}

TEST(LogFaults, ShortAndCriticalMessagesAllocateNothing)
{
    // The first allocation is set to fail, but none is attempted, so both messages come out whole.
    const FaultRun run = run_failing(1, [] {
        LLOG(LLOG_ERROR, nullptr, "p", "a short ", "message");
        llog_critical_use_no_memory("malloc() failed in [p] f() - not enough memory");
    });
    EXPECT_EQ(run.attempted, 0u);
    EXPECT_EQ(run.messages, "[error] p: a short message\n[critical] malloc() failed in [p] f() - not enough memory\n");
}

}
