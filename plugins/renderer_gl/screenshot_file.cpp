/* Screenshot folders, names and PNG files; see screenshot_file.h. */
#include "screenshot_file.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "hooked_realloc.h"

/* stb_image_write, private to this file, on the allocation hook so that
 * the fault walks reach its failures. */
#define STBIW_MALLOC(size) memory_malloc(size)
// stb_image_write takes its allocation macros all together or not at all, so this one, the malloc
// above and the free below stay a set. The sized form is used because hooked_realloc also wants
// the block's old size.
#define STBIW_REALLOC_SIZED(block, old_size, new_size) hooked_realloc(block, old_size, new_size)
// Plain free releases what memory_malloc and hooked_realloc hand out, as screenshot_png_write does
// with its own buffer, so blocks from the hook must stay fit for free.
#define STBIW_FREE(block) free(block)
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace {

/* Whether path (a real path) is root or lies below it. */
bool inside(const char* root, const char* path)
{
    // A matching prefix is not enough: with root "/games/a", the path "/games/ab" matches all 8
    // characters but goes on with 'b', so it is refused, while "/games/a/shots" goes on with '/'.
    // The last test is for a root that itself ends in a slash, "/", where the character after the
    // prefix already belongs to a name.
    const size_t length = strlen(root);
    if (strncmp(root, path, length) != 0) {
        return false;
    }
    return path[length] == '\0' || path[length] == '/' || (length > 0 && root[length - 1] == '/');
}

/* Makes dir/part a folder inside root unless it is one; its real path into
 * dir. Null, or why not. */
const char* step_into(const char* root, char* dir, const char* part, size_t part_length)
{
    // dir is already a real path inside root when this is called, so a folder made here lands
    // directly below a checked one. dir changes only on success, and the next part then builds on
    // the resolved path.
    char next[PATH_MAX];
    if (static_cast<size_t>(snprintf(next, sizeof next, "%s/%.*s", dir, static_cast<int>(part_length), part)) >=
        sizeof next) {
        return "the path is too long";
    }
    // Something already there under this name is no failure yet: it may be a folder, a link or a
    // file, and the checks below tell which.
    if (mkdir(next, 0755) != 0 && errno != EEXIST) {
        return strerror(errno);
    }
    // Links are resolved before the inside test, because a link's own name lies below root even
    // when its target does not. A link to nowhere fails in realpath and comes back as the errno
    // text.
    char real[PATH_MAX];
    struct stat info;
    if (realpath(next, real) == nullptr || stat(real, &info) != 0) {
        return strerror(errno);
    }
    if (!inside(root, real)) {
        return "it leads outside the game folder";
    }
    if (!S_ISDIR(info.st_mode)) {
        return "it is not a folder";
    }
    snprintf(dir, PATH_MAX, "%s", real);
    return nullptr;
}

// What write_out needs between calls. The descriptor is borrowed and not closed here; failed, once
// set, stays set and turns later calls into no-ops.
struct png_sink {
    int fd;
    bool failed;
};

// The callback stb_image_write hands its encoded bytes to. It returns nothing, so a failed write
// can only be reported through the sink, which screenshot_png_write reads afterwards.
void write_out(void* context, void* data, int size)
{
    png_sink* sink = static_cast<png_sink*>(context);
    const char* bytes = static_cast<const char*>(data);
    size_t left = size > 0 ? static_cast<size_t>(size) : 0;
    // One write may take only part of the bytes: of 100 with 60 taken, the loop goes round again
    // for the remaining 40. A call interrupted by a signal before writing is simply repeated.
    while (!sink->failed && left > 0) {
        const ssize_t written = write(sink->fd, bytes, left);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        // A write of 0 bytes counts as a failure too, otherwise the loop could spin without
        // getting further.
        sink->failed = written <= 0;
        bytes += written > 0 ? written : 0;
        left -= written > 0 ? static_cast<size_t>(written) : 0;
    }
}

}

const char* screenshot_folder_refusal(const char* folder)
{
    if (folder[0] == '\0') {
        return "is empty";
    }
    if (folder[0] == '/') {
        return "is an absolute path, not a folder inside the game folder";
    }
    // Goes from part to part: strchr finds the next slash and ++part steps past it. Only a part
    // that is exactly ".." is refused, so "a/../b" fails while "..a/b" passes. Reading part[2] is
    // in bounds because the two characters before it have just matched. Empty and "." parts pass
    // here and are skipped by screenshot_file_open.
    for (const char* part = folder;; ++part) {
        if (strncmp(part, "..", 2) == 0 && (part[2] == '/' || part[2] == '\0')) {
            return "has a \"..\" part, which could leave the game folder";
        }
        part = strchr(part, '/');
        if (part == nullptr) {
            return nullptr;
        }
    }
}

