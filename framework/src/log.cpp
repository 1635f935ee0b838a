/* The log: one line per message on standard error, "[level] game/plugin:
 * message", written with a single call so lines of different callers never
 * interleave; the level tag is coloured only when standard error is a terminal. */
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h> /* isatty */

#include "internal.h"
#include "tarrow/memory.h" /* memory_malloc */

namespace {

struct level_style {
    const char* tag;
    const char* colour;
};

constexpr level_style k_levels[] = {
    {"progress", "\x1b[32m"},
    {"warning", "\x1b[33m"},
    {"error", "\x1b[31m"},
    {"fatal", "\x1b[1;31m"},
};
constexpr level_style k_critical = {"critical", "\x1b[1;35m"};
constexpr level_style k_unknown = {"log", "\x1b[0m"};
constexpr const char* k_reset = "\x1b[0m";

/* Appends text to a line of capacity bytes, keeping room for the terminator;
 * whatever does not fit is cut off. */
struct line_builder {
    char* data;
    size_t capacity;
    size_t length;

    void add(const char* text)
    {
        if (text == nullptr) {
            return;
        }
        const size_t room = capacity - 1 - length;
        size_t n = strlen(text);
        if (n > room) {
            n = room;
        }
        memcpy(data + length, text, n);
        length += n;
        data[length] = '\0';
    }
};

size_t text_length(const char* text) { return text != nullptr ? strlen(text) : 0; }

/* The prefix "[tag] " (coloured on a terminal) and "game/plugin: ". */
void add_prefix(line_builder& line, const level_style& style, const char* game_name, const char* plugin_name)
{
    const bool colour = isatty(STDERR_FILENO) == 1;
    if (colour) {
        line.add(style.colour);
    }
    line.add("[");
    line.add(style.tag);
    line.add("]");
    if (colour) {
        line.add(k_reset);
    }
    line.add(" ");
    const bool has_game = game_name != nullptr && game_name[0] != '\0';
    const bool has_plugin = plugin_name != nullptr && plugin_name[0] != '\0';
    if (has_game) {
        line.add(game_name);
    }
    if (has_game && has_plugin) {
        line.add("/");
    }
    if (has_plugin) {
        line.add(plugin_name);
    }
    if (has_game || has_plugin) {
        line.add(": ");
    }
}

/* Ends the line with one line break (a message that already ends in one
 * keeps it) and writes it. */
void finish(line_builder& line)
{
    if (line.length == 0 || line.data[line.length - 1] != '\n') {
        line.data[line.length++] = '\n';
        line.data[line.length] = '\0';
    }
    fputs(line.data, stderr);
}

/* Room for the prefix: colour codes, the longest tag and separators. */
constexpr size_t k_prefix_room = 48;
constexpr size_t k_stack_line = 1024;

}

extern "C" {

TARROW_API void llog(uint32_t level, const game* g, const char* plugin_name, uint32_t piece_count, ...)
{
    const level_style& style = level < sizeof k_levels / sizeof k_levels[0] ? k_levels[level] : k_unknown;
    const char* game_name = g != nullptr ? g->name : nullptr;

    size_t needed = k_prefix_room + text_length(game_name) + text_length(plugin_name) + 2;
    va_list pieces;
    va_start(pieces, piece_count);
    for (uint32_t i = 0; i < piece_count; ++i) {
        needed += text_length(va_arg(pieces, const char*));
    }
    va_end(pieces);

    char stack_line[k_stack_line];
    char* heap_line = needed > sizeof stack_line ? static_cast<char*>(memory_malloc(needed)) : nullptr;
    /* Without memory a long message is cut to the stack line. */
    line_builder line{heap_line != nullptr ? heap_line : stack_line, heap_line != nullptr ? needed : sizeof stack_line,
                      0};
    line.data[0] = '\0';
    /* The last byte is kept for the line break. */
    --line.capacity;

    add_prefix(line, style, game_name, plugin_name);
    va_start(pieces, piece_count);
    for (uint32_t i = 0; i < piece_count; ++i) {
        line.add(va_arg(pieces, const char*)); /* a null piece counts as empty */
    }
    va_end(pieces);
    finish(line);
    free(heap_line);
}

TARROW_API void llog_critical_use_no_memory(const char* message)
{
    /* Never allocates: this reports that memory ran out. */
    char stack_line[512];
    line_builder line{stack_line, sizeof stack_line - 1, 0};
    line.data[0] = '\0';
    add_prefix(line, k_critical, nullptr, nullptr);
    line.add(message);
    finish(line);
}
}
