// Loading plugin modules through the real loader: list order, all or
// nothing with its rollback, the names a list may hold, services of a
// loaded module, and the order in which plugins of several games go.
#include <filesystem>
#include <string>
#include <vector>

#include "quenby/version.h"
#include "support.h"
#include "tarrow/dynamic_call.h"
#include "tarrow/ordered_vector.h"

namespace {

using tarrow_test::capture_stderr;
using tarrow_test::capture_stderr_lines;
using tarrow_test::load;
using tarrow_test::module_is_loaded;
using tarrow_test::plugin_list;
using lines = std::vector<std::string>;

// The build passes in the folder of the test modules. It is needed as text here because some
// expected messages quote the full path and one test links to a module file in it.
const std::string k_dir = TEST_MODULE_DIR;

// Most tests load a list written as YAML text and compare the complete captured log with the
// expected lines. An extra, missing or misplaced line therefore fails the test, and the order of
// init, start, stop, deinit and unload is pinned by that comparison.
class Loader : public tarrow_test::HostGameFixture {
protected:
    // Stops, deinitialises and unloads everything; returns what was logged.
    lines shut_down()
    {
        // Deinitialising the framework is what produces the log. It is initialised again straight
        // away so that it is ready for what follows, but the games that existed before are gone,
        // so host must not be used after this call.
        return capture_stderr_lines([] {
            game_deinit();
            game_init();
        });
    }

