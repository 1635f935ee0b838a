/* Registration rows: services and events made in row order with the
 * signatures the rows give, refused rows skipped, and the module-wide event
 * handles bound to and taken from the games. */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture_stderr.h"
#include "plugin_game.h"
#include "plugin_rows.h"

namespace {

// Registers tables of service and event rows through a plugin made for each test, then looks the
// results up by name in the game. The services only add to g_called, so running them shows which
// function a row was given and in what order. Events are also seen through g_handles, which the
// rows of k_events point to and all games share; binding and forgetting decide which game's events
// those handles name.
std::vector<std::string> g_called;

void first_service(service*, void*, void**) { g_called.push_back("first"); }
void second_service(service*, void*, void**) { g_called.push_back("second"); }

// Copies the type names into strings so that comparisons go by content rather than by pointer; a
// count of 0 gives an empty list.
std::vector<std::string> argument_types(const call_type_info* info)
{
    return {info->argument_type_strs, info->argument_type_strs + info->argument_count};
}

struct row_record {
    event* clicked;
};

event* g_handles[3] = {};

// Only the first row names a member of row_record, so registering with a record fills both
// g_handles[0] and record.clicked from one event.
const event_row<row_record> k_events[] = {
    {"rows.clicked", {"uint32_t"}, &g_handles[0], &row_record::clicked},
    {"rows.taken", {}, &g_handles[1]},
    {"rows.moved", {"double", "double"}, &g_handles[2]},
};

class Rows : public tarrow_test::PluginGames {
protected:
    void SetUp() override
    {
        PluginGames::SetUp();
        g = make_game();
        p = plugin_create(g, "rows", "test", "tests", "rows under test", "");
        // A fatal failure in SetUp keeps the test body from running, so the tests can use p
        // without checking it.
        ASSERT_NE(p, nullptr);
        g_called.clear();
        // Taken by reference so that the slots themselves are cleared; they are globals and would
        // otherwise carry events of an earlier test's game.
        for (event*& handle : g_handles) {
            handle = nullptr;
        }
    }

    game* g = nullptr;
    plugin* p = nullptr;
};

}

TEST(RowArgumentCount, CountsTheLeadingTypes)
{
    const row_argument_types none = {};
    const row_argument_types two = {"float", "char"};
    // Fills every slot, so no empty entry marks the end and the count has to stop at the limit.
    const row_argument_types all = {"uint16_t", "uint16_t", "uint16_t", "uint16_t", "uint16_t", "uint16_t"};
    EXPECT_EQ(row_argument_count(none), 0);
    EXPECT_EQ(row_argument_count(two), 2);
    EXPECT_EQ(row_argument_count(all), static_cast<int32_t>(k_row_argument_limit));
}

TEST_F(Rows, ServicesGetTheirSignaturesAndFunctions)
{
    // The first row has no arguments and the second has six, as many as the full list in the count
    // test, so both ends of the range are registered.
    const service_row rows[] = {
        {"rows.first", "uint32_t", {}, first_service},
        {"rows.second", "void", {"const char*", "float", "uint16_t", "uint16_t", "uint16_t", "char"}, second_service},
    };
    service_rows_register(p, rows);
    for (const service_row& row : rows) {
        service* svc = service_get(g, row.name);
        ASSERT_NE(svc, nullptr) << row.name;
        EXPECT_EQ(svc->owner, p);
        EXPECT_STREQ(svc->type_info->return_type_str, row.return_type);
        EXPECT_EQ(argument_types(svc->type_info).size(), static_cast<size_t>(row_argument_count(row.argument_types)));
        // Null result and arguments are fine here because both test functions ignore their
        // parameters.
        svc->exec(svc, nullptr, nullptr);
    }
    EXPECT_EQ(argument_types(service_get(g, "rows.second")->type_info),
              (std::vector<std::string>{"const char*", "float", "uint16_t", "uint16_t", "uint16_t", "char"}));
    EXPECT_EQ(g_called, (std::vector<std::string>{"first", "second"}));
}

