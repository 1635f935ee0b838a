// Whole-file reads: one heap block per file, zero-terminated in text mode,
// released with free_file.
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tarrow/memory.h" // memory_malloc
#include "platform_internal.h"
#include "tarrow/platform.h"
#include "tarrow/string.h"

namespace {
// Reads up to size bytes, stopping early only at end of file or an error.
size_t read_all(int fd, uint8_t* buffer, size_t size)
{
    size_t done = 0;
    while (done < size) {
        const ssize_t got = read(fd, buffer + done, size - done);
        if (got > 0) {
            done += static_cast<size_t>(got);
        } else if (got == 0 || errno != EINTR) {
            break;
        }
    }
    return done;
}
}

int open_regular_file(const char* path, int* not_regular)
{
    *not_regular = 0;
    struct stat info;
    if (stat(path, &info) != 0) {
        return -1;
    }
    if (!S_ISREG(info.st_mode)) {
        *not_regular = 1;
        return -1;
    }
    // Non-blocking, in case the path was swapped for a FIFO since the stat.
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return -1;
    }
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        *not_regular = 1;
        return -1;
    }
    const int status = fcntl(fd, F_GETFL);
    if (status != -1) {
        (void)fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
    }
    return fd;
}

extern "C" {

// The messages name Windows calls (CreateFile, GetFileSizeEx, GetFileSize,
// ReadFile) whatever failed here: they are the required texts.
TARROW_API uint32_t file_load_into_memory(const char* name, void** out, uint32_t flags)
{
    int not_regular = 0;
    const int fd = open_regular_file(name, &not_regular);
    if (fd < 0) {
        fprintf(stderr, "CreateFile() failed for file \"%s\"\n", name);
        if (not_regular) {
            fputs("error: not a regular file\n", stderr);
        }
        return 0;
    }
    struct stat info;
    if (fstat(fd, &info) != 0) {
        char* error = get_last_error_string();
        fprintf(stderr, "GetFileSizeEx() failed for file \"%s\"\n", name);
        fprintf(stderr, "error: %s\n", error != nullptr ? error : "");
        free_string(error);
        close(fd);
        return 0;
    }
    if (info.st_size < 0 || static_cast<uint64_t>(info.st_size) > UINT32_MAX) {
        fprintf(stderr, "GetFileSize() returned a file larger than a 32-bit integer, file \"%s\"\n", name);
        close(fd);
        return 0;
    }
    const size_t size = static_cast<size_t>(info.st_size);
    const bool text = (flags & FILE_LOAD_BINARY) == 0;
    // Never a zero-size request: an empty binary file still gets a block.
    const size_t bytes = size + (text ? 1u : 0u);
    uint8_t* buffer = static_cast<uint8_t*>(memory_malloc(bytes != 0 ? bytes : 1));
    *out = buffer;
    if (buffer == nullptr) {
        // Not the library's usual allocation message: this text is required.
        fputs("malloc() failed in function file_load_into_memory()\n", stderr);
        close(fd);
        return 0;
    }
    if (read_all(fd, buffer, size) != size) {
        fprintf(stderr, "ReadFile() failed for file \"%s\"\n", name);
        close(fd);
        // A half-filled buffer is of no use to the caller.
        free(buffer);
        *out = nullptr;
        return 0;
    }
    close(fd);
    if (text) {
        buffer[size] = '\0';
    }
    return static_cast<uint32_t>(size);
}

TARROW_API void free_file(void* buffer) { free(buffer); }
}
