// The registry: plugin records, services and events by name in a game, and
// firing. Run under ASan, the refusal cases also prove who frees the type
// information: the caller after a refusal, the framework after acceptance.
#include <string>
#include <vector>

#include "support.h"
#include "tarrow/dynamic_call.h"

namespace {

using tarrow_test::capture_stderr_lines;

// Exercises the registry through a host game in which two plugins, p and q, are created before
// each test. Stub listeners push a label onto g_calls, so a test can compare the order of calls
// with a list; the vector is shared by the tests and therefore cleared in SetUp. Records are built
// from fresh type information, which passes to the record on success and stays with the test on
// refusal. Later tests fire events whose listeners add listeners or end the game midway, and walk
// the records with visitors that collect owner and name.
std::vector<std::string> g_calls;

// Builds a new object on every call because an accepted record takes it over. Handing one object
// to two records would have it freed twice.
call_type_info* void_info() { return dynamic_call_create_type_info("void", 0, nullptr); }

// Serves only as a non-null function pointer that can be compared; no test here runs a service, so
// its label is never expected in g_calls.
void exec_a(service*, void*, void**) { g_calls.push_back("exec_a"); }

void listener_1(event*, void**) { g_calls.push_back("1"); }
void listener_2(event*, void**) { g_calls.push_back("2"); }
void listener_3(event*, void**) { g_calls.push_back("3"); }

class Registry : public tarrow_test::HostGameFixture {
protected:
    // The base SetUp has to run first, since the plugins are created in host. The order p, then q
    // matters too: the for-each tests expect p's records before q's, whichever plugin registered
    // first.
    void SetUp() override
    {
        HostGameFixture::SetUp();
        g_calls.clear();
        p = plugin_create(host, "p", "test", "author", "description", "web");
        q = plugin_create(host, "q", "test", "author", "description", "web");
        ASSERT_NE(p, nullptr);
        ASSERT_NE(q, nullptr);
    }

