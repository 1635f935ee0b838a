// The launcher: starts the engine's layers, sets up the game from the
// settings file and runs the framework's loop until every game has ended.
#include "argv.h"
#include "init.h"
#include "quenby/quenby.h" // games_catch_signals, games_run_all

int main(int argc, char** argv)
{
    // A signal during start-up is kept for the run loop, which then ends the
    // game in order, instead of killing the process half set up.
    games_catch_signals();
    init();
    argv_flags* flags = argv_parse(argc, argv);
    if (flags == nullptr) {
        deinit();
        return 1;
    }
    int status = flags->failed ? 1 : 0;
    if (flags->run) {
        init_set_config_file(flags->config);
        init_set_connect(flags->connect);
        if (init_game(flags->server)) {
            games_run_all();
        } else {
            status = 1;
        }
    }
    argv_free(flags);
    deinit();
    return status;
}
