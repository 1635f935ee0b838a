/* The run loop: fires "render" on every running game once per frame at a
 * steady rate, sleeping to an absolute deadline between frames, until every
 * game has ended; SIGINT and SIGTERM (also one caught before the loop, from
 * games_catch_signals on) end every game. Then it unloads the plugins of all
 * games. */
#include <signal.h>

#include "internal.h"
#include "posix.h"

namespace quenby {
namespace {

uint32_t g_frame_rate = 60;
bool g_running = false;

game_state* game_at(uint32_t index) { return static_cast<game_state**>(g_games.data)[index]; }

bool any_running()
{
    for (uint32_t i = 0; i < g_games.count; ++i) {
        if (!game_at(i)->ended) {
            return true;
        }
    }
    return false;
}

void end_every_game()
{
    for (uint32_t i = 0; i < g_games.count; ++i) {
        game_end(&game_at(i)->pub);
    }
}

void destroy_pending_games()
{
    for (uint32_t i = g_games.count; i > 0; --i) {
        if (i - 1 < g_games.count && game_at(i - 1)->destroy_pending) {
            game_state* gs = game_at(i - 1);
            unload_plugins(gs);
            game_state_free(gs);
        }
    }
}

void render_frame()
{
    g_in_frame = true;
    /* Games created during the frame are rendered from their first frame on. */
    for (uint32_t i = 0; i < g_games.count; ++i) {
        game_state* gs = game_at(i);
        if (!gs->ended) {
            event_fire(gs->evt_render, nullptr);
        }
    }
    g_in_frame = false;
    destroy_pending_games();
}

const char* signal_name(int number) { return number == SIGINT ? "SIGINT" : number == SIGTERM ? "SIGTERM" : "a signal"; }

}
}

using namespace quenby;

extern "C" {

TARROW_API int games_catch_signals(void)
{
    signals_install();
    return signals_caught();
}

TARROW_API void games_set_frame_rate(uint32_t frames_per_second) { g_frame_rate = frames_per_second; }

TARROW_API uint32_t games_get_frame_rate(void) { return g_frame_rate; }

TARROW_API void games_run_all(void)
{
    if (g_running) {
        LLOG(LLOG_ERROR, nullptr, QUENBY_NAME, "games_run_all() is already running");
        return;
    }
    g_running = true;
    signals_install(); /* keeps a signal games_catch_signals caught before */
    uint64_t deadline = clock_now_ns();
    while (any_running()) {
        const int caught = signals_caught();
        if (caught != 0) {
            LLOG(LLOG_PROGRESS, nullptr, QUENBY_NAME, "Caught ", signal_name(caught), "; ending every game");
            end_every_game();
            break;
        }
        render_frame();
        if (g_frame_rate == 0 || signals_caught() != 0) {
            continue;
        }
        const uint64_t period = 1000000000u / g_frame_rate;
        deadline += period;
        const uint64_t now = clock_now_ns();
        if (deadline + period < now) {
            deadline = now; /* more than a frame late: no burst of catch-up frames */
        } else if (deadline > now) {
            clock_sleep_until_ns(deadline);
        }
    }
    unload_plugins(nullptr);
    signals_restore();
    g_running = false;
}
}