    // Plain pointers to records held by the game. A test that destroys p or q leaves the old
    // address here, and one test passes such a stale pointer on purpose.
    plugin* p = nullptr;
    plugin* q = nullptr;
};

TEST_F(Registry, RecordsLeadWithTheFieldsPluginsRead)
{
    call_type_info* info = void_info();
    service* svc = service_create(p, "p.one", exec_a, info);
    ASSERT_NE(svc, nullptr);
    EXPECT_EQ(svc->owner, p);
    EXPECT_EQ(svc->exec, exec_a);
    // Compares addresses: the record keeps the very object it was given, not a copy, which is why
    // the caller must not destroy it after success.
    EXPECT_EQ(svc->type_info, info);
    EXPECT_EQ(p->game, host);
    EXPECT_STREQ(svc->name, "p.one");
    EXPECT_EQ(service_get(host, "p.one"), svc);
    EXPECT_EQ(service_get(host, "p.two"), nullptr);

    call_type_info* event_info = void_info();
    event* evt = event_create(q, "q.changed", event_info);
    ASSERT_NE(evt, nullptr);
    EXPECT_EQ(evt->owner, q);
    EXPECT_EQ(evt->type_info, event_info);
    EXPECT_EQ(evt->listeners.count, 0u);
    // The listener list stores its elements by size behind an untyped data pointer. The size must
    // match event_listener for the cast and indexing in the listener order test to hold.
    EXPECT_EQ(evt->listeners.element_size, sizeof(event_listener));
    EXPECT_EQ(event_get(host, "q.changed"), evt);
    // Services and events are looked up separately: p.one exists as a service, yet asking for an
    // event of that name finds nothing.
    EXPECT_EQ(event_get(host, "p.one"), nullptr);
}

// One refused creation. A row spoils a single argument, so the refusal has only one possible
// cause; other_plugin makes q the caller instead of p.
struct refusal {
    const char* what;
    bool other_plugin;
    const char* name;
    bool null_exec;
    bool null_info;
};

const refusal k_refusals[] = {
    {"same name, same plugin", false, "p.one", false, false},
    {"same name, other plugin", true, "p.one", false, false},
    {"null name", false, nullptr, false, false},
    {"empty name", false, "", false, false},
    {"null exec", false, "p.fresh", true, false},
    {"null type information", false, "p.fresh", false, true},
};

TEST_F(Registry, RefusedRecordsLeaveTheTypeInformationToTheCaller)
{
    // p.one is taken both as a service and as an event, so the same-name rows collide in both
    // creation calls. The name p.fresh stays free, which leaves the null argument as the only
    // reason to refuse those rows.
    ASSERT_NE(service_create(p, "p.one", exec_a, void_info()), nullptr);
    ASSERT_NE(event_create(p, "p.one", void_info()), nullptr);
    for (const refusal& r : k_refusals) {
        plugin* owner = r.other_plugin ? q : p;
        call_type_info* info = r.null_info ? nullptr : void_info();
        EXPECT_EQ(service_create(owner, r.name, r.null_exec ? nullptr : exec_a, info), nullptr) << r.what;
        // A refusal leaves info with the test, so it is destroyed here; without this the leak
        // check would report it. In the row without type information this passes null, which the
        // call has to accept.
        dynamic_call_destroy_type_info(info);
        if (!r.null_exec) { /* events have no exec */
            info = r.null_info ? nullptr : void_info();
            EXPECT_EQ(event_create(owner, r.name, info), nullptr) << r.what;
            dynamic_call_destroy_type_info(info);
        }
    }
    // A refused creation must not leave a partial record behind under the new name, nor change the
    // owner of the existing one, which the next checks cover.
    EXPECT_EQ(service_get(host, "p.fresh"), nullptr);
    EXPECT_EQ(event_get(host, "p.fresh"), nullptr);
    EXPECT_EQ(service_get(host, "p.one")->owner, p);
    EXPECT_EQ(event_get(host, "p.one")->owner, p);
}

TEST_F(Registry, SignaturesGivenAsTypeNamesBecomeTheTypeInformation)
{
    const char* const arguments[] = {"uint32_t", "const wchar_t*"};
    service* svc = service_create_with_signature(p, "p.one", exec_a, "uint32_t", 2, arguments);
    ASSERT_NE(svc, nullptr);
    // The type check returns 1 when return type, count and argument names all agree with the
    // stored information. The cast is needed only because its parameter is not declared as an
    // array of const pointers.
    EXPECT_EQ(dynamic_call_do_typecheck(svc->type_info, "uint32_t", 2, const_cast<const char**>(arguments)), 1);
    event* evt = event_create_with_signature(p, "p.changed", 1, arguments);
    ASSERT_NE(evt, nullptr);
    // An event signature takes no return type; the stored one is void.
    EXPECT_EQ(dynamic_call_do_typecheck(evt->type_info, "void", 1, const_cast<const char**>(arguments)), 1);
    EXPECT_NE(event_create_with_signature(p, "p.quiet", 0, nullptr), nullptr);

    /* Refused: the information built for the call goes with it (ASan checks). */
    capture_stderr_lines([&] {
        EXPECT_EQ(service_create_with_signature(q, "p.one", exec_a, "void", 0, nullptr), nullptr);
        EXPECT_EQ(event_create_with_signature(q, "p.changed", 0, nullptr), nullptr);
    });
    // The name is free and the exec is valid, so the negative argument count alone causes this
    // refusal.
    EXPECT_EQ(service_create_with_signature(p, "p.bad", exec_a, "void", -1, nullptr), nullptr);
    EXPECT_EQ(service_get(host, "p.one"), svc);
    EXPECT_EQ(service_get(host, "p.bad"), nullptr);
}

TEST_F(Registry, ADuplicateIsReportedWithItsName)
{
    ASSERT_NE(service_create(p, "p.one", exec_a, void_info()), nullptr);
    ASSERT_NE(event_create(p, "p.changed", void_info()), nullptr);
    call_type_info* service_info = void_info();
    call_type_info* event_info = void_info();
    // The type information is created outside the lambda so that it can still be destroyed after
    // both refusals. The expected lines name q, the plugin that tried, and not p, which holds the
    // names.
    const auto lines = capture_stderr_lines([&] {
        EXPECT_EQ(service_create(q, "p.one", exec_a, service_info), nullptr);
        EXPECT_EQ(event_create(q, "p.changed", event_info), nullptr);
    });
    dynamic_call_destroy_type_info(service_info);
    dynamic_call_destroy_type_info(event_info);
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "[error] localhost/q: Service \"p.one\" already exists in this game",
                         "[error] localhost/q: Event \"p.changed\" already exists in this game",
                     }));
}

