// The log line: level, game and plugin names, pieces joined, one line per
// message, and the colour that only a terminal gets.
#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "support.h"

namespace {

using tarrow_test::capture_stderr;

// Checks the exact text that llog and its relatives put on standard error, final newline included.
// The table rows and single calls run inside capture_stderr, and what that collects carries no
// colour codes. The colour test instead points standard error at a pseudo-terminal for two
// messages and reads them back from the other end.
struct log_case {
    uint32_t level;
    bool with_game;
    const char* plugin_name;
    const char* pieces[3];
    uint32_t count;
    const char* expected;
};

// The rows cover the joints of the line: a null piece is skipped, so a, null, b with count 3 gives
// ab; an empty plugin name drops the slash just as null does; a piece that ends in a newline gets
// no second one; level 7 falls back to [log].
const log_case k_cases[] = {
    {LLOG_ERROR, true, "renderer_gl", {"Failed to initialise glfw"}, 1,
     "[error] localhost/renderer_gl: Failed to initialise glfw\n"},
    {LLOG_WARNING, true, nullptr, {"Config file \"", "cfg/settings.yml", "\" was not found. No core plugins will be loaded"}, 3,
     "[warning] localhost: Config file \"cfg/settings.yml\" was not found. No core plugins will be loaded\n"},
    {LLOG_FATAL, false, nullptr, {"Failed to create game"}, 1, "[fatal] Failed to create game\n"},
    {LLOG_PROGRESS, false, "menu", {"a", nullptr, "b"}, 3, "[progress] menu: ab\n"},
    {LLOG_ERROR, true, "renderer_gl", {"Failed to initialise GLEW\n"}, 1,
     "[error] localhost/renderer_gl: Failed to initialise GLEW\n"},
    {LLOG_PROGRESS, true, "", {"empty plugin name"}, 1, "[progress] localhost: empty plugin name\n"},
    {LLOG_WARNING, true, "p", {}, 0, "[warning] localhost/p: \n"},
    {7, false, nullptr, {"odd level"}, 1, "[log] odd level\n"},
};

class LogLine : public tarrow_test::HostGameFixture {};

TEST_F(LogLine, NamesTheLevelGameAndPluginAndJoinsThePieces)
{
    for (const log_case& c : k_cases) {
        EXPECT_EQ(capture_stderr([&] {
                      // All three pieces are passed whatever count is, the unset ones as null, so
                      // llog has to stop at count: with 0 it prints the prefix alone.
                      llog(c.level, c.with_game ? host : nullptr, c.plugin_name, c.count, c.pieces[0], c.pieces[1],
                           c.pieces[2]);
                  }),
                  c.expected);
    }
}

TEST_F(LogLine, ALongMessageStaysWholeOnOneLine)
{
    const std::string long_piece(5000, 'x');
    EXPECT_EQ(capture_stderr([&] { llog(LLOG_PROGRESS, host, "p", 2, long_piece.c_str(), "!"); }),
              "[progress] localhost/p: " + long_piece + "!\n");
}

TEST_F(LogLine, LlogMacroCountsThePiecesItself)
{
    EXPECT_EQ(capture_stderr([&] { LLOG(LLOG_WARNING, host, "p", "one piece"); }),
              "[warning] localhost/p: one piece\n");
    EXPECT_EQ(capture_stderr([&] {
                  LLOG(LLOG_PROGRESS, nullptr, nullptr, "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l",
                       "m", "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x");
              }),
              "[progress] abcdefghijklmnopqrstuvwx\n");
}

TEST_F(LogLine, ACriticalMessageNeedsNoMemory)
{
    EXPECT_EQ(capture_stderr([] {
                  llog_critical_use_no_memory("malloc() failed in [menu] glob_create() - not enough memory");
              }),
              "[critical] malloc() failed in [menu] glob_create() - not enough memory\n");
}

// What llog writes when standard error is a terminal.
std::string logged_to_terminal(game* g)
{
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
        return "no terminal";
    }
    const int terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
    termios raw{};
    tcgetattr(terminal, &raw);
    // Raw mode stops the terminal from turning \n into \r\n, which would break the exact
    // comparison and hide the end mark that the read loop waits for.
    cfmakeraw(&raw);
    tcsetattr(terminal, TCSANOW, &raw);
    const int saved = dup(STDERR_FILENO);
    dup2(terminal, STDERR_FILENO);
    llog(LLOG_ERROR, g, "p", 1, "red");
    llog_critical_use_no_memory("magenta");
    dup2(saved, STDERR_FILENO);
    close(saved);
    std::string text;
    char buffer[256];
    // The terminal end is still open, so reading a drained master would block instead of reporting
    // an end. The tail of the last message is what stops the loop.
    while (text.find("magenta\n") == std::string::npos) {
        const ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        text.append(buffer, static_cast<size_t>(n));
    }
    close(terminal);
    close(master);
    return text;
}

TEST_F(LogLine, OnlyATerminalGetsColour)
{
    EXPECT_EQ(logged_to_terminal(host), "\x1b[31m[error]\x1b[0m localhost/p: red\n"
                                        "\x1b[1;35m[critical]\x1b[0m magenta\n");
}

}
