// Memory diagnostics: the start and end hooks (they track nothing) and a
// printable dump of raw bytes for debugging.
#include "tarrow/memory.h"

#include <stdio.h>
#include <string.h>

#include "alloc.h"

extern "C" {

TARROW_API void memory_init(void) {}

TARROW_API int memory_deinit(void) { return 0; }

TARROW_API void mutated_string_and_hex_dump(const void* data, uint64_t len)
{
    char* copy = len < SIZE_MAX ? static_cast<char*>(util_malloc(static_cast<size_t>(len) + 1)) : nullptr;
    if (copy == nullptr) {
        fputs("[memory] WARNING: Failed to malloc() space for dump\n", stderr);
        return;
    }
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    for (uint64_t i = 0; i < len; ++i) {
        copy[i] = bytes[i] != 0 ? static_cast<char>(bytes[i]) : '.';
    }
    copy[len] = '\0';
    printf("  mutated string dump: %s\n", copy);
    fputs("  hex dump: ", stdout);
    for (uint64_t i = 0; i < len; ++i) {
        printf(" %02x", bytes[i]);
    }
    putchar('\n');
    free(copy);
}
}