TEST_F(Registry, NamesArePerGame)
{
    game* client = game_create("localclient", GAME_MODE_CLIENT);
    ASSERT_NE(client, nullptr);
    // The name p is already used by a plugin in host, so this also shows that plugin names are
    // kept per game. Null author, description and web address are accepted.
    plugin* other = plugin_create(client, "p", "test", nullptr, nullptr, nullptr);
    ASSERT_NE(other, nullptr);
    service* here = service_create(p, "p.one", exec_a, void_info());
    service* there = service_create(other, "p.one", exec_a, void_info());
    ASSERT_NE(here, nullptr);
    ASSERT_NE(there, nullptr);
    EXPECT_EQ(service_get(host, "p.one"), here);
    EXPECT_EQ(service_get(client, "p.one"), there);
    EXPECT_EQ(plugin_get(client, "p"), other);
    EXPECT_EQ(plugin_get(host, "p"), p);
}

TEST_F(Registry, NamesWithTheSameHashAreKeptApart)
{
    /* "svc.10704" and "svc.14460" have the same one-at-a-time hash. */
    service* first = service_create(p, "svc.10704", exec_a, void_info());
    service* second = service_create(q, "svc.14460", exec_a, void_info());
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(service_get(host, "svc.10704"), first);
    EXPECT_EQ(service_get(host, "svc.14460"), second);

    // Removing one of two names that share a hash must neither hide nor drop the other. The name
    // is then registered again through r, and destroying q repeats the check with the roles
    // swapped.
    plugin_destroy(p);
    EXPECT_EQ(service_get(host, "svc.10704"), nullptr);
    EXPECT_EQ(service_get(host, "svc.14460"), second);
    plugin* r = plugin_create(host, "r", "test", nullptr, nullptr, nullptr);
    service* again = service_create(r, "svc.10704", exec_a, void_info());
    EXPECT_NE(again, nullptr);
    EXPECT_EQ(service_get(host, "svc.10704"), again);
    plugin_destroy(q);
    EXPECT_EQ(service_get(host, "svc.14460"), nullptr);
    EXPECT_EQ(service_get(host, "svc.10704"), again);
}

TEST_F(Registry, DestroyingAPluginTakesItsServicesAndEvents)
{
    ASSERT_NE(service_create(p, "p.one", exec_a, void_info()), nullptr);
    ASSERT_NE(event_create(p, "p.changed", void_info()), nullptr);
    // Gives the event a listener, so that destroying the plugin also has a filled listener list to
    // dispose of.
    ASSERT_EQ(event_register_listener(host, "p.changed", listener_1), 1);
    plugin_destroy(p);
    EXPECT_EQ(plugin_get(host, "p"), nullptr);
    EXPECT_EQ(service_get(host, "p.one"), nullptr);
    EXPECT_EQ(event_get(host, "p.changed"), nullptr);
    EXPECT_EQ(event_register_listener(host, "p.changed", listener_1), 0);
    /* The names are free again, and a stale record is ignored. */
    EXPECT_NE(service_create(q, "p.one", exec_a, void_info()), nullptr);
    call_type_info* info = void_info();
    // p still holds the address of the destroyed record. The creation is refused like any other,
    // so info remains with the test and is destroyed on the next line.
    EXPECT_EQ(service_create(p, "p.two", exec_a, info), nullptr);
    dynamic_call_destroy_type_info(info);
    plugin_destroy(p);
}

