/* The window and screenshot settings of a game (the "window" and
 * "screenshot" keys of its settings file, which the launcher files as the
 * game settings "window.width" ... ), read with their defaults: the
 * 800 by 600 "Tarrow" window, not resizable, not fullscreen, the swap
 * interval left alone, window space stretched over a resized window, no
 * fullscreen key, F12 writing screenshots into "screenshots"; and the
 * renderer's own ("renderer" keys): frames drawn with 4 samples, frames
 * with nothing new left undrawn. */
#ifndef RENDERER_GL_WINDOW_SETTINGS_H
#define RENDERER_GL_WINDOW_SETTINGS_H

#include <stddef.h>
#include <stdint.h>

#include "window_size.h"

struct game;

inline constexpr uint32_t k_window_size_limit = 16384;     /* pixels, either way */
inline constexpr size_t k_window_title_limit = 256;        /* bytes of UTF-8 */
inline constexpr int32_t k_swap_interval_limit = 8;        /* frames */
inline constexpr size_t k_screenshot_folder_limit = 256;   /* bytes */
inline constexpr int32_t k_swap_interval_default = -1;     /* GLFW's default left alone */
inline constexpr uint32_t k_samples_default = 4;           /* per pixel of the frame target */

struct window_settings {
    uint32_t width;  /* "window.width", pixels (screen coordinates, scaled for HiDPI) */
    uint32_t height; /* "window.height" */
    char title[k_window_title_limit + 1]; /* "window.title", UTF-8 */
    int32_t swap_interval;  /* "window.vsync": 0 off, n every n-th refresh, or the default */
    bool resizable;         /* "window.resizable" */
    bool fullscreen;        /* "window.fullscreen": on the primary monitor at its current mode */
    int32_t fullscreen_key; /* "window.fullscreen_key": GLFW key code or k_key_none */
    window_scale_mode scale; /* "window.scale": stretch or aspect */
    int32_t screenshot_key;  /* "screenshot.key": GLFW key code or k_key_none */
    char screenshot_folder[k_screenshot_folder_limit + 1]; /* "screenshot.folder", inside the game folder */
    uint32_t samples;    /* "renderer.samples": 1 (no frame target), 2, 4 or 8 */
    bool skip_unchanged; /* "renderer.skip_unchanged": a frame with nothing new draws nothing */
    bool resolve_drawn;  /* "renderer.resolve_drawn": only the cells a frame draws on are resolved */
};

/* The defaults above. */
void window_settings_default(window_settings* out);
/* The defaults, overridden by every setting of g that is valid; each one
 * that is not is logged as a warning for g naming the key and the settings
 * file (the game setting "settings_file", when there is one) and keeps its
 * default. A null game gives the defaults. */
void window_settings_read(window_settings* out, const game* g);
/* Whether text is UTF-8 without overlong forms, surrogates, code points
 * past U+10FFFF or control characters. */
bool window_settings_text_ok(const char* text);

#endif
