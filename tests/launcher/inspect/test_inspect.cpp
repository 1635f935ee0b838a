// tarrow-inspect's run in this process: the demo's services and events as
// text and as JSON (read back through the YAML layer, of which JSON is a
// part), and the framework's init-only load of test modules: init only,
// undone in reverse, and the messages of lists it refuses.
#include <gtest/gtest.h>

#include <stdio.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "capture_stderr.h"
#include "inspect.h"
#include "launcher_fixture.h"
#include "tarrow/yaml.h"

namespace {

using tarrow_test::capture_stderr;
using tarrow_test::lines_of;
using tarrow_test::settings_with;
using lines = std::vector<std::string>;

// Built from the same macro that settings_with writes as plugin_directory, so the paths in the
// expected messages match those the loader prints. It is a std::string so that file names can be
// joined on with +.
const std::string k_test_modules = TEST_MODULE_DIR;

// The status starts at -1, so a run that ended before inspect_run was called matches neither the 0
// nor the 1 that the tests expect.
struct run {
    int status = -1;
    std::string out;
    std::string err;
};

// Each call of inspect sets up anew from a settings file. A test that inspects more than once
// calls forget() in between, so that the next run starts without the previous one's games and
// settings; TearDown does the same after the last.
class Inspect : public tarrow_test::LauncherFixture {
protected:
    // inspect_run on the settings file at config, its output caught in memory.
    run inspect(const std::string& config, inspect_format format)
    {
        init_set_config_file(config.c_str());
        run r;
        char* text = nullptr;
        size_t size = 0;
        FILE* out = open_memstream(&text, &size);
        if (out == nullptr) {
            ADD_FAILURE() << "open_memstream failed";
            return r;
        }
        // capture_stderr returns the text caught, so the status has to leave the lambda by
        // reference.
        r.err = capture_stderr([&] { r.status = inspect_run(format, out); });
        // A memory stream brings text and size up to date only on a flush or close, so the close
        // has to come before they are read. The buffer then belongs to the caller, hence the free
        // below.
        fclose(out);
        r.out.assign(text, size);
        free(text);
        return r;
    }

    // The demo's settings with the built plugin modules.
    run inspect_demo(inspect_format format)
    {
        plugins_set_directory(PLUGIN_MODULE_DIR);
        return inspect(DEMO_SETTINGS, format);
    }
};

// A row of the text listing split into its columns: name, owner, returns,
// then the arguments as printed.
lines columns_of(const std::string& row)
{
    // Splitting on whitespace makes the column widths irrelevant. Only the arguments may contain
    // spaces: "menu.load menu uint32_t const char*" gives "menu.load", "menu", "uint32_t" and
    // "const char*", while a return type of two words would spill into the last column.
    std::istringstream words(row);
    lines cols(3);
    words >> cols[0] >> cols[1] >> cols[2];
    std::string rest;
    // std::ws eats the padding before the arguments, which getline would otherwise keep and so
    // spoil the comparison with the expected rows.
    std::getline(words >> std::ws, rest);
    cols.push_back(rest);
    return cols;
}

// The rows of one table of the text listing, its heading and column titles
// left out.
std::vector<lines> table_rows(const lines& text, const std::string& title)
{
    std::vector<lines> rows;
    // Matching up to the opening bracket finds the heading whatever count follows it, as in
    // "Services (12)".
    auto at = std::find_if(text.begin(), text.end(), [&](const std::string& l) { return l.rfind(title + " (", 0) == 0; });
    // The increment moves from the heading to the column titles. A missing table, or a heading
    // with nothing after it, gives no rows.
    if (at == text.end() || ++at == text.end()) {
        return rows;
    }
    for (++at; at != text.end() && !at->empty(); ++at) {
        rows.push_back(columns_of(*at));
    }
    return rows;
}

TEST_F(Inspect, TheDemoListsEveryServiceAndEventSortedWithItsSignature)
{
    const run r = inspect_demo(inspect_format::text);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "") << "initialising alone logs nothing and opens no window";
    const lines text = lines_of(r.out);
    ASSERT_FALSE(text.empty());
    const std::vector<lines> services = table_rows(text, "Services");
    const std::vector<lines> events = table_rows(text, "Events");
    /* Each heading counts its rows; which rows there are is the reference
     * check's business (PluginReference.DocsMatchTheInspector). */
    EXPECT_EQ(text[0], "Services (" + std::to_string(services.size()) + ")");
    // The first table's length decides where this heading falls, so it is searched for, unlike the
    // Services heading, which must be the first line.
    EXPECT_NE(std::find(text.begin(), text.end(), "Events (" + std::to_string(events.size()) + ")"), text.end());
    for (const auto* table : {&services, &events}) {
        EXPECT_TRUE(std::is_sorted(table->begin(), table->end(),
                                   [](const lines& a, const lines& b) { return a[0] < b[0]; }));
    }
    // One of each shape: the framework's own, no arguments, several, strings.
    const std::vector<lines> some_services = {
        {"game.quit", "quenby", "void", "-"},
        {"menu.load", "menu", "uint32_t", "const char*"},
        {"menu.button_create", "menu", "uint32_t", "const char*, float, float, float, float"},
        {"renderer_gl.box_2d", "renderer_gl", "void", "float, float, float, float, uint32_t"},
        {"renderer_gl.window_width", "renderer_gl", "uint32_t", "-"},
        {"renderer_gl.screenshot", "renderer_gl", "uint32_t", "-"},
    };
    // Whole rows are compared, so a wrong owner, return type or argument list fails just as a
    // missing name does.
    for (const lines& row : some_services) {
        EXPECT_NE(std::find(services.begin(), services.end(), row), services.end()) << row[0];
    }
    const std::vector<lines> some_events = {
        {"render", "quenby", "void", "-"},
        {"input.mouse_clicked", "input", "void", "char, double, double"},
        {"input.mouse_press_at", "input", "void", "uint32_t, char, double, double"},
        {"renderer_gl.mouse_move", "renderer_gl", "void", "double, double"},
        {"renderer_gl.window_resized", "renderer_gl", "void", "uint32_t, uint32_t"},
    };
    for (const lines& row : some_events) {
        EXPECT_NE(std::find(events.begin(), events.end(), row), events.end()) << row[0];
    }
}

