// The run loop: frames until every game has ended (by "game.quit", by
// following its host, by the window closing, by SIGTERM, also one caught
// before the loop), listeners that re-enter while "render" fires, and the
// plugins' shutdown afterwards.
#include <signal.h>

#include <string>
#include <vector>

#include "support.h"
#include "tarrow/dynamic_call.h"

namespace {

using tarrow_test::capture_stderr;
using tarrow_test::capture_stderr_lines;
using tarrow_test::load;
using tarrow_test::plugin_list;
using lines = std::vector<std::string>;

// A loop that should have ended long ago fails the test instead of hanging it.
constexpr uint32_t k_frame_limit = 10000;
// Counts watchdog calls, not frames: with two games on the watchdog, one frame adds two. It stays
// 0 when the loop renders nothing.
uint32_t g_watched_frames = 0;

void watchdog(event* evt, void**)
{
    // Equality rather than >= makes the failure appear once, even if more "render" events arrive
    // before the loop winds down.
    if (++g_watched_frames == k_frame_limit) {
        ADD_FAILURE() << "the loop ran " << k_frame_limit << " frames";
        for (const char* name : {"localhost", "localclient", "other"}) {
            game_end(game_get(name));
        }
        // The game that fired the event may have none of the names above, so it is reached through
        // the event's owner.
        game_end(evt->owner->game);
    }
}

class RunLoop : public tarrow_test::HostGameFixture {
protected:
    void SetUp() override
    {
        HostGameFixture::SetUp();
        // The counter is a global and outlives each test's fixture object, so every test has to
        // start it from 0 again.
        g_watched_frames = 0;
    }

    // Runs the loop with the watchdog on the games given; returns the log.
    lines run_all(std::initializer_list<game*> games)
    {
        // These listeners are registered by the test and belong to no loaded plugin, so they are
        // still on "render" after the plugins have stopped. The list only chooses who gets a
        // watchdog: games_run_all takes no games, and one left out here runs all the same.
        for (game* g : games) {
            event_register_listener(g, "render", watchdog);
        }
        return capture_stderr_lines([] { games_run_all(); });
    }

    // Loads a list without keeping what it logs.
    void quietly_load(game* g, const std::vector<std::string>& names)
    {
        // The result leaves the lambda through this variable, because the capture hands back the
        // logged text; that text then explains a failed load.
        bool loaded = false;
        const std::string logged = capture_stderr([&] { loaded = load(g, plugin_list(names)); });
        ASSERT_TRUE(loaded) << logged;
    }

