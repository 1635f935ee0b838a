/* The framework's seam to the operating system: a monotonic clock with an
 * absolute sleep, the end-of-run signals, where the program and its loaded
 * objects live, and whether a file may be trusted with code. One
 * posix_<area>.cpp file per area. */
#ifndef QUENBY_POSIX_H
#define QUENBY_POSIX_H

#include <stddef.h>
#include <stdint.h>

namespace quenby {

/* Nanoseconds of the monotonic clock. */
uint64_t clock_now_ns();
/* Sleeps until the monotonic clock reaches deadline; returns early when a
 * signal arrives. */
void clock_sleep_until_ns(uint64_t deadline);

/* Catches SIGINT and SIGTERM (the handler only records the signal) until
 * signals_restore puts the previous handlers back. Once installed, a second
 * call changes nothing and keeps the signal caught so far. */
void signals_install();
void signals_restore();
/* The number of the last signal caught since signals_install, or 0. */
int signals_caught();

/* Writes the directory of the running program's executable into out (size
 * bytes); false when it cannot be found or does not fit. */
bool executable_directory(char* out, size_t size);
/* The load address of the loaded object (program or library) whose code
 * holds address, or null when it belongs to none. */
const void* object_base_of(const void* address);
/* Whether symbol, found through the module handle, lies in that module
 * rather than in a library the module links against. */
bool symbol_in_module(void* handle, const void* symbol);
/* The address of an optional export of the module itself, or null when it
 * has none; unlike module_sym, a missing symbol is not reported. */
const void* optional_symbol(void* handle, const char* name);

/* What file_trust finds of a path. */
enum class trust {
    trusted,           /* owned by the effective user or root, writable by no one else */
    unresolved,        /* the path does not lead to anything (real is left empty) */
    not_regular,       /* a file check found a FIFO, device, folder... */
    foreign_owner,     /* owned by another user */
    writable_by_others /* group or other write bit set */
};
/* Resolves every link in path into real (size bytes, at least PATH_MAX) and
 * checks what it names, as ssh and sudo check their files: a regular file
 * (when file is true) owned by the effective user or root whose group and
 * other write bits are clear. Allocates nothing and opens nothing, so a FIFO
 * cannot block it. */
trust file_trust(const char* path, bool file, char* real, size_t size);
/* Whether anything, a dangling link too, is at path. */
bool entry_exists(const char* path);

}

#endif