// Checks the text of the folder, resolves the game folder, walks down part by part with step_into,
// then tries names in turn. A returned reason may be strerror's own buffer, so it should be used
// or copied before another strerror call.
const char* screenshot_file_open(const char* game_folder, const char* folder, uint32_t first, screenshot_file* out)
{
    // Set before the first return, so that a caller finds fd -1 on whichever path fails.
    out->fd = -1;
    out->counter = 0;
    out->path[0] = '\0';
    const char* refusal = screenshot_folder_refusal(folder);
    if (refusal != nullptr) {
        return "the folder is refused";
    }
    // The game folder itself must exist, it is not made. Its real path is what step_into compares
    // with, since that resolves links on the other side as well.
    char root[PATH_MAX];
    if (realpath(game_folder, root) == nullptr) {
        return "the game folder cannot be found";
    }
    char dir[PATH_MAX];
    snprintf(dir, sizeof dir, "%s", root);
    for (const char* part = folder; *part != '\0';) {
        const char* end = strchr(part, '/');
        const size_t length = end != nullptr ? static_cast<size_t>(end - part) : strlen(part);
        // Empty parts and "." name the folder already reached, so "shots//./day/" makes just
        // "shots" and "day" below it.
        if (length > 0 && !(length == 1 && part[0] == '.')) {
            const char* why = step_into(root, dir, part, length);
            if (why != nullptr) {
                return why;
            }
        }
        part += length;
        // Steps over the slash only if there is one; at the end of the text part stays on the
        // terminator, which ends the loop.
        part += *part == '/' ? 1 : 0;
    }
    // The second condition stops at the end of the counter's range: from 4294967294 on, two names
    // are tried, then first + i wraps to 0 and the loop ends instead of starting over at low
    // numbers.
    for (uint32_t i = 0; i < k_screenshot_names_tried && first + i >= first; ++i) {
        const uint32_t counter = first + i;
        // The number is padded to at least four digits and not cut: 7 gives "screenshot-0007.png",
        // 12345 gives "screenshot-12345.png".
        if (static_cast<size_t>(snprintf(out->path, sizeof out->path, "%s/screenshot-%04u.png", dir, counter)) >=
            sizeof out->path) {
            return "the path is too long";
        }
        /* O_EXCL: a file (or a link) already there is never written over. */
        const int fd = open(out->path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0) {
            out->fd = fd;
            out->counter = counter;
            return nullptr;
        }
        // Only a taken name is worth another try. Other errors, such as a missing permission or a
        // full disk, would meet the next name as well.
        if (errno != EEXIST) {
            out->path[0] = '\0';
            return strerror(errno);
        }
    }
    out->path[0] = '\0';
    return "no free screenshot name is left in the folder";
}

bool screenshot_png_write(int fd, const uint8_t* pixels, uint32_t width, uint32_t height)
{
    // The PNG writer takes int sizes and an int row length. A width of at most INT32_MAX / 4 =
    // 536870911 keeps the row at 2147483644 bytes or less, so the casts below lose nothing.
    if (width == 0 || height == 0 || width > INT32_MAX / 4 || height > INT32_MAX) {
        return false;
    }
    const size_t row = static_cast<size_t>(width) * 4;
    // A copy, because the rows have to be turned over and the alpha changed while the caller's
    // pixels stay as they were.
    uint8_t* top_down = static_cast<uint8_t*>(memory_malloc(row * height));
    if (top_down == nullptr) {
        return false;
    }
    for (uint32_t y = 0; y < height; ++y) {
        uint8_t* to = top_down + row * y;
        // PNG stores the top row first and GL the bottom one: with height 3, output row 0 comes
        // from input row 2, and row 2 from row 0.
        memcpy(to, pixels + row * (height - 1 - y), row);
        // Alpha is the fourth byte of each pixel, so the walk touches bytes 3, 7, 11 and so on.
        for (size_t x = 3; x < row; x += 4) {
            to[x] = 255; /* the window shows no alpha */
        }
    }
    png_sink sink = {fd, false};
    const int made = stbi_write_png_to_func(write_out, &sink, static_cast<int>(width), static_cast<int>(height), 4,
                                            top_down, static_cast<int>(row));
    free(top_down);
    // Both results are needed: made is 0 when the encoder could not build the image, for example
    // without memory, but it knows nothing of a write that failed inside write_out.
    return made != 0 && !sink.failed;
}