// A JSON record read back: name, owner, returns and the arguments in order.
lines json_record(ptree* records, uint32_t index)
{
    // Records are reached by paths such as "3.name" and "3.arguments.0", the index serving as the
    // key of a sequence item.
    const std::string at = std::to_string(index);
    lines r;
    for (const char* key : {"name", "owner", "returns"}) {
        const char* value = yaml_get_value(records, (at + "." + key).c_str());
        // A string cannot be built from null; the marker also keeps the columns in place and shows
        // in the failure which one was absent.
        r.push_back(value != nullptr ? value : "<missing>");
    }
    std::string arguments;
    // The argument count is not stored, so the first index without a value ends the list. Two
    // doubles become "double, double", spelled as in the text listing.
    for (uint32_t a = 0;; ++a) {
        const char* type = yaml_get_value(records, (at + ".arguments." + std::to_string(a)).c_str());
        if (type == nullptr) {
            break;
        }
        arguments += (a == 0 ? "" : ", ") + std::string(type);
    }
    // The text listing prints a dash for no arguments, so an empty list has to become one to
    // compare equal.
    r.push_back(arguments.empty() ? "-" : arguments);
    return r;
}

TEST_F(Inspect, TheJsonHoldsWhatTheTextShows)
{
    const run text = inspect_demo(inspect_format::text);
    forget();
    const run json = inspect_demo(inspect_format::json);
    ASSERT_EQ(json.status, 0) << json.err;
    // yaml_load takes a path, so the output goes through a file in the scratch directory.
    const std::string path = dir->write("listing.json", json.out);
    ptree* doc = yaml_load(path.c_str());
    ASSERT_NE(doc, nullptr) << json.out;
    for (const char* table : {"services", "events"}) {
        const std::vector<lines> rows = table_rows(lines_of(text.out), table[0] == 's' ? "Services" : "Events");
        ptree* records = yaml_get_node(doc, table);
        ASSERT_NE(records, nullptr) << table;
        // The loop below runs only as far as the text's rows, so surplus JSON records would show
        // up here alone.
        EXPECT_EQ(records->children.count, rows.size()) << table;
        for (uint32_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(json_record(records, i), rows[i]) << table << " " << i;
        }
    }
    yaml_destroy(doc);
}

