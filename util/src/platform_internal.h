/* Helpers shared by the platform units of the utility library. */
#ifndef TARROW_UTIL_PLATFORM_INTERNAL_H
#define TARROW_UTIL_PLATFORM_INTERNAL_H

/* A new heap string with the text of the calling thread's last error
 * (errno), or "No error message has been recorded" when there is none. */
char* get_last_error_string(void);

#endif