TEST_F(Registry, PluginNamesAreUniqueInAGame)
{
    plugin* twin = nullptr;
    // The refusal is logged under quenby, the framework's own record in the game, and not under
    // the plugin name that was asked for.
    const auto lines = capture_stderr_lines([&] { twin = plugin_create(host, "p", "test", nullptr, nullptr, nullptr); });
    EXPECT_EQ(twin, nullptr);
    EXPECT_EQ(lines, std::vector<std::string>{"[error] localhost/quenby: A plugin named \"p\" already exists in this game"});
    EXPECT_EQ(plugin_create(host, nullptr, "test", nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(plugin_create(host, "", "test", nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(plugin_create(nullptr, "x", "test", nullptr, nullptr, nullptr), nullptr);
}

TEST_F(Registry, TheFrameworkRecordOwnsRenderAndGameQuit)
{
    // The test creates neither record: both come with the game. That is why the for-each tests
    // count one extra service and one extra event, listed first.
    event* render = event_get(host, "render");
    service* quit = service_get(host, "game.quit");
    ASSERT_NE(render, nullptr);
    ASSERT_NE(quit, nullptr);
    EXPECT_STREQ(render->owner->name, "quenby");
    EXPECT_EQ(quit->owner, render->owner);
    EXPECT_EQ(quit->type_info->return_type, TYPE_VOID);
    EXPECT_EQ(quit->type_info->argument_count, 0u);
    const auto lines = capture_stderr_lines([&] { plugin_destroy(render->owner); });
    EXPECT_EQ(lines, std::vector<std::string>{"[warning] localhost/quenby: The framework's own plugin record cannot be destroyed"});
    EXPECT_EQ(event_get(host, "render"), render);
}

TEST_F(Registry, ListenersAreCalledInRegistrationOrderOnceEach)
{
    ASSERT_NE(event_create(p, "p.changed", void_info()), nullptr);
    EXPECT_EQ(event_register_listener(host, "p.changed", listener_2), 1);
    EXPECT_EQ(event_register_listener(host, "p.changed", listener_1), 1);
    EXPECT_EQ(event_register_listener(host, "p.changed", listener_3), 1);
    // Registering listener_1 again reports success but adds nothing: the count stays at 3 and the
    // listener keeps its first place. The order 2, 1, 3 would also expose a list that sorted its
    // listeners.
    EXPECT_EQ(event_register_listener(host, "p.changed", listener_1), 1);
    EXPECT_EQ(event_register_listener(host, "p.missing", listener_1), 0);
    EXPECT_EQ(event_register_listener(host, "p.changed", nullptr), 0);
    event* evt = event_get(host, "p.changed");
    EXPECT_EQ(evt->listeners.count, 3u);
    EXPECT_EQ(static_cast<event_listener*>(evt->listeners.data)[0].listener, listener_2);
    event_fire(evt, nullptr);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"2", "1", "3"}));
}

// Written by record_arguments and read after firing; a listener has no parameter for user data, so
// globals carry the result out.
event* g_seen_event = nullptr;
void** g_seen_argv = nullptr;

void record_arguments(event* evt, void** argv)
{
    g_seen_event = evt;
    g_seen_argv = argv;
}

TEST_F(Registry, ListenersGetTheEventAndTheArgumentVector)
{
    event* evt = event_create(p, "p.changed", void_info());
    ASSERT_NE(evt, nullptr);
    ASSERT_EQ(event_register_listener(host, "p.changed", record_arguments), 1);
    uint32_t value = 7;
    void* argv[] = {&value};
    event_fire(evt, argv);
    EXPECT_EQ(g_seen_event, evt);
    // The event was declared without arguments, yet the listener receives the same vector address
    // that was fired.
    EXPECT_EQ(g_seen_argv, argv);
    event_fire(nullptr, argv); /* nothing to fire */
    EXPECT_EQ(g_seen_argv, argv);
}

// Reaches the game and the event name through the event it is given. It registers again at each
// firing, which is harmless because a repeated listener is not added twice.
void adds_listener_3(event* evt, void**)
{
    g_calls.push_back("adds 3");
    event_register_listener(evt->owner->game, evt->name, listener_3);
}

void ends_the_game(event* evt, void**)
{
    g_calls.push_back("ends");
    game_end(evt->owner->game);
}

TEST_F(Registry, AListenerAddedWhileFiringRunsFromTheNextFiring)
{
    event* evt = event_create(p, "p.changed", void_info());
    ASSERT_NE(evt, nullptr);
    event_register_listener(host, "p.changed", listener_1);
    event_register_listener(host, "p.changed", adds_listener_3);
    event_register_listener(host, "p.changed", listener_2);
    // The firing covers the three listeners present at its start, so listener_3, appended midway,
    // does not run. In the second firing it runs last, and only once, although adds_listener_3 has
    // registered it again.
    event_fire(evt, nullptr);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"1", "adds 3", "2"}));
    g_calls.clear();
    event_fire(evt, nullptr);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"1", "adds 3", "2", "3"}));
}

TEST_F(Registry, AListenerEndingTheGameLetsTheFiringFinish)
{
    event* evt = event_create(p, "p.changed", void_info());
    ASSERT_NE(evt, nullptr);
    event_register_listener(host, "p.changed", ends_the_game);
    event_register_listener(host, "p.changed", listener_2);
    // game_end only marks the game as ended: the event and its list must stay valid while
    // listener_2 runs, and host can still be queried afterwards.
    event_fire(evt, nullptr);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"ends", "2"}));
    EXPECT_EQ(game_has_ended(host), 1);
}