TEST_F(Inspect, PluginsAreInitialisedInOrderNeverStartedAndUndoneInReverse)
{
    const run r = inspect(dir->write("settings.yml", settings_with({"rec_a", "rec_b"})), inspect_format::text);
    ASSERT_EQ(r.status, 0) << r.err;
    // The comparison is exact, so any further line, such as one logged by a start, fails it. Both
    // plugins are deinitialised before either module is unloaded.
    EXPECT_EQ(lines_of(r.err), (lines{"[progress] localhost/rec_a: init", "[progress] localhost/rec_b: init",
                                      "[progress] localhost/rec_b: deinit", "[progress] localhost/rec_a: deinit",
                                      "[progress] rec_b: unload", "[progress] rec_a: unload"}));
    const std::vector<lines> services = table_rows(lines_of(r.out), "Services");
    EXPECT_EQ(services, (std::vector<lines>{{"game.quit", "quenby", "void", "-"},
                                            {"rec_a.frames", "rec_a", "uint32_t", "-"},
                                            {"rec_b.frames", "rec_b", "uint32_t", "-"}}));
}

struct refused_list {
    const char* what;
    std::string settings;
    lines err; // what is logged, after the plugins' own lines
};

TEST_F(Inspect, AListItCannotLoadIsNamedAndUndone)
{
    const std::string missing = k_test_modules + "/no_such_plugin.so";
    // Read before the table is built, since the first case's message quotes this folder after the
    // one from the settings.
    ASSERT_EQ(plugins_set_directory(nullptr), 1); /* the folder searched last, beside the test program */
    const std::string last_folder = plugins_get_directory();
    // The logs show how far each load got. An unknown or repeated module leaves rec_a with an
    // unload line but no init, as modules are opened before the first init. A failing init comes
    // later, so rec_a is also deinitialised. A name with a path leaves no unload line at all. In
    // the last case the text ends in "plugins:" and the appended "  name: rec_a" turns the list
    // into a mapping.
    const refused_list cases[] = {
        {"unknown module", settings_with({"rec_a", "no_such_plugin"}),
         {"Error loading plugin: " + missing + ": cannot open shared object file: No such file or directory",
          "[error] localhost/quenby: Failed to load plugin \"no_such_plugin\": cannot open " + missing,
          "[error] localhost/quenby: \"no_such_plugin.so\" is in none of the plugin folders: \"" + k_test_modules +
              "\", \"" + last_folder + "\"",
          "[progress] rec_a: unload"}},
        {"path in the name", settings_with({"../rec_a"}),
         {"[error] localhost/quenby: Failed to load plugin \"../rec_a\": module names must not contain '/' or "
          "begin with '.'"}},
        {"listed twice", settings_with({"rec_a", "rec_a"}),
         {"[error] localhost/quenby: Failed to load plugin \"rec_a\": it is already loaded in this game",
          "[progress] rec_a: unload"}},
        {"init fails", settings_with({"rec_a", "init_null"}),
         {"[progress] localhost/rec_a: init", "[progress] localhost/init_null: init",
          "[error] localhost/quenby: Failed to load plugin \"init_null\": plugin_init returned no plugin record",
          "[progress] localhost/rec_a: deinit",
          "[warning] localhost/quenby: Plugin \"init_null\" was not destroyed by its module; the framework destroyed it",
          "[progress] init_null: unload", "[progress] rec_a: unload"}},
        {"no sequence", settings_with({}, "") + "  name: rec_a\n",
         {"[error] localhost/quenby: The plugin list is not a sequence of module names"}},
    };
    for (const refused_list& c : cases) {
        SCOPED_TRACE(c.what);
        const run r = inspect(dir->write("settings.yml", c.settings), inspect_format::text);
        EXPECT_EQ(r.status, 1);
        // A refused list prints no partial listing, not even the framework's own services.
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(lines_of(r.err), c.err);
        forget();
    }
}

TEST_F(Inspect, SettingsThatListNoPluginsFail)
{
    // The path lies in the scratch directory but is never written. The missing file is logged only
    // as a warning, yet the run still ends with status 1.
    const run missing = inspect(dir->path("absent.yml"), inspect_format::text);
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out, "");
    EXPECT_EQ(lines_of(missing.err), (lines{"Failed to open file \"" + dir->path("absent.yml") + "\"",
                                             "[warning] localhost: Config file \"" + dir->path("absent.yml") +
                                                 "\" was not found. No core plugins will be loaded"}));
}

}
