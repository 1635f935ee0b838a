/* The thin layer over the operating system: whole files, directory
 * listings, dynamic libraries, a monotonic clock, backtraces, and the
 * networking entry points (placeholders). */
#ifndef TARROW_PLATFORM_H
#define TARROW_PLATFORM_H

#include <stdint.h>

#include "tarrow/export.h"
#include "tarrow/linked_list.h"

TARROW_BEGIN_C

#define FILE_LOAD_BINARY 1u

/* Bytes read, 0 on failure. The buffer goes through out from the allocation
 * on; text mode adds a terminator. Release it with free_file. */
TARROW_API uint32_t file_load_into_memory(const char* name, void** out, uint32_t flags);
TARROW_API void free_file(void* buffer);
/* Appends directory + name for every plain file (free each with free_string). */
TARROW_API int get_directory_listing(list* files, const char* directory);
TARROW_API void* module_open(const char* name);
TARROW_API void* module_sym(void* module, const char* symbol);
/* Non-zero on success. */
TARROW_API int module_close(void* module);
/* Microseconds of a monotonic clock. */
TARROW_API uint64_t get_time_in_microseconds(void);
TARROW_API int net_init(void);
TARROW_API void net_deinit(void);
TARROW_API int net_host_udp(uint16_t port);
TARROW_API int net_join_udp(const char* host, uint16_t port);
TARROW_API void net_disconnect(void);
/* An array of *count frame texts in one block, released with free_string. */
TARROW_API char** get_backtrace(uint32_t* count);

TARROW_END_C

#endif
