/* The thin layer over the operating system: whole files, directory
 * listings, dynamic libraries, a monotonic clock, backtraces, and the
 * networking entry points (placeholders). */
#ifndef TARROW_PLATFORM_H
#define TARROW_PLATFORM_H

#include <stdint.h>

#include "tarrow/export.h"
#include "tarrow/linked_list.h"

TARROW_BEGIN_C

/* Failures are reported by one line (two for a failed size query) on
 * standard error and by the result. The file messages name the Windows calls
 * ("CreateFile() failed for file ...") deliberately: their texts are fixed. */

/* Whole files */
/* file_load_into_memory flag: binary mode, no terminator added. */
#define FILE_LOAD_BINARY 1u

/* Reads the whole file into a new heap block put in *out (free it with free_file) and yields its size,
 * 0 on failure (also for 4 GiB or more); text mode adds a terminator. *out is written from the allocation
 * on (null when that or the read fails), and an empty file yields 0 too: null *out first, test it after.
 * Anything but a regular file (a FIFO, a device, a directory) is refused before it is opened for reading,
 * as a failed CreateFile with the added line "error: not a regular file". */
TARROW_API uint32_t file_load_into_memory(const char* name, void** out, uint32_t flags);
/* Releases a buffer from file_load_into_memory; null does nothing. */
TARROW_API void free_file(void* buffer);

/* Directories */
/* Appends directory + name (free each with free_string) for every regular file or link to one, in the
 * system's order, hidden ones too; directory is a prefix used unchanged, so end it with '/' ("" is the
 * working directory). 1, or 0 when the directory cannot be read or memory runs out; appended ones stay. */
TARROW_API int get_directory_listing(list* files, const char* directory);

/* Dynamic libraries (handles are opaque; "Error loading plugin: <reason>" reports a failure) */
/* Loads the library (a path, or a bare name looked up as dlopen does), every symbol bound at once and
 * kept local; its handle, or null. */
TARROW_API void* module_open(const char* name);
/* The address of an exported symbol (it may lie in a library the module links against); null when
 * missing, or without a message for a null handle. Valid until the module is closed. */
TARROW_API void* module_sym(void* module, const char* symbol);
/* Unloads the library; non-zero on success, 0 on failure or for a null handle. */
TARROW_API int module_close(void* module);

/* Clock */
/* Microseconds of a monotonic clock with an arbitrary origin; 0 when the clock cannot be read. */
TARROW_API uint64_t get_time_in_microseconds(void);

/* Networking: placeholders that open no socket and keep the interface's results. */
/* Yields 1. */
TARROW_API int net_init(void);
/* Does nothing. */
TARROW_API void net_deinit(void);
/* Yields 1. */
TARROW_API int net_host_udp(uint16_t port);
/* Yields 0: there is nothing to join. */
TARROW_API int net_join_udp(const char* host, uint16_t port);
/* Does nothing. */
TARROW_API void net_disconnect(void);

/* Backtraces */
/* The caller's stack as *count frame texts, innermost first, in one block released with free_string;
 * null with *count 0 when there are none or memory runs out. */
TARROW_API char** get_backtrace(uint32_t* count);

TARROW_END_C

#endif
