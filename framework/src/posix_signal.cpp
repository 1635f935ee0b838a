/* SIGINT and SIGTERM end the run loop cleanly: while games run, their
 * handler only records the signal, and the loop ends every game. */
#include <signal.h>

#include "posix.h"

namespace quenby {
namespace {

volatile sig_atomic_t g_caught_signal = 0;
struct sigaction g_previous_int;
struct sigaction g_previous_term;
bool g_installed = false;

void on_signal(int number) { g_caught_signal = number; }

}

void signals_install()
{
    if (g_installed) {
        return;
    }
    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0; /* no SA_RESTART: a signal cuts the frame sleep short */
    g_caught_signal = 0;
    sigaction(SIGINT, &action, &g_previous_int);
    sigaction(SIGTERM, &action, &g_previous_term);
    g_installed = true;
}

void signals_restore()
{
    if (!g_installed) {
        return;
    }
    sigaction(SIGINT, &g_previous_int, nullptr);
    sigaction(SIGTERM, &g_previous_term, nullptr);
    g_installed = false;
}

int signals_caught() { return g_caught_signal; }

}
