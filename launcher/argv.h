// The launcher's command line: -h/--help, -s/--server, -c/--config <FILE>,
// --connect <HOST:PORT> and "--" to end the options.
#ifndef TARROW_LAUNCHER_ARGV_H
#define TARROW_LAUNCHER_ARGV_H

#include <stdint.h>

struct argv_flags {
    uint8_t run;    // 1: go on and start the game; 0: stop after the help text
    uint8_t help;   // help was requested
    uint8_t server; // server mode was requested
    uint8_t failed; // the command line was wrong (reported); stop with a failure
    const char* config; // FILE given to -c/--config (points into argv), or null
    const char* connect; // HOST:PORT given to --connect (points into argv), or null
};

// Prints the help text to standard output.
void show_help(const char* program_name);
// The flags of the command line, or null (reported) when the record cannot be
// allocated. A help request prints the help text here. Release with argv_free.
argv_flags* argv_parse(int32_t argc, char** argv);
void argv_free(argv_flags* flags);

#endif
