// tarrow-inspect: prints the services and events of the plugins a settings
// file lists, as the launcher would load them, without starting any.
#include <stdio.h>
#include <string.h>

#include "init.h"    // init, deinit, init_set_config_file
#include "inspect.h"
#include "quenby/quenby.h"

namespace {

// Reads the options from left to right, then brings the framework up, gives it the chosen settings
// file, prints the inspection to stdout and takes the framework down. Help and option errors
// return before init, so those paths owe no deinit.
void show_help(const char* program)
{
    printf("Usage: %s [OPTIONS]...\n", program);
    puts("Loads the plugins the settings file lists, runs only their plugin_init and prints every service and event");
    puts("with its owner, return type and argument types, sorted by name.\n");
    printf("  %-30sPrint this help message\n", "-h, --help");
    printf("  %-30sThe settings file to read (default cfg/settings.yml)\n", "-c, --config <FILE>");
    printf("  %-30sPrint JSON instead of text\n", "--json");
}

}

int main(int argc, char** argv)
{
    const char* config = nullptr;
    inspect_format format = inspect_format::text;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (strcmp(arg, "-h") == 0 || strcmp(arg, "--help") == 0) {
            show_help(argv[0]);
            return 0;
        }
        if (strcmp(arg, "--json") == 0) {
            format = inspect_format::json;
        } else if (strcmp(arg, "-c") == 0 || strcmp(arg, "--config") == 0) {
            // The bound is tested first because argv[argc] is null and has no first character to
            // read; an empty name is refused like a missing one.
            if (i + 1 >= argc || argv[i + 1][0] == '\0') {
                LLOG(LLOG_FATAL, nullptr, INSPECT_NAME, "Option \"", arg, "\" needs a file name");
                return 1;
            }
            // Stepping i here keeps the loop from reading the file name as an option.
            config = argv[++i];
        } else if (strncmp(arg, "--config=", 9) == 0 && arg[9] != '\0') {
            // The prefix is 9 characters, so "--config=a.yml" yields "a.yml"; a bare "--config="
            // falls through to the error below.
            config = arg + 9;
        } else {
            LLOG(LLOG_FATAL, nullptr, INSPECT_NAME, "Option \"", arg, "\" is not understood; see --help");
            return 1;
        }
    }
    init();
    init_set_config_file(config);
    const int status = inspect_run(format, stdout);
    deinit();
    return status;
}
