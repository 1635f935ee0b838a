// The launcher's command line: the flags record, the scan of the arguments
// and the help text.
#include "argv.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "quenby/quenby.h" // llog, llog_critical_use_no_memory
#include "tarrow/memory.h" // memory_malloc

namespace {

// Text after "--config=", or null when arg is not of that form.
const char* inline_config(const char* option)
{
    const char* prefix = "config=";
    return strncmp(option, prefix, strlen(prefix)) == 0 ? option + strlen(prefix) : nullptr;
}

void missing_file(argv_flags* flags, const char* option)
{
    LLOG(LLOG_FATAL, nullptr, nullptr, "Option \"", option, "\" needs a file name");
    flags->failed = 1;
}

// Takes FILE for -c/--config from the next argument; returns the index of
// the last argument used.
int32_t take_config(argv_flags* flags, int32_t argc, char** argv, int32_t at, const char* option)
{
    if (at + 1 >= argc || argv[at + 1] == nullptr || argv[at + 1][0] == '\0') {
        missing_file(flags, option);
        return at + 1 < argc ? at + 1 : at;
    }
    flags->config = argv[at + 1];
    return at + 1;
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
            } else if (strcmp(option, "config") == 0) {
                i = take_config(flags, argc, argv, i, "--config");
            } else if (const char* file = inline_config(option)) {
                if (file[0] == '\0') {
                    missing_file(flags, "--config");
                } else {
                    flags->config = file;
                }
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
                last_used = take_config(flags, argc, argv, last_used, "-c");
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
