/* The real launcher with the net plugin, headless (no renderer): "-s"
 * listens, "--connect host:port" joins that server instead of making an
 * in-process client game, a server without a secret says it does not
 * listen, and a client whose server stops ends with status 0 and says why. */
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h> /* mkdtemp */

#include <filesystem>
#include <fstream>
#include <string>

#include "launched_game.h"
#include "loopback.h" /* test_port, k_secret, k_wait_seconds */

using namespace net_test;

namespace {

/* A new game folder (removed by end_launched_game) whose settings list the
 * net plugin and the test plugin, with the net section given. */
std::filesystem::path game_folder(const std::string& net_section)
{
    // mkdtemp overwrites the X's in place, so the pattern has to be a writable array. Each call
    // yields a different folder, which keeps the settings and launcher.log of a server and its
    // client apart.
    char pattern[] = "/tmp/tarrow-net-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        // Records the failure without leaving the function; the caller then goes on with an empty
        // path.
        ADD_FAILURE() << "mkdtemp failed";
        return {};
    }
    const std::filesystem::path dir = pattern;
    std::filesystem::create_directories(dir / "cfg");
    // The stream is a temporary, closed at the end of this statement, so the settings are on disk
    // before a launcher is started on the folder.
    std::ofstream(dir / "cfg" / "settings.yml") << "plugin_directory: [" << TARROW_MODULE_DIR << ", "
                                                << TARROW_NET_TEST_MODULE_DIR << "]\n"
                                                << "plugins: [net_module, net_probe]\n"
                                                << "frame_rate: 0\n"
                                                << "net:\n"
                                                << net_section;
    return dir;
}

// The lines are indented by two spaces because game_folder writes them right below its "net:" key.
// Without a secret the whole line is left out, not written with an empty value.
std::string net_section(bool with_secret, uint32_t connect_timeout_ms = 20000)
{
    /* Uncapped frames that wait on the network: a dedicated server's way. */
    return "  port: " + std::to_string(test_port()) + "\n  poll_wait_ms: 10\n" +
           (with_secret ? std::string("  secret: ") + k_secret + "\n" : "") +
           "  connect_timeout_ms: " + std::to_string(connect_timeout_ms) + "\n";
}

/* Waits until the launcher's log in dir holds text. */
bool log_holds(const std::filesystem::path& dir, const std::string& text)
{
    const double deadline = tarrow_test::monotonic_seconds() + k_wait_seconds;
    // The whole log is read again on each pass, so a line written before the call counts too and
    // returns at once. The deadline is checked only after a failed search.
    while (tarrow_test::read_file(dir / "launcher.log").find(text) == std::string::npos) {
        if (tarrow_test::monotonic_seconds() > deadline) {
            return false;
        }
        tarrow_test::sleep_ms(10);
    }
    return true;
}

TEST(LauncherNet, AClientEndsWithStatusZeroAndSaysWhyWhenItsServerStops)
{
    // Both sides get the same port and secret.
    const std::filesystem::path server_dir = game_folder(net_section(true));
    const std::filesystem::path client_dir = game_folder(net_section(true));
    pid_t server = tarrow_test::start_launcher(TARROW_LAUNCHER, server_dir, nullptr, {"-s"});
    ASSERT_TRUE(log_holds(server_dir, "Listening on UDP port " + std::to_string(test_port())))
        << tarrow_test::read_file(server_dir / "launcher.log");
    pid_t client =
        tarrow_test::start_launcher(TARROW_LAUNCHER, client_dir, nullptr, {"--connect", server_address()});
    EXPECT_TRUE(log_holds(client_dir, "Connected to " + server_address() + " as client 1"))
        << tarrow_test::read_file(client_dir / "launcher.log");
    // The text stops at the colon because the client's own port differs from run to run.
    EXPECT_TRUE(log_holds(server_dir, "Client 1 joined from 127.0.0.1:"));
    // Read after the "Connected to" wait, so the log already covers the client's start when the
    // absence of "localclient" is checked.
    const std::string client_log = tarrow_test::read_file(client_dir / "launcher.log");
    EXPECT_EQ(client_log.find("localclient"), std::string::npos) << "no in-process client game: " << client_log;

    // Only the server is signalled; the client's exit with status 0 below therefore comes from
    // losing its server.
    kill(server, SIGTERM);
    EXPECT_EQ(tarrow_test::child_exit_status(&server, k_wait_seconds), 0);
    EXPECT_EQ(tarrow_test::child_exit_status(&client, k_wait_seconds), 0);
    EXPECT_TRUE(log_holds(client_dir,
                          "Lost the server " + server_address() + " (server shutting down); ending the game"))
        << tarrow_test::read_file(client_dir / "launcher.log");
    tarrow_test::end_launched_game(&server, server_dir);
    tarrow_test::end_launched_game(&client, client_dir);
}

TEST(LauncherNet, AServerWithoutASecretDoesNotListenAndSaysSo)
{
    const std::filesystem::path dir = game_folder(net_section(false));
    pid_t server = tarrow_test::start_launcher(TARROW_LAUNCHER, dir, nullptr, {"--server"});
    // Waiting for this line before the SIGTERM lets the server get as far as its decision not to
    // listen.
    EXPECT_TRUE(log_holds(dir, "No join secret is set (net.secret): the server does not listen"))
        << tarrow_test::read_file(dir / "launcher.log");
    kill(server, SIGTERM);
    EXPECT_EQ(tarrow_test::child_exit_status(&server, k_wait_seconds), 0);
    // Searched after the exit, so the absence holds for the whole run.
    EXPECT_EQ(tarrow_test::read_file(dir / "launcher.log").find("Listening"), std::string::npos);
    tarrow_test::end_launched_game(&server, dir);
}

TEST(LauncherNet, AClientThatCannotJoinStopsTheStartWithTheReason)
{
    // 300 ms instead of the default 20000 makes the failed join end quickly.
    const std::filesystem::path dir = game_folder(net_section(true, 300));
    // The option and its value are one argument joined by "=", where the first test passes them as
    // two.
    pid_t client = tarrow_test::start_launcher(TARROW_LAUNCHER, dir, nullptr, {"--connect=127.0.0.1:1"});
    EXPECT_EQ(tarrow_test::child_exit_status(&client, k_wait_seconds), 1);
    // The client has exited by now, so one read is enough and no polling is needed.
    const std::string log = tarrow_test::read_file(dir / "launcher.log");
    EXPECT_NE(log.find("Could not join the server 127.0.0.1:1: no answer within net.connect_timeout_ms"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Couldn't start all core plugins"), std::string::npos) << log;
    tarrow_test::end_launched_game(&client, dir);
}

}