    // The rec modules each add one listener to "render" when they start, so this count tells how
    // many of them are running in the host. The host and its event must still exist.
    uint32_t render_listeners() { return event_get(host, "render")->listeners.count; }
};

// Loading runs in two passes, all inits and then all starts, so a plugin's start can rely on the
// init of every plugin in its list, even one listed later.
TEST_F(Loader, InitialisesAllInListOrderThenStartsAll)
{
    /* Not alphabetical, so neither name nor key order can pass for list order. */
    const lines loaded = capture_stderr_lines([&] { EXPECT_TRUE(load(host, plugin_list({"rec_c", "rec_a", "rec_b"}))); });
    EXPECT_EQ(loaded, (lines{
                          "[progress] localhost/rec_c: init",
                          "[progress] localhost/rec_a: init",
                          "[progress] localhost/rec_b: init",
                          "[progress] localhost/rec_c: start",
                          "[progress] localhost/rec_a: start",
                          "[progress] localhost/rec_b: start",
                      }));
    EXPECT_TRUE(module_is_loaded("rec_a"));
    EXPECT_EQ(render_listeners(), 3u);
    EXPECT_NE(plugin_get(host, "rec_b"), nullptr);
    EXPECT_NE(service_get(host, "rec_b.frames"), nullptr);

    // Shutting down takes three passes, each in reverse list order: stops, deinits, unloads. The
    // unload lines carry no game name because a module can serve several games. The frame counts
    // are 0 because the test fires no "render" event.
    EXPECT_EQ(shut_down(), (lines{
                               "[progress] localhost/rec_b: stop after 0 frames",
                               "[progress] localhost/quenby: Stopped plugin \"rec_b\"",
                               "[progress] localhost/rec_a: stop after 0 frames",
                               "[progress] localhost/quenby: Stopped plugin \"rec_a\"",
                               "[progress] localhost/rec_c: stop after 0 frames",
                               "[progress] localhost/quenby: Stopped plugin \"rec_c\"",
                               "[progress] localhost/rec_b: deinit",
                               "[progress] localhost/rec_a: deinit",
                               "[progress] localhost/rec_c: deinit",
                               "[progress] rec_b: unload",
                               "[progress] rec_a: unload",
                               "[progress] rec_c: unload",
                           }));
    EXPECT_FALSE(module_is_loaded("rec_a"));
}

// The inspector's load: init in list order, never a start, no close-window
// listener; the plugins' services are there, and the game's end deinits
// them in reverse with no stop.
TEST_F(Loader, AnInitOnlyLoadNeverStartsAndIsUndoneByTheGamesEnd)
{
    // The function takes the list node, not the whole document, so the test parses the text itself
    // and hands over what lies under "plugins".
    ptree* doc = tarrow_test::parse(plugin_list({"rec_c", "rec_a"}));
    ASSERT_NE(doc, nullptr);
    const lines loaded = capture_stderr_lines([&] { EXPECT_TRUE(plugins_init_from_yaml(host, yaml_get_node(doc, "plugins"))); });
    // The tree is destroyed while the plugins are still loaded, so neither the services nor the
    // later deinit may depend on it.
    yaml_destroy(doc);
    EXPECT_EQ(loaded, (lines{"[progress] localhost/rec_c: init", "[progress] localhost/rec_a: init"}));
    EXPECT_NE(service_get(host, "rec_a.frames"), nullptr);
    EXPECT_EQ(render_listeners(), 0u) << "a plugin's start registers its render listener";
    EXPECT_EQ(shut_down(), (lines{"[progress] localhost/rec_a: deinit", "[progress] localhost/rec_c: deinit",
                                  "[progress] rec_a: unload", "[progress] rec_c: unload"}));
}

// The second module returns no record from its init, so the first, already initialised, has to be
// taken back. No stop line appears, because this path starts nothing.
TEST_F(Loader, AnInitOnlyLoadIsAllOrNothing)
{
    ptree* doc = tarrow_test::parse(plugin_list({"rec_a", "init_null"}));
    ASSERT_NE(doc, nullptr);
    const lines logged = capture_stderr_lines([&] {
        EXPECT_FALSE(plugins_init_from_yaml(host, yaml_get_node(doc, "plugins")));
        // The two null calls add one line each at the end of the log. With both arguments null the
        // missing game is reported, not the missing list, and the line has no game name in its
        // prefix.
        EXPECT_FALSE(plugins_init_from_yaml(host, nullptr));
        EXPECT_FALSE(plugins_init_from_yaml(nullptr, nullptr));
    });
    yaml_destroy(doc);
    // What init_null left behind is destroyed before its module is unloaded, since afterwards the
    // module's code would no longer be there. Modules then go in reverse order of loading.
    EXPECT_EQ(logged, (lines{
                          "[progress] localhost/rec_a: init",
                          "[progress] localhost/init_null: init",
                          "[error] localhost/quenby: Failed to load plugin \"init_null\": plugin_init returned no plugin record",
                          "[progress] localhost/rec_a: deinit",
                          "[warning] localhost/quenby: Plugin \"init_null\" was not destroyed by its module; the "
                          "framework destroyed it",
                          "[progress] init_null: unload",
                          "[progress] rec_a: unload",
                          "[error] localhost/quenby: plugins_init_from_yaml() was given no plugin list",
                          "[error] quenby: plugins_init_from_yaml() was given no game",
                      }));
    EXPECT_FALSE(module_is_loaded("rec_a"));
}

// A module that cannot be opened, and one that lacks an export, refused
// before any plugin of the list runs.
struct refused_module {
    const char* name;
    const char* reason; // in the platform layer's own first line
    lines after_first;  // the lines that follow it
};

// Modules are opened for the whole list before any init runs. The broken one stands in the middle:
// rec_a was already open and is merely unloaded, with no init or deinit line, and rec_b behind it
// leaves no trace because loading stopped before it.
TEST_F(Loader, ARefusedModuleFailsTheListBeforeAnyPluginRuns)
{
    const std::string last_folder = tarrow_test::default_plugin_folder();
    // With the folder set, the search covers it first and the default plugin folder last. The
    // message for a missing file names both in that order.
    ASSERT_EQ(plugins_set_directory(k_dir.c_str()), 1);
    const refused_module cases[] = {
        {"missing",
         "missing.so",
         {"[error] localhost/quenby: Failed to load plugin \"missing\": cannot open " + k_dir + "/missing.so",
          "[error] localhost/quenby: \"missing.so\" is in none of the plugin folders: \"" + k_dir + "\", \"" +
              last_folder + "\"",
          "[progress] rec_a: unload"}},
        {"no_stop",
         "plugin_stop",
         {"[error] localhost/quenby: Failed to load plugin \"no_stop\": the module lacks the export plugin_stop",
          "[progress] no_stop: unload", "[progress] rec_a: unload"}},
    };
    for (const refused_module& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting from true means that the expected false has to come from load itself and not
        // from the initial value.
        bool loaded = true;
        const lines logged = capture_stderr_lines([&] { loaded = load(host, plugin_list({"rec_a", c.name, "rec_b"})); });
        EXPECT_FALSE(loaded);
        // The size is asserted, not just expected, because the lines below read the first entry
        // and step past it, which an empty log would not allow.
        ASSERT_EQ(logged.size(), c.after_first.size() + 1);
        /* The platform layer's own line carries the loader's reason. */
        EXPECT_EQ(logged[0].rfind("Error loading plugin: ", 0), 0u) << logged[0];
        // The wording of this line belongs to the system's loader, so only a fragment is looked
        // for: the file name for a module that is not there, the export's name for one that lacks
        // it.
        EXPECT_NE(logged[0].find(c.reason), std::string::npos) << logged[0];
        EXPECT_EQ(lines(logged.begin() + 1, logged.end()), c.after_first);
        EXPECT_FALSE(module_is_loaded("rec_a"));
        EXPECT_FALSE(module_is_loaded(c.name));
        EXPECT_EQ(plugin_get(host, "rec_a"), nullptr);
    }
}

// What a module says of the plugin API it was built for: another major
// version is refused before its plugin_init runs; a newer minor version, the
// SDK's own and none at all load.
struct api_case {
    const char* name;
    const char* refusal; // null: it loads
};

TEST_F(Loader, AModuleBuiltForAnotherMajorPluginApiIsRefusedBeforeItsInit)
{
    // The expected texts are built from the SDK's own version macros, so they follow when the
    // version is raised. If the engine offered 5.2, the refusals would name 6.2 and 5.2, then 4.2
    // and 5.2.
    const std::string engine =
        std::to_string(TARROW_PLUGIN_API_VERSION_MAJOR) + "." + std::to_string(TARROW_PLUGIN_API_VERSION_MINOR);
    const std::string next = std::to_string(TARROW_PLUGIN_API_VERSION_MAJOR + 1) + "." +
                             std::to_string(TARROW_PLUGIN_API_VERSION_MINOR);
    const std::string previous = std::to_string(TARROW_PLUGIN_API_VERSION_MAJOR - 1) + "." +
                                 std::to_string(TARROW_PLUGIN_API_VERSION_MINOR);
    const std::string refused_next = "it was built for plugin API " + next + ", this engine offers " + engine;
    const std::string refused_previous = "it was built for plugin API " + previous + ", this engine offers " + engine;
    // The table keeps bare pointers into refused_next and refused_previous, so both strings have
    // to be declared before it and live as long as it does.
    const api_case cases[] = {
        {"api_next_major", refused_next.c_str()},
        {"api_previous_major", refused_previous.c_str()},
        {"api_newer_minor", nullptr},
        {"api_own", nullptr},
        {"rec_a", nullptr},
    };
    for (const api_case& c : cases) {
        SCOPED_TRACE(c.name);
        bool loaded = false;
        const lines logged = capture_stderr_lines([&] { loaded = load(host, plugin_list({c.name})); });
        if (c.refusal == nullptr) {
            EXPECT_TRUE(loaded);
            ASSERT_FALSE(logged.empty());
            // Only the first line is compared, as the init line already proves that the version
            // was accepted. What the modules print after it is of no interest here.
            EXPECT_EQ(logged[0], std::string("[progress] localhost/") + c.name + ": init");
        } else {
            EXPECT_FALSE(loaded);
            // The refusal is the whole log, so an init line from the module would fail the
            // comparison.
            EXPECT_EQ(logged, lines{std::string("[error] localhost/quenby: Failed to load plugin \"") + c.name +
                                    "\": " + c.refusal});
            EXPECT_FALSE(module_is_loaded(c.name));
        }
        // Each case gets a fresh game, so a module accepted in one round cannot affect the next.
        // The member is assigned again because the old pointer is dead after the destroy, and the
        // capture swallows the lines of stopping and unloading.
        capture_stderr([&] { game_destroy(host); });
        host = game_create("localhost", GAME_MODE_HOST);
        ASSERT_NE(host, nullptr);
    }
}

// The failure comes in the init pass, after all three modules were opened. Each therefore ends
// differently: rec_a is deinitialised and unloaded, init_null has its leftovers removed and is
// unloaded, and rec_b, whose init did not run, is just unloaded.
TEST_F(Loader, AnInitWithoutARecordRollsBackAndDropsWhatItLeft)
{
    bool loaded = true;
    const lines logged = capture_stderr_lines([&] { loaded = load(host, plugin_list({"rec_a", "init_null", "rec_b"})); });
    EXPECT_FALSE(loaded);
    // The leftovers of init_null go immediately before its own unload and after rec_b has been
    // unloaded. The unload order is still the reverse of the list.
    EXPECT_EQ(logged, (lines{
                          "[progress] localhost/rec_a: init",
                          "[progress] localhost/init_null: init",
                          "[error] localhost/quenby: Failed to load plugin \"init_null\": plugin_init returned no plugin record",
                          "[progress] localhost/rec_a: deinit",
                          "[progress] rec_b: unload",
                          "[warning] localhost/quenby: Plugin \"init_null\" was not destroyed by its module; the framework destroyed it",
                          "[progress] init_null: unload",
                          "[progress] rec_a: unload",
                      }));
    EXPECT_EQ(plugin_get(host, "init_null"), nullptr);
    // Anything init_null registered has to go along with its plugin entry, because a service left
    // in the game would point into an unloaded module.
    EXPECT_EQ(service_get(host, "init_null.nothing"), nullptr);
}

// The middle plugin fails in its start. Only rec_a, which had started, is stopped; the failed
// plugin gets no stop, and rec_b had not been started. All three went through init, so all three
// are deinitialised and unloaded in reverse.
TEST_F(Loader, AStartFailureStopsDeinitialisesAndUnloadsInReverse)
{
    bool loaded = true;
    const lines logged = capture_stderr_lines([&] { loaded = load(host, plugin_list({"rec_a", "start_fails", "rec_b"})); });
    EXPECT_FALSE(loaded);
    EXPECT_EQ(logged, (lines{
                          "[progress] localhost/rec_a: init",
                          "[progress] localhost/start_fails: init",
                          "[progress] localhost/rec_b: init",
                          "[progress] localhost/rec_a: start",
                          "[progress] localhost/start_fails: start",
                          "[error] localhost/quenby: Failed to load plugin \"start_fails\": plugin_start failed",
                          "[progress] localhost/rec_a: stop after 0 frames",
                          "[progress] localhost/quenby: Stopped plugin \"rec_a\"",
                          "[progress] localhost/rec_b: deinit",
                          "[progress] localhost/start_fails: deinit",
                          "[progress] localhost/rec_a: deinit",
                          "[progress] rec_b: unload",
                          "[progress] start_fails: unload",
                          "[progress] rec_a: unload",
                      }));
    /* The listeners the plugins left on "render" went with their modules. */
    EXPECT_EQ(render_listeners(), 0u);
    // Firing the event is the practical proof: a listener left behind would now be called in a
    // module that is no longer in memory.
    event_fire(event_get(host, "render"), nullptr);
    /* The game is as before and takes a new list. */
    const lines again = capture_stderr_lines([&] { EXPECT_TRUE(load(host, plugin_list({"rec_c"}))); });
    EXPECT_EQ(again, (lines{"[progress] localhost/rec_c: init", "[progress] localhost/rec_c: start"}));
}

struct bad_name {
    // The text as it is written into the list, with any YAML quoting.
    const char* yaml;
    // The name after parsing, as the message quotes it. It differs from the YAML text in the last
    // row, where two quote characters stand for an empty name.
    const char* shown;
};

// The rows cover a step upwards, a sub-folder, an absolute path, a leading dot and the empty name.
// The empty name contains neither a slash nor a dot but is refused with the same message.
const bad_name k_bad_names[] = {
    {"../rec_a", "../rec_a"},
    {"sub/rec_a", "sub/rec_a"},
    {"/tmp/rec_a", "/tmp/rec_a"},
    {".rec_a", ".rec_a"},
    {"''", ""},
};

// A good module comes first in each list. Its unload line after the error shows that names are
// checked as the list is worked through, and that a bad name undoes what was opened before it,
// with no init having run.
TEST_F(Loader, NamesLeavingThePluginDirectoryAreRefused)
{
    for (const bad_name& name : k_bad_names) {
        bool loaded = true;
        const lines logged = capture_stderr_lines([&] { loaded = load(host, plugin_list({"rec_a", name.yaml})); });
        EXPECT_FALSE(loaded) << name.yaml;
        EXPECT_EQ(logged, (lines{
                              "[error] localhost/quenby: Failed to load plugin \"" + std::string(name.shown) +
                                  "\": module names must not contain '/' or begin with '.'",
                              "[progress] rec_a: unload",
                          }))
            << name.yaml;
    }
}

TEST_F(Loader, AModuleIsLoadedOncePerGame)
{
    bool loaded = true;
    // A repeat inside one list is found while modules are being opened, so neither entry gets as
    // far as init and the single opened module is unloaded.
    lines logged = capture_stderr_lines([&] { loaded = load(host, plugin_list({"rec_a", "rec_a"})); });
    EXPECT_FALSE(loaded);
    EXPECT_EQ(logged, (lines{
                          "[error] localhost/quenby: Failed to load plugin \"rec_a\": it is already loaded in this game",
                          "[progress] rec_a: unload",
                      }));

    // The refused list must leave nothing behind, or this load of the same module would be
    // rejected as a repeat.
    ASSERT_TRUE(load(host, plugin_list({"rec_a"}))) << "separate calls";
    // The repeat now lies across two calls. Rolling back the second list takes rec_b with it but
    // must not touch rec_a, which belongs to the first.
    logged = capture_stderr_lines([&] { EXPECT_FALSE(load(host, plugin_list({"rec_b", "rec_a"}))); });
    EXPECT_EQ(logged, (lines{
                          "[error] localhost/quenby: Failed to load plugin \"rec_a\": it is already loaded in this game",
                          "[progress] rec_b: unload",
                      }));
    /* The earlier list stays loaded. */
    EXPECT_TRUE(module_is_loaded("rec_a"));
    EXPECT_NE(plugin_get(host, "rec_a"), nullptr);
}

TEST_F(Loader, TwoNamesOfOneModuleFileAreOneModule)
{
    namespace fs = std::filesystem;
    // Two links with different names lead to the same module file. The folder is removed first
    // because creating a link throws when one of that name remains from an earlier run.
    const fs::path links = fs::path(testing::TempDir()) / "quenby_links";
    fs::remove_all(links);
    fs::create_directories(links);
    fs::create_symlink(k_dir + "/rec_a.so", links / "one.so");
    fs::create_symlink(k_dir + "/rec_a.so", links / "two.so");
    ASSERT_EQ(plugins_set_directory(links.c_str()), 1);
    game* client = game_create("localclient", GAME_MODE_CLIENT);
    bool host_loaded = false;
    bool client_loaded = false;
    capture_stderr([&] {
        // Different games may share the file under different names. The framework's log then uses
        // the list names "one" and "two", while the module's own lines say rec_a.
        host_loaded = load(host, plugin_list({"one"}));
        client_loaded = load(client, plugin_list({"two"}));
    });
    ASSERT_TRUE(host_loaded);
    ASSERT_TRUE(client_loaded);
    // The host already has the file as "one", so "two" is refused although that name is new to it.
    // Being loaded twice is judged by the file behind the name, not by the name.
    const lines refused = capture_stderr_lines([&] { EXPECT_FALSE(load(host, plugin_list({"two"}))); });
    EXPECT_EQ(refused, lines{"[error] localhost/quenby: Failed to load plugin \"two\": it is already loaded in this game"});
    /* Still loaded for both games: unloaded once, after both plugins went. */
    EXPECT_EQ(shut_down(), (lines{
                               "[progress] localclient/rec_a: stop after 0 frames",
                               "[progress] localclient/quenby: Stopped plugin \"two\"",
                               "[progress] localhost/rec_a: stop after 0 frames",
                               "[progress] localhost/quenby: Stopped plugin \"one\"",
                               "[progress] localclient/rec_a: deinit",
                               "[progress] localhost/rec_a: deinit",
                               "[progress] rec_a: unload",
                           }));
    // The links are removed after the shutdown, when the module loaded through them has been
    // unloaded.
    fs::remove_all(links);
}

struct list_shape {
    // A whole document with its "plugins" key, unlike the other tables, which hold single module
    // names.
    const char* yaml;
    bool loads;
    const char* message; /* null: nothing logged */
};

// An empty value and an empty sequence both count as a list of no plugins and load quietly. A
// scalar or a mapping in place of the sequence is refused as a whole, while a mapping inside it is
// reported by its position, counted from 0.
const list_shape k_shapes[] = {
    {"plugins:\n", true, nullptr},
    {"plugins: []\n", true, nullptr},
    {"plugins: rec_a\n", false, "[error] localhost/quenby: The plugin list is not a sequence of module names"},
    {"plugins:\n  name: rec_a\n", false, "[error] localhost/quenby: The plugin list is not a sequence of module names"},
    {"plugins:\n  - name: rec_a\n", false, "[error] localhost/quenby: Plugin list entry 0 is not a module name"},
};

TEST_F(Loader, TheListMustBeASequenceOfNames)
{
    for (const list_shape& shape : k_shapes) {
        // The flag starts as the opposite of the expected result, so a load that did not report
        // its outcome would fail for either kind of row.
        bool loaded = !shape.loads;
        const lines logged = capture_stderr_lines([&] { loaded = load(host, shape.yaml); });
        EXPECT_EQ(loaded, shape.loads) << shape.yaml;
        // Rows without a message demand an empty log, so a successful load of an empty list must
        // not print anything.
        EXPECT_EQ(logged, shape.message != nullptr ? lines{shape.message} : lines{}) << shape.yaml;
    }
}

// The same pair of refusals as for the init-only load, but naming this function. When both
// arguments are null the game is checked first, as there is then no game to name in the log.
TEST_F(Loader, AMissingGameOrListIsRefused)
{
    const lines logged = capture_stderr_lines([&] {
        EXPECT_FALSE(load_plugins_from_yaml(host, nullptr));
        EXPECT_FALSE(load_plugins_from_yaml(nullptr, nullptr));
    });
    EXPECT_EQ(logged, (lines{
                          "[error] localhost/quenby: load_plugins_from_yaml() was given no plugin list",
                          "[error] quenby: load_plugins_from_yaml() was given no game",
                      }));
}

TEST_F(Loader, ThePluginDirectoryDefaultsToTheModuleFolderOfTheProgram)
{
    // Passing null restores the default, which is derived from where the running program lies.
    ASSERT_EQ(plugins_set_directory(nullptr), 1);
    // A copy is taken because the directory is set again further down, after which the returned
    // pointer need not hold this text.
    const std::string dir = plugins_get_directory();
    const std::string suffix = "/../lib/tarrow";
    // This has to stop the test: the sizes are unsigned, so subtracting the suffix from a shorter
    // path would wrap around and make substr throw. For "/b/bin/../lib/tarrow" the length is 20
    // and the suffix 14, which leaves "/b/bin" as the program's folder.
    ASSERT_GT(dir.size(), suffix.size());
    EXPECT_EQ(dir.substr(dir.size() - suffix.size()), suffix);
    /* The test programs are in <build>/bin, next to the launcher. */
    const std::string program_dir = dir.substr(0, dir.size() - suffix.size());
    ASSERT_GE(program_dir.size(), 4u);
    EXPECT_EQ(program_dir.substr(program_dir.size() - 4), "/bin");
    ASSERT_EQ(plugins_set_directory("/elsewhere/"), 1);
    // The path comes back exactly as it was given, with its trailing slash.
    EXPECT_STREQ(plugins_get_directory(), "/elsewhere/");
}

// The module tries to register a service and an event a second time. Both repeats are refused and
// logged, yet the load succeeds, and the services checked below still work.
TEST_F(Loader, ServicesOfAModuleTakeArgumentVectorsWithOrWithoutAResult)
{
    const lines logged = capture_stderr_lines([&] { ASSERT_TRUE(load(host, plugin_list({"svc"}))); });
    EXPECT_EQ(logged, (lines{
                          "[error] localhost/svc: Service \"svc.add\" already exists in this game",
                          "[progress] localhost/svc: service svc.add refused",
                          "[error] localhost/svc: Event \"svc.changed\" already exists in this game",
                          "[progress] localhost/svc: event svc.changed refused",
                      }));
    service* add = service_get(host, "svc.add");
    service* calls = service_get(host, "svc.calls");
    service* length = service_get(host, "svc.length");
    ASSERT_NE(add, nullptr);
    ASSERT_NE(calls, nullptr);
    ASSERT_NE(length, nullptr);
    EXPECT_STREQ(add->owner->name, "svc");
    EXPECT_EQ(add->type_info->argument_count, 2u);

    uint32_t a = 2;
    uint32_t b = 3;
    // Each entry of an argument vector points to its value, and the callee reads the types it
    // expects. Here 2 and 3 give 5.
    void* numbers[] = {&a, &b};
    uint32_t result = 0;
    add->exec(add, &result, numbers);
    EXPECT_EQ(result, 5u);
    // A null result slot is allowed; the call still runs and is counted in the total read at the
    // end.
    add->exec(add, nullptr, numbers);

    /* As a menu button calls it: a vector built from strings, no result slot. */
    ordered_vector strings;
    ordered_vector_init_vector(&strings, sizeof(char*));
    const char* texts[] = {"40", "2"};
    // The vector stores elements of pointer size, so push is given the address of the pointer, not
    // the string itself.
    ordered_vector_push(&strings, &texts[0]);
    ordered_vector_push(&strings, &texts[1]);
    // The type info of the service says how to convert each text, so "40" and "2" become numbers
    // and the sum is 42. The list of strings is cleared before the call, so the argument vector
    // must not depend on its storage.
    void** from_strings = dynamic_call_create_argument_vector_from_strings(add->type_info, &strings);
    ordered_vector_clear_free(&strings);
    ASSERT_NE(from_strings, nullptr);
    add->exec(add, &result, from_strings);
    EXPECT_EQ(result, 42u);
    // The vector owns the converted values and has to be released with the same type info that was
    // used to build it.
    dynamic_call_destroy_argument_vector(add->type_info, from_strings);

    char word[] = "hello";
    // A string argument is the character pointer itself, without the extra level of indirection
    // that the numbers have.
    void* one_string[] = {word};
    length->exec(length, &result, one_string);
    EXPECT_EQ(result, 5u);

    calls->exec(calls, &result, nullptr);
    // The count covers three calls of "svc.add", including the one without a result, and one of
    // "svc.length". The call that asks for the count is not part of it.
    EXPECT_EQ(result, 4u);
}

// The client's list is loaded after the host's, so its plugins are the last to start and the first
// to stop. The reverse order runs across the games: every stop comes before the first deinit, and
// every deinit before the first unload.
TEST_F(Loader, PluginsOfAllGamesStopInReverseStartOrderBeforeAnyModuleGoes)
{
    game* client = game_create("localclient", GAME_MODE_CLIENT);
    ASSERT_NE(client, nullptr);
    bool host_loaded = false;
    bool client_loaded = false;
    capture_stderr([&] {
        host_loaded = load(host, plugin_list({"rec_a"}));
        client_loaded = load(client, plugin_list({"rec_a", "rec_b"}));
    });
    ASSERT_TRUE(host_loaded);
    ASSERT_TRUE(client_loaded);
    /* One module file serves both games, each with its own record. */
    EXPECT_NE(plugin_get(host, "rec_a"), plugin_get(client, "rec_a"));

    // The module rec_a is deinitialised once for each game but unloaded a single time. It goes
    // after rec_b because it was loaded first, for the host.
    EXPECT_EQ(shut_down(), (lines{
                               "[progress] localclient/rec_b: stop after 0 frames",
                               "[progress] localclient/quenby: Stopped plugin \"rec_b\"",
                               "[progress] localclient/rec_a: stop after 0 frames",
                               "[progress] localclient/quenby: Stopped plugin \"rec_a\"",
                               "[progress] localhost/rec_a: stop after 0 frames",
                               "[progress] localhost/quenby: Stopped plugin \"rec_a\"",
                               "[progress] localclient/rec_b: deinit",
                               "[progress] localclient/rec_a: deinit",
                               "[progress] localhost/rec_a: deinit",
                               "[progress] rec_b: unload",
                               "[progress] rec_a: unload",
                           }));
}

// Both games use rec_a, while rec_b belongs to the host alone. Destroying the host stops and
// deinitialises both of its plugins, but the log ends with the unload of rec_b and has none for
// rec_a.
TEST_F(Loader, DestroyingAGameUnloadsOnlyWhatNoOtherGameUses)
{
    game* client = game_create("localclient", GAME_MODE_CLIENT);
    bool host_loaded = false;
    bool client_loaded = false;
    capture_stderr([&] {
        host_loaded = load(host, plugin_list({"rec_a", "rec_b"}));
        client_loaded = load(client, plugin_list({"rec_a"}));
    });
    ASSERT_TRUE(host_loaded);
    ASSERT_TRUE(client_loaded);
    const lines logged = capture_stderr_lines([&] { game_destroy(host); });
    EXPECT_EQ(logged, (lines{
                          "[progress] localhost/rec_b: stop after 0 frames",
                          "[progress] localhost/quenby: Stopped plugin \"rec_b\"",
                          "[progress] localhost/rec_a: stop after 0 frames",
                          "[progress] localhost/quenby: Stopped plugin \"rec_a\"",
                          "[progress] localhost/rec_b: deinit",
                          "[progress] localhost/rec_a: deinit",
                          "[progress] rec_b: unload",
                      }));
    EXPECT_TRUE(module_is_loaded("rec_a"));
    // The client's listener must survive: the host's rec_a has taken away its own listener and not
    // the one the same module registered in the other game.
    EXPECT_EQ(event_get(client, "render")->listeners.count, 1u);
}

}