TEST_F(Rows, ARefusedServiceIsSkippedAndTheRestRegistered)
{
    plugin* other = plugin_create(g, "other", "test", "tests", "holds a name", "");
    // The holder's signature has no arguments while the row refused later asks for a uint32_t, so
    // the argument count tells whose signature survived.
    ASSERT_NE(service_row_register(other, {"rows.taken", "void", {}, second_service}), nullptr);
    const service_row rows[] = {
        {"rows.first", "void", {}, first_service},
        {"rows.taken", "void", {"uint32_t"}, first_service},
        {"rows.second", "void", {}, second_service},
    };
    service* refused = service_get(g, "rows.taken"); /* the other plugin's until overwritten */
    tarrow_test::capture_stderr([&] { /* the framework names the taken name */
        // The row is tried twice: alone, to see the null it returns, and then within the table, to
        // see that the row after it is still registered.
        refused = service_row_register(p, rows[1]);
        service_rows_register(p, rows);
    });
    EXPECT_EQ(refused, nullptr);
    EXPECT_EQ(service_get(g, "rows.first")->owner, p);
    EXPECT_EQ(service_get(g, "rows.taken")->owner, other); /* the first holder keeps it */
    EXPECT_EQ(service_get(g, "rows.taken")->type_info->argument_count, 0u);
    EXPECT_EQ(service_get(g, "rows.second")->owner, p);
}

TEST_F(Rows, EventHandlesGetTheCreatedEventsOrNull)
{
    plugin* other = plugin_create(g, "other", "test", "tests", "holds a name", "");
    ASSERT_NE(event_create_with_signature(other, "rows.taken", 0, nullptr), nullptr);
    // The first row writes its event here as well as to its handle, so the record must be there
    // during registration.
    row_record record = {};
    tarrow_test::capture_stderr([&] { event_rows_register(p, k_events, &record); });

    ASSERT_NE(g_handles[0], nullptr);
    EXPECT_EQ(g_handles[0], event_get(g, "rows.clicked"));
    EXPECT_EQ(record.clicked, g_handles[0]);
    EXPECT_EQ(argument_types(g_handles[0]->type_info), (std::vector<std::string>{"uint32_t"}));
    EXPECT_STREQ(g_handles[0]->type_info->return_type_str, "void");
    EXPECT_EQ(g_handles[1], nullptr); /* refused: the name is taken */
    ASSERT_NE(g_handles[2], nullptr);
    EXPECT_EQ(argument_types(g_handles[2]->type_info), (std::vector<std::string>{"double", "double"}));
}

TEST_F(Rows, EventHandlesFollowTheGameTheyAreBoundTo)
{
    game* second = make_game();
    plugin* second_plugin = plugin_create(second, "rows", "test", "tests", "rows under test", "");
    // No record is passed, so the row that names a member fills only its handle.
    event_rows_register(p, k_events);
    event_rows_register(second_plugin, k_events); /* the last game's handles win */
    EXPECT_EQ(g_handles[0], event_get(second, "rows.clicked"));

    // Binding finds the events by name in the given game, so nothing is registered again.
    event_rows_bind(k_events, g);
    EXPECT_EQ(g_handles[0], event_get(g, "rows.clicked"));
    EXPECT_EQ(g_handles[2], event_get(g, "rows.moved"));

    event_rows_forget(k_events, second, nullptr); /* names none of second's events: unchanged */
    EXPECT_EQ(g_handles[0], event_get(g, "rows.clicked"));
    // The handles name g's events, so they move to the events of the same names in the fallback
    // game, as when one game ends and another goes on.
    event_rows_forget(k_events, g, second);
    EXPECT_EQ(g_handles[0], event_get(second, "rows.clicked"));
    EXPECT_EQ(g_handles[2], event_get(second, "rows.moved"));
    event_rows_forget(k_events, second, second); /* a fallback that is the game itself: cleared */
    EXPECT_EQ(g_handles[0], nullptr);
    EXPECT_EQ(g_handles[2], nullptr);

    // Bound again first, so that the null game has handles to clear.
    event_rows_bind(k_events, g);
    event_rows_bind(k_events, nullptr);
    EXPECT_EQ(g_handles[0], nullptr);
}
