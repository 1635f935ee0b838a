// The text of the calling thread's last error (errno), for the platform
// helpers' failure messages.
#include <errno.h>
#include <string.h>

#include "platform_internal.h"
#include "tarrow/string.h"

namespace {
// strerror_r comes in two shapes; each yields the text to copy.
[[maybe_unused]] const char* error_text(int result, const char* buffer) { return result == 0 ? buffer : ""; }
[[maybe_unused]] const char* error_text(const char* result, const char*) { return result != nullptr ? result : ""; }
}

char* get_last_error_string(void)
{
    const int code = errno;
    if (code == 0) {
        return malloc_string("No error message has been recorded");
    }
    char buffer[256];
    buffer[0] = '\0';
    return malloc_string(error_text(strerror_r(code, buffer, sizeof(buffer)), buffer));
}
