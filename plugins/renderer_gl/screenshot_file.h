/* Screenshot files without GL: the folder a game's settings name, checked
 * to stay inside the game folder, a new file in it named with a counter
 * ("screenshot-0001.png" ...) that never replaces one already there, and
 * the frame's pixels written into it as PNG. */
#ifndef RENDERER_GL_SCREENSHOT_FILE_H
#define RENDERER_GL_SCREENSHOT_FILE_H

#include <limits.h> /* PATH_MAX */
#include <stdint.h>

/* Names tried per screenshot before giving up on a folder full of them. */
inline constexpr uint32_t k_screenshot_names_tried = 10000;

struct screenshot_file {
    int fd;             /* open for writing, the caller closes it; -1 when none was made */
    uint32_t counter;   /* the number in its name */
    char path[PATH_MAX]; /* the file, with the game folder's real path */
};

/* Why folder, as a settings text, would not stay inside the game folder
 * (empty, absolute, or with a ".." part); null when it is fine. */
const char* screenshot_folder_refusal(const char* folder);
/* Makes folder (inside game_folder, missing parts made; each part must be
 * a folder that, links resolved, lies inside the game folder) and creates
 * the first free "screenshot-NNNN.png" in it from the counter first on.
 * Null with *out filled, or why not (out->fd -1, nothing created). */
const char* screenshot_file_open(const char* game_folder, const char* folder, uint32_t first, screenshot_file* out);
/* Writes width x height RGBA pixels, rows bottom-up as GL reads them, to fd
 * as an opaque PNG (alpha 255); false when memory or the write failed. The
 * pixels are left as they were; fd stays open. */
bool screenshot_png_write(int fd, const uint8_t* pixels, uint32_t width, uint32_t height);

#endif