    // Changes the frame on which "quitter" quits; without this call it quits after 3. The plugin
    // must be loaded first, since the service is looked up in the game.
    void set_quit_after(game* g, uint32_t frames)
    {
        service* set_frames = service_get(g, "quitter.set_frames");
        ASSERT_NE(set_frames, nullptr);
        // An argument vector holds the address of each value, not the value, so frames has to stay
        // alive until exec returns.
        void* argv[] = {&frames};
        set_frames->exec(set_frames, nullptr, argv);
    }
};

TEST_F(RunLoop, RunsUntilGameQuitThenStopsPluginsInReverse)
{
    quietly_load(host, {"rec_a", "quitter"});
    set_quit_after(host, 5);
    const lines logged = run_all({host});
    // rec_a counts 5 frames as well, so the quitting frame reaches both plugins. Stops run against
    // the load order, and rec_a's deinit and unload follow only once both plugins have stopped.
    EXPECT_EQ(logged, (lines{
                          "[progress] localhost/quitter: quit after 5 frames",
                          "[progress] localhost/quitter: stop",
                          "[progress] localhost/quenby: Stopped plugin \"quitter\"",
                          "[progress] localhost/rec_a: stop after 5 frames",
                          "[progress] localhost/quenby: Stopped plugin \"rec_a\"",
                          "[progress] localhost/rec_a: deinit",
                          "[progress] rec_a: unload",
                      }));
    // The game outlives the loop and can still be asked about its end; only its plugins are gone.
    EXPECT_EQ(game_has_ended(host), 1);
    EXPECT_EQ(plugin_get(host, "rec_a"), nullptr);
    /* Only the watchdog is left on "render": the plugins' listeners went with them. */
    event* render = event_get(host, "render");
    // An ASSERT, because the next line reads element 0 and must not run on an empty list.
    ASSERT_EQ(render->listeners.count, 1u);
    EXPECT_EQ(static_cast<event_listener*>(render->listeners.data)[0].listener, watchdog);
}

TEST_F(RunLoop, SleepsBetweenFramesAtASetRate)
{
    /* Exercises the paced path; how long it takes is for the benchmarks. */
    games_set_frame_rate(1000);
    quietly_load(host, {"quitter"});
    const lines logged = run_all({host});
    EXPECT_EQ(logged, (lines{"[progress] localhost/quitter: quit after 3 frames", "[progress] localhost/quitter: stop",
                             "[progress] localhost/quenby: Stopped plugin \"quitter\""}));
}

TEST_F(RunLoop, AConnectedGameEndsWithItsHost)
{
    game* client = game_create("localclient", GAME_MODE_CLIENT);
    // The connection ties the client's end to the host's: only the host has a plugin that quits.
    ASSERT_EQ(game_connect(client, "localhost"), 1);
    quietly_load(host, {"quitter"});
    quietly_load(client, {"rec_a"});
    set_quit_after(host, 2);
    const lines logged = run_all({host, client});
    /* Frame 2 ends the host before the client is rendered. */
    EXPECT_EQ(logged, (lines{
                          "[progress] localhost/quitter: quit after 2 frames",
                          "[progress] localclient/rec_a: stop after 1 frames",
                          "[progress] localclient/quenby: Stopped plugin \"rec_a\"",
                          "[progress] localhost/quitter: stop",
                          "[progress] localhost/quenby: Stopped plugin \"quitter\"",
                          "[progress] localclient/rec_a: deinit",
                          "[progress] rec_a: unload",
                      }));
    EXPECT_EQ(game_has_ended(client), 1);
}

TEST_F(RunLoop, ClosingTheWindowEndsEveryGame)
{
    // This game is a host of its own and is never connected, so it cannot end by following
    // "localhost"; only the closed window ends it.
    game* other = game_create("other", GAME_MODE_HOST);
    quietly_load(host, {"fake_window"});
    quietly_load(other, {"rec_a"});
    const lines logged = run_all({host, other});
    EXPECT_EQ(logged, (lines{
                          "[progress] localhost/fake_window: close requested",
                          "[progress] other/rec_a: stop after 1 frames",
                          "[progress] other/quenby: Stopped plugin \"rec_a\"",
                          "[progress] localhost/quenby: Stopped plugin \"fake_window\"",
                          "[progress] other/rec_a: deinit",
                          "[progress] rec_a: unload",
                      }));
    EXPECT_EQ(game_has_ended(other), 1);
}

TEST_F(RunLoop, ListenersMayRegisterListenersAndEndTheGameWhileRenderFires)
{
    quietly_load(host, {"reenter"});
    const lines logged = run_all({host});
    // The second listener first reports in frame 2, and in frame 3 both still report before the
    // plugin is stopped.
    EXPECT_EQ(logged, (lines{
                          "[progress] localhost/reenter: first 1",
                          "[progress] localhost/reenter: first 2",
                          "[progress] localhost/reenter: second 2",
                          "[progress] localhost/reenter: first 3",
                          "[progress] localhost/reenter: second 3",
                          "[progress] localhost/quenby: Stopped plugin \"reenter\"",
                      }));
}

uint32_t g_frames = 0;

// Relies on the loop's handler being in place, since SIGTERM's default action would kill the test
// process. raise returns only after the handler has run, so the signal is caught in the middle of
// frame 2, and rec_a still reports 2 frames.
void raise_sigterm_on_frame_2(event*, void**)
{
    if (++g_frames == 2) {
        raise(SIGTERM);
    }
}

TEST_F(RunLoop, SigtermEndsEveryGameCleanly)
{
    // SetUp does not reset this counter, so the test does.
    g_frames = 0;
    game* other = game_create("other", GAME_MODE_CLIENT);
    quietly_load(host, {"rec_a"});
    plugin* signaller = plugin_create(host, "signaller", "test", nullptr, nullptr, nullptr);
    ASSERT_NE(signaller, nullptr);
    ASSERT_EQ(event_register_listener(host, "render", raise_sigterm_on_frame_2), 1);
    const lines logged = run_all({host, other});
    EXPECT_EQ(logged, (lines{
                          "[progress] quenby: Caught SIGTERM; ending every game",
                          "[progress] localhost/rec_a: stop after 2 frames",
                          "[progress] localhost/quenby: Stopped plugin \"rec_a\"",
                          "[progress] localhost/rec_a: deinit",
                          "[progress] rec_a: unload",
                      }));
    EXPECT_EQ(game_has_ended(host), 1);
    // This game has no plugins and leaves no line in the log, so its end has to be asked for.
    EXPECT_EQ(game_has_ended(other), 1);
    /* The loop handed SIGTERM back. */
    struct sigaction now {};
    // With a null new action, sigaction changes nothing and only reports the current one.
    sigaction(SIGTERM, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_DFL);
}

// A signal caught before the loop, as during a program's start-up, is kept
// for it: the loop renders no frame and ends every game in order.
TEST_F(RunLoop, ASignalCaughtBeforeTheLoopEndsItAtOnce)
{
    quietly_load(host, {"rec_a"});
    // This call puts the handlers in place and returns 0 because nothing has been caught yet. It
    // must come before raise, or SIGINT's default action would end the process.
    ASSERT_EQ(games_catch_signals(), 0);
    raise(SIGINT);
    EXPECT_EQ(games_catch_signals(), SIGINT) << "asking again keeps it";
    const lines logged = run_all({host});
    EXPECT_EQ(logged, (lines{
                          "[progress] quenby: Caught SIGINT; ending every game",
                          "[progress] localhost/rec_a: stop after 0 frames",
                          "[progress] localhost/quenby: Stopped plugin \"rec_a\"",
                          "[progress] localhost/rec_a: deinit",
                          "[progress] rec_a: unload",
                      }));
    // The watchdog confirms rec_a's count of 0: no "render" event fired at all.
    EXPECT_EQ(g_watched_frames, 0u);
    struct sigaction now {};
    sigaction(SIGINT, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_DFL);
}

// Destroys the very game whose event is being fired, while its listeners are still being called.
void destroy_own_game(event* evt, void**) { game_destroy(evt->owner->game); }

TEST_F(RunLoop, AGameDestroyedInsideAFrameGoesAfterTheFrame)
{
    game* other = game_create("other", GAME_MODE_HOST);
    quietly_load(host, {"rec_a"});
    quietly_load(other, {"quitter"});
    ASSERT_EQ(event_register_listener(host, "render", destroy_own_game), 1);
    // Only "other" needs the watchdog: "localhost" destroys itself in frame 1. Its plugin lines
    // therefore come before those of "other", which runs on to frame 3.
    const lines logged = run_all({other});
    EXPECT_EQ(logged, (lines{
                          "[progress] localhost/rec_a: stop after 1 frames",
                          "[progress] localhost/quenby: Stopped plugin \"rec_a\"",
                          "[progress] localhost/rec_a: deinit",
                          "[progress] rec_a: unload",
                          "[progress] other/quitter: quit after 3 frames",
                          "[progress] other/quitter: stop",
                          "[progress] other/quenby: Stopped plugin \"quitter\"",
                      }));
    // A destroyed game can no longer be found by name, while one that merely ended can.
    EXPECT_EQ(game_get("localhost"), nullptr);
    EXPECT_NE(game_get("other"), nullptr);
}

TEST_F(RunLoop, ReturnsAtOnceWhenNoGameRuns)
{
    // An ended game still exists, so this checks that the loop waits for running games, not for
    // existing ones.
    game_end(host);
    const lines logged = capture_stderr_lines([] { games_run_all(); });
    EXPECT_EQ(logged, lines{});
}

}
