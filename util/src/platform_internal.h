/* Helpers shared by the platform units of the utility library. */
#ifndef TARROW_UTIL_PLATFORM_INTERNAL_H
#define TARROW_UTIL_PLATFORM_INTERNAL_H

/* A new heap string with the text of the calling thread's last error
 * (errno), or "No error message has been recorded" when there is none. */
char* get_last_error_string(void);

/* Opens path for reading if it is a regular file, checked before the open (so
 * a FIFO or a device is never opened) and again on the open descriptor; the
 * descriptor (close-on-exec), or -1 with *not_regular set to 1 for anything
 * else, or to 0 with errno set when the path cannot be examined or opened. */
int open_regular_file(const char* path, int* not_regular);

#endif
