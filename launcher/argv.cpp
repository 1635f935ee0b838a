// The launcher's command line: the flags record, the scan of the arguments
// and the help text.
#include "argv.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "quenby/quenby.h" // llog, llog_critical_use_no_memory
#include "tarrow/memory.h" // memory_malloc

namespace {

// An option that takes a value: its name after "--", the field the value
// goes to and what the value is called in the message when it is missing.
struct valued_option {
    const char* name;
    const char* argv_flags::*field;
    const char* missing;
};

const valued_option k_config = {"config", &argv_flags::config, "a file name"};
const valued_option k_connect = {"connect", &argv_flags::connect, "a HOST:PORT address"};

// Text after "--<name>=", or null when option is not of that form.
const char* inline_value(const char* option, const valued_option& valued)
{
    const size_t length = strlen(valued.name);
    return strncmp(option, valued.name, length) == 0 && option[length] == '=' ? option + length + 1 : nullptr;
}

void missing_value(argv_flags* flags, const char* option, const valued_option& valued)
{
    LLOG(LLOG_FATAL, nullptr, nullptr, "Option \"", option, "\" needs ", valued.missing);
    flags->failed = 1;
}

// Takes the option's value from the next argument; returns the index of the
// last argument used.
int32_t take_value(argv_flags* flags, int32_t argc, char** argv, int32_t at, const char* option,
                   const valued_option& valued)
{
    if (at + 1 >= argc || argv[at + 1] == nullptr || argv[at + 1][0] == '\0') {
        missing_value(flags, option, valued);
        return at + 1 < argc ? at + 1 : at;
    }
    flags->*valued.field = argv[at + 1];
    return at + 1;
}

// A "--<name>" or "--<name>=VALUE" option taking a value; false when option
// is neither.
bool long_valued(argv_flags* flags, int32_t argc, char** argv, int32_t& at, const char* option,
                 const valued_option& valued)
{
    const std::string dashed = std::string("--") + valued.name;
    if (strcmp(option, valued.name) == 0) {
        at = take_value(flags, argc, argv, at, dashed.c_str(), valued);
        return true;
    }
    const char* value = inline_value(option, valued);
    if (value == nullptr) {
        return false;
    }
    if (value[0] == '\0') {
        missing_value(flags, dashed.c_str(), valued);
    } else {
        flags->*valued.field = value;
    }
    return true;
}

}

// The help text is required word for word, "simultaniously" included.
void show_help(const char* program_name)
{
    printf("Usage: %s [OPTIONS]...\n", program_name);
    puts("\nGeneral Options:");
    printf("  %-30sPrint this help message\n", "-h, --help");
    printf("  %-30sRun in server mode. This causes the game to run as a dedicated server, allowing multiple game "
           "instances to be hosted simultaniously\n",
           "-s, --server");
    printf("  %-30sThe startup config file to use\n", "-c, --config <FILE>");
    // The options added after the required ones.
    printf("  %-30sJoin the server at HOST:PORT as a client (needs the net plugin)\n", "--connect <HOST:PORT>");
    fflush(stdout);
}

argv_flags* argv_parse(int32_t argc, char** argv)
{
    argv_flags* flags = static_cast<argv_flags*>(memory_malloc(sizeof(argv_flags)));
    if (flags == nullptr) {
        llog_critical_use_no_memory("malloc() failed in argv_parse() - not enough memory");
        return nullptr;
    }
    flags->run = 1;
    flags->help = 0;
    flags->server = 0;
    flags->failed = 0;
    flags->config = nullptr;
    flags->connect = nullptr;

    for (int32_t i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (arg == nullptr || arg[0] != '-') {
            continue;
        }
        if (arg[1] == '-') {
            const char* option = arg + 2;
            if (option[0] == '\0') {
                break;
            }
            if (strcmp(option, "help") == 0) {
                flags->help = 1;
            } else if (strcmp(option, "server") == 0) {
                flags->server = 1;
            } else if (!long_valued(flags, argc, argv, i, option, k_config)) {
                long_valued(flags, argc, argv, i, option, k_connect);
            }
            continue;
        }
        // A group of short options; each 'c' takes the next argument as FILE.
        int32_t last_used = i;
        for (const char* c = arg + 1; *c != '\0'; ++c) {
            if (*c == 'h') {
                flags->help = 1;
            } else if (*c == 's') {
                flags->server = 1;
            } else if (*c == 'c') {
                last_used = take_value(flags, argc, argv, last_used, "-c", k_config);
            }
        }
        i = last_used;
    }

    if (flags->failed) {
        flags->run = 0;
    }
    if (flags->help) {
        flags->run = 0;
        show_help(argc > 0 && argv[0] != nullptr ? argv[0] : "launcher");
    }
    return flags;
}

void argv_free(argv_flags* flags) { free(flags); }