/* Names seen by the visitors below, each with its owner. */
void note_service(service* svc, void* seen)
{
    // The untyped pointer must be the address of a vector of strings, because the cast cannot
    // check it. Entries read owner:name, for example p:p.z.
    static_cast<std::vector<std::string>*>(seen)->push_back(std::string(svc->owner->name) + ":" + svc->name);
}
void note_event(event* evt, void* seen)
{
    static_cast<std::vector<std::string>*>(seen)->push_back(std::string(evt->owner->name) + ":" + evt->name);
}

TEST_F(Registry, ForEachVisitsEveryRecordByPluginThenCreation)
{
    /* Created out of name order and interleaved across plugins: the walk
     * follows the plugins' creation, then each plugin's own. */
    ASSERT_NE(service_create(q, "q.b", exec_a, void_info()), nullptr);
    ASSERT_NE(service_create(p, "p.z", exec_a, void_info()), nullptr);
    ASSERT_NE(service_create(q, "q.a", exec_a, void_info()), nullptr);
    ASSERT_NE(service_create(p, "p.a", exec_a, void_info()), nullptr);
    ASSERT_NE(event_create(q, "q.changed", void_info()), nullptr);
    ASSERT_NE(event_create(p, "p.changed", void_info()), nullptr);

    std::vector<std::string> seen;
    // Five visits are the four services created above plus game.quit. q.b was created first of
    // all, but p's records come earlier because p is the older plugin; within p, p.z stays ahead
    // of p.a.
    EXPECT_EQ(services_for_each(host, note_service, &seen), 5u);
    EXPECT_EQ(seen, (std::vector<std::string>{"quenby:game.quit", "p:p.z", "p:p.a", "q:q.b", "q:q.a"}));
    seen.clear();
    EXPECT_EQ(events_for_each(host, note_event, &seen), 3u);
    EXPECT_EQ(seen, (std::vector<std::string>{"quenby:render", "p:p.changed", "q:q.changed"}));

    // Destroying p removes its two services and one event, so the counts fall from 5 to 3 and from
    // 3 to 2 while the remaining order is unchanged.
    plugin_destroy(p);
    seen.clear();
    EXPECT_EQ(services_for_each(host, note_service, &seen), 3u);
    EXPECT_EQ(seen, (std::vector<std::string>{"quenby:game.quit", "q:q.b", "q:q.a"}));
    seen.clear();
    EXPECT_EQ(events_for_each(host, note_event, &seen), 2u);
    EXPECT_EQ(seen, (std::vector<std::string>{"quenby:render", "q:q.changed"}));
}

TEST_F(Registry, ForEachVisitsOnlyTheGameItIsGiven)
{
    game* other = game_create("other", GAME_MODE_HOST);
    ASSERT_NE(other, nullptr);
    plugin* o = plugin_create(other, "o", "test", "author", "description", "web");
    ASSERT_NE(o, nullptr);
    ASSERT_NE(service_create(o, "o.only", exec_a, void_info()), nullptr);
    ASSERT_NE(service_create(p, "p.only", exec_a, void_info()), nullptr);

    std::vector<std::string> seen;
    // Two visits are o.only and this game's own game.quit; p.only lives in host and must not
    // appear.
    EXPECT_EQ(services_for_each(other, note_service, &seen), 2u);
    EXPECT_EQ(seen, (std::vector<std::string>{"quenby:game.quit", "o:o.only"}));
    game_destroy(other);
}

TEST_F(Registry, ForEachVisitsNothingWithoutAGameOrAVisitor)
{
    std::vector<std::string> seen;
    game* gone = game_create("gone", GAME_MODE_HOST);
    ASSERT_NE(gone, nullptr);
    game_destroy(gone);
    // A null game and a destroyed one are treated alike: no visit and a result of 0.
    for (game* g : {static_cast<game*>(nullptr), gone}) {
        EXPECT_EQ(services_for_each(g, note_service, &seen), 0u);
        EXPECT_EQ(events_for_each(g, note_event, &seen), 0u);
    }
    // host does hold game.quit and render, so 0 here shows that the result counts visits made, not
    // records present.
    EXPECT_EQ(services_for_each(host, nullptr, &seen), 0u);
    EXPECT_EQ(events_for_each(host, nullptr, &seen), 0u);
    EXPECT_TRUE(seen.empty());
}

}
