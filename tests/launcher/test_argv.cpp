// The launcher's command line: a table of argument lists and the flags,
// messages and help output each gives, and the help text byte for byte.
#include <gtest/gtest.h>
#include <stddef.h>

#include <string>
#include <vector>

#include "argv.h"
#include "capture_stderr.h"

// Checked while compiling: moving one of these fields, or widening run or help, shifts an offset
// and stops the build before a test can run.
static_assert(offsetof(argv_flags, run) == 0 && offsetof(argv_flags, help) == 1 && offsetof(argv_flags, server) == 2,
              "the three flags lead, one byte each, in this order");

namespace {

// Both tests compare printed output with this text exactly, so a change to the help has to be made
// here as well.
const char* const k_help_text =
    "Usage: launcher [OPTIONS]...\n"
    "\n"
    "General Options:\n"
    "  -h, --help                    Print this help message\n"
    "  -s, --server                  Run in server mode. This causes the game to run as a dedicated server, allowing "
    "multiple game instances to be hosted simultaniously\n"
    "  -c, --config <FILE>           The startup config file to use\n"
    "  --connect <HOST:PORT>         Join the server at HOST:PORT as a client (needs the net plugin)\n";

// A row is filled in field order. connect comes last and has a default, so rows that expect no
// address can end at message.
struct argv_case {
    std::vector<const char*> args; // after the program name
    uint8_t run;
    uint8_t help;
    uint8_t server;
    uint8_t failed;
    // Null means that no file is expected. EXPECT_STREQ takes two nulls as equal but tells null
    // from an empty string.
    const char* config;
    const char* message; // on standard error, or null
    const char* connect = nullptr;
};

// The rows fix the parsing rules. Letters in one argument are read one by one, so "-xh" passes
// over x and still finds h. An option that needs a value takes the next argument whatever it looks
// like, so "-c" "-s" gives the config "-s" and leaves server at 0. Of repeated values the last
// wins, "--" ends the options, and unknown words are passed over silently. A missing or empty
// value clears run and sets failed, but flags read earlier stay: "-s" "-c" "" still has server 1.
const argv_case k_cases[] = {
    {{}, 1, 0, 0, 0, nullptr, nullptr},
    {{"-h"}, 0, 1, 0, 0, nullptr, nullptr},
    {{"--help"}, 0, 1, 0, 0, nullptr, nullptr},
    {{"-xh"}, 0, 1, 0, 0, nullptr, nullptr},
    {{"-hs"}, 0, 1, 1, 0, nullptr, nullptr},
    {{"-sh"}, 0, 1, 1, 0, nullptr, nullptr},
    {{"-s"}, 1, 0, 1, 0, nullptr, nullptr},
    {{"--server"}, 1, 0, 1, 0, nullptr, nullptr},
    {{"--", "-s"}, 1, 0, 0, 0, nullptr, nullptr},
    {{"--", "-c"}, 1, 0, 0, 0, nullptr, nullptr},
    {{"--helpme"}, 1, 0, 0, 0, nullptr, nullptr},
    {{"--Help"}, 1, 0, 0, 0, nullptr, nullptr},
    {{"-q"}, 1, 0, 0, 0, nullptr, nullptr},
    {{"-"}, 1, 0, 0, 0, nullptr, nullptr},
    {{"plain", "-s", "words"}, 1, 0, 1, 0, nullptr, nullptr},
    {{"-c", "x.yml"}, 1, 0, 0, 0, "x.yml", nullptr},
    {{"--config", "x.yml"}, 1, 0, 0, 0, "x.yml", nullptr},
    {{"--config=x.yml"}, 1, 0, 0, 0, "x.yml", nullptr},
    {{"-sc", "x.yml"}, 1, 0, 1, 0, "x.yml", nullptr},
    {{"-c", "-s"}, 1, 0, 0, 0, "-s", nullptr},
    {{"-c", "a.yml", "-c", "b.yml"}, 1, 0, 0, 0, "b.yml", nullptr},
    {{"-c", "x.yml", "-h"}, 0, 1, 0, 0, "x.yml", nullptr},
    {{"-c"}, 0, 0, 0, 1, nullptr, "[fatal] Option \"-c\" needs a file name\n"},
    {{"-s", "-c", ""}, 0, 0, 1, 1, nullptr, "[fatal] Option \"-c\" needs a file name\n"},
    {{"--config"}, 0, 0, 0, 1, nullptr, "[fatal] Option \"--config\" needs a file name\n"},
    {{"--config="}, 0, 0, 0, 1, nullptr, "[fatal] Option \"--config\" needs a file name\n"},
    {{"-h", "-c"}, 0, 1, 0, 1, nullptr, "[fatal] Option \"-c\" needs a file name\n"},
    {{"--connect", "10.0.0.2:7777"}, 1, 0, 0, 0, nullptr, nullptr, "10.0.0.2:7777"},
    {{"--connect=h:1", "-s"}, 1, 0, 1, 0, nullptr, nullptr, "h:1"},
    {{"--connect", "a:1", "--connect", "b:2"}, 1, 0, 0, 0, nullptr, nullptr, "b:2"},
    {{"--", "--connect", "a:1"}, 1, 0, 0, 0, nullptr, nullptr, nullptr},
    {{"--connect"}, 0, 0, 0, 1, nullptr, "[fatal] Option \"--connect\" needs a HOST:PORT address\n"},
    {{"--connect="}, 0, 0, 0, 1, nullptr, "[fatal] Option \"--connect\" needs a HOST:PORT address\n"},
    {{"--connect", ""}, 0, 0, 0, 1, nullptr, "[fatal] Option \"--connect\" needs a HOST:PORT address\n"},
    {{"--connectx", "a:1"}, 1, 0, 0, 0, nullptr, nullptr, nullptr},
};

// Puts each argument in quotes so that an empty one shows in a failure message: "-c" and "" give
// launcher '-c' ''.
std::string describe(const std::vector<const char*>& args)
{
    std::string text = "launcher";
    for (const char* arg : args) {
        text += std::string(" '") + arg + "'";
    }
    return text;
}

TEST(ArgvParse, ReadsEachCommandLineAsListed)
{
    for (const argv_case& c : k_cases) {
        // The vector gets no closing null pointer, so argc is the only bound on it. The casts only
        // fit the parameter type: the strings are literals and must not be written to.
        std::vector<char*> argv{const_cast<char*>("launcher")};
        for (const char* arg : c.args) {
            argv.push_back(const_cast<char*>(arg));
        }
        argv_flags* flags = nullptr;
        std::string err;
        const int32_t argc = static_cast<int32_t>(argv.size());
        // The captures are nested so that one call of argv_parse yields both streams; the inner
        // lambda fills flags and err by reference.
        const std::string out = tarrow_test::capture_stdout([&] {
            err = tarrow_test::capture_stderr([&] { flags = argv_parse(argc, argv.data()); });
        });
        // An ASSERT, because the lines below read through flags; a null ends the whole test, not
        // just this row.
        ASSERT_NE(flags, nullptr);
        const std::string what = describe(c.args);
        EXPECT_EQ(flags->run, c.run) << what;
        EXPECT_EQ(flags->help, c.help) << what;
        EXPECT_EQ(flags->server, c.server) << what;
        EXPECT_EQ(flags->failed, c.failed) << what;
        EXPECT_STREQ(flags->config, c.config) << what;
        EXPECT_STREQ(flags->connect, c.connect) << what;
        // The help flag also decides the expected output, even on failure: "-h" "-c" must print
        // the help here and the fatal message on standard error.
        EXPECT_EQ(out, c.help ? k_help_text : "") << what;
        EXPECT_EQ(err, c.message != nullptr ? c.message : "") << what;
        argv_free(flags);
    }
}

TEST(ShowHelp, PrintsTheHelpTextWithTheProgramName)
{
    const std::string out = tarrow_test::capture_stdout([] { show_help("./bin/launcher"); });
    // The first 29 characters are the usage line: 7 for "Usage: ", 8 for "launcher" and 14 for the
    // rest with its newline. Only that line may differ with the program name.
    EXPECT_EQ(out, "Usage: ./bin/launcher [OPTIONS]...\n" + std::string(k_help_text).substr(29));
}

}
