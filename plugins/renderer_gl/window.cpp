/* Opens and closes the plugin's window as the game's settings ask: by
 * default 800 by 600, titled "Tarrow", not resizable, an OpenGL 3.3 core,
 * forward-compatible context whose frames are drawn with 4 samples (the
 * setting "renderer.samples") into the frame target and resolved into the
 * window. Keeps the sizes, the view and the frame target up to date when
 * the window is resized, and answers the screenshot and fullscreen keys. */
#include "window.h"

#include <GL/glew.h> /* before GLFW, which would pull in gl.h */
#include <GLFW/glfw3.h>
#include <stdio.h> /* snprintf */
#include <stdlib.h>
#include <unistd.h> /* close, unlink */

#include "events.h"
#include "frame_change.h"
#include "frame_target.h"
#include "glob.h"
#include "input.h"
#include "screenshot_file.h"
#include "tarrow/memory.h"
#include "text_rescale.h"
#include "window_hints.h"

window_settings g_window_settings = {};

namespace {

frame_target g_frame_target{};
/* The game the open window logs for (its start's). */
game* g_window_game = nullptr;
/* The last frame presented: its size, 0 before the first. */
uint32_t g_presented_width = 0;
uint32_t g_presented_height = 0;
/* The frames drawn and presented since the window opened. */
uint32_t g_frames_drawn = 0;
/* The primary monitor's refreshes per second when the window opened (60
 * when it does not say, as Xvfb's), with a swap interval set: how long a
 * swap waits. */
int g_refresh_rate = 0;
/* The next screenshot's counter; names already taken are skipped. */
uint32_t g_screenshot_counter = 1;
/* The windowed place and size, kept while fullscreen. */
int g_windowed_x = 0, g_windowed_y = 0, g_windowed_width = 0, g_windowed_height = 0;

/* Whether this frame drew bars: drawing is confined to the view. */
bool g_bars_drawn = false;
/* What the frame being drawn draws on, and how many pixels were resolved. */
resolve_cells g_frame_cells;
uint32_t g_pixels_resolved = 0;
/* The viewport last set, so that a frame of the same size sets none. */
GLint g_viewport[4] = {-1, -1, -1, -1};

void set_viewport(int32_t x, int32_t y, uint32_t width, uint32_t height)
{
    const GLint wanted[4] = {x, y, static_cast<GLint>(width), static_cast<GLint>(height)};
    if (wanted[0] != g_viewport[0] || wanted[1] != g_viewport[1] || wanted[2] != g_viewport[2] ||
        wanted[3] != g_viewport[3]) {
        glViewport(wanted[0], wanted[1], wanted[2], wanted[3]);
        for (int i = 0; i < 4; ++i) {
            g_viewport[i] = wanted[i];
        }
    }
}

/* A sample count as text for messages ("4"). */
const char* samples_text(uint32_t samples)
{
    static char text[2][4];
    static int next = 0;
    next ^= 1;
    snprintf(text[next], sizeof text[next], "%u", samples % 100u);
    return text[next];
}

/* The window's own buffers are single-sampled; the samples live in the
 * frame target (see frame_target.h), with as many as the settings ask for
 * or, where the driver has fewer, as many as it has down to 2. With one
 * sample, or without a target, frames are drawn straight into the window. */
void make_frame_target(glob* record)
{
    const uint32_t wanted = g_window_settings.samples;
    uint32_t samples = wanted;
    while (samples > 1 && frame_target_create_sampled(&g_frame_target, static_cast<int32_t>(g_window.width),
                                                      static_cast<int32_t>(g_window.height),
                                                      static_cast<int32_t>(samples)) == 0) {
        samples /= 2;
    }
    if (wanted > 1 && samples <= 1) {
        LLOG(LLOG_WARNING, record->game, RENDERER_GL_NAME, "No ", samples_text(wanted),
             "-sample frame buffer: frames are drawn without multisampling");
    } else if (samples < wanted) {
        LLOG(LLOG_WARNING, record->game, RENDERER_GL_NAME, "No ", samples_text(wanted),
             "-sample frame buffer: frames are drawn with ", samples_text(samples), " samples");
    }
}

/* Reads the window's sizes and content scale into g_window. When the view
 * changes, text is scaled to keep its pixel size; when the framebuffer
 * does, "renderer_gl.window_resized" is fired. A minimised window (size 0)
 * changes nothing. */
void refresh_size(GLFWwindow* window, bool announce)
{
    int fb_width = 0, fb_height = 0, screen_width = 0, screen_height = 0;
    glfwGetFramebufferSize(window, &fb_width, &fb_height);
    glfwGetWindowSize(window, &screen_width, &screen_height);
    float scale_x = 1.0f, scale_y = 1.0f;
    glfwGetWindowContentScale(window, &scale_x, &scale_y);
    const window_state before = g_window;
    if (!window_state_resize(&g_window, static_cast<uint32_t>(fb_width > 0 ? fb_width : 0),
                             static_cast<uint32_t>(fb_height > 0 ? fb_height : 0),
                             static_cast<uint32_t>(screen_width > 0 ? screen_width : 0),
                             static_cast<uint32_t>(screen_height > 0 ? screen_height : 0))) {
        return;
    }
    g_window.content_scale = scale_y > scale_x ? scale_y : scale_x;
    frame_change_note_window();
    text_groups_rescale(before.view.width, before.view.height, g_window.view.width, g_window.view.height);
    if (announce && (before.width != g_window.width || before.height != g_window.height)) {
        uint32_t width = g_window.width;
        uint32_t height = g_window.height;
        void* argv[2] = {&width, &height};
        events_fire(evt_window_resized, argv);
    }
}

void framebuffer_size_callback(GLFWwindow* window, int width, int height)
{
    (void)width;
    (void)height;
    refresh_size(window, true);
}

void window_size_callback(GLFWwindow* window, int width, int height)
{
    (void)width;
    (void)height;
    refresh_size(window, true);
}

/* The window's contents were lost (uncovered without a compositor keeping
 * them, restored from an icon) or its scale changed: the next frame draws. */
void refresh_callback(GLFWwindow*) { frame_change_note_window(); }

void iconify_callback(GLFWwindow*, int) { frame_change_note_window(); }

void content_scale_callback(GLFWwindow* window, float, float) { refresh_size(window, true); }

/* The last presented frame, width x height RGBA rows bottom-up, in a block
 * the caller frees; null (logged) when it cannot be read. */
uint8_t* read_presented_frame()
{
    const size_t bytes = static_cast<size_t>(g_presented_width) * g_presented_height * 4;
    uint8_t* pixels = static_cast<uint8_t*>(memory_malloc(bytes));
    if (pixels == nullptr) {
        plugin_report_no_memory(RENDERER_GL_NAME, "window_screenshot");
        return nullptr;
    }
    if (g_frame_target.framebuffer != 0) {
        if (frame_target_read(&g_frame_target, pixels) == 0) {
            free(pixels);
            LLOG(LLOG_WARNING, g_window_game, RENDERER_GL_NAME, "No screenshot: the frame cannot be read back");
            return nullptr;
        }
        return pixels;
    }
    /* Drawn straight into the window: after the swap the presented frame
     * is the front buffer. */
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glReadBuffer(GL_FRONT);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, static_cast<GLsizei>(g_presented_width), static_cast<GLsizei>(g_presented_height), GL_RGBA,
                 GL_UNSIGNED_BYTE, pixels);
    glReadBuffer(GL_BACK);
    return pixels;
}

}

int window_init(glob* record)
{
    g_window = window_state{};
    g_window.content_scale = 1.0f;
    for (GLint& value : g_viewport) {
        value = -1; /* a new context has its own */
    }
    g_bars_drawn = false;
    g_window_game = record->game;
    g_presented_width = 0;
    g_presented_height = 0;
    g_frames_drawn = 0;
    g_pixels_resolved = 0;
    g_refresh_rate = 0;
    window_settings_read(&g_window_settings, record->game);
    const window_settings& settings = g_window_settings;
    frame_change_reset(&g_frame_change, settings.skip_unchanged);

    window_hints_set();
    glfwWindowHint(GLFW_RESIZABLE, settings.resizable ? GLFW_TRUE : GLFW_FALSE);
    /* The configured size is in screen units: a HiDPI screen gets a window
     * as large to the eye, with more pixels. */
    glfwWindowHint(GLFW_SCALE_TO_MONITOR, GLFW_TRUE);

    /* Stored before the window exists, so the size reads as configured
     * (800 by 600 by default) even when creation fails; deliberate. */
    g_window.aspect_width = settings.width;
    g_window.aspect_height = settings.height;
    g_window.scale = settings.scale;
    window_state_resize(&g_window, settings.width, settings.height, settings.width, settings.height);

    GLFWmonitor* monitor = settings.fullscreen ? glfwGetPrimaryMonitor() : nullptr;
    const GLFWvidmode* mode = monitor != nullptr ? glfwGetVideoMode(monitor) : nullptr;
    if (settings.fullscreen && mode == nullptr) {
        LLOG(LLOG_WARNING, record->game, RENDERER_GL_NAME, "No monitor for a fullscreen window: the game runs in a window");
        monitor = nullptr;
    }
    const int width = mode != nullptr ? mode->width : static_cast<int>(settings.width);
    const int height = mode != nullptr ? mode->height : static_cast<int>(settings.height);
    GLFWwindow* window = glfwCreateWindow(width, height, settings.title, monitor, nullptr);
    if (window == nullptr) {
        LLOG(LLOG_ERROR, record->game, RENDERER_GL_NAME,
             "Failed to open glfw window. If you have an Intel GPU, they are not 3.3 compatible.");
        return 0;
    }
    glfwMakeContextCurrent(window);

    glewExperimental = GL_TRUE;
    if (glewInit() != GLEW_OK) {
        /* The window stays open until glfwTerminate. The line break ending
         * the message is part of the message, not a slip. */
        LLOG(LLOG_ERROR, record->game, RENDERER_GL_NAME, "Failed to initialise GLEW\n");
        return 0;
    }
    if (settings.swap_interval != k_swap_interval_default) {
        glfwSwapInterval(settings.swap_interval);
        const GLFWvidmode* primary = glfwGetPrimaryMonitor() != nullptr ? glfwGetVideoMode(glfwGetPrimaryMonitor()) : nullptr;
        g_refresh_rate = primary != nullptr && primary->refreshRate > 0 ? primary->refreshRate : 60;
    }
    g_windowed_width = static_cast<int>(settings.width);
    g_windowed_height = static_cast<int>(settings.height);

    refresh_size(window, false);
    make_frame_target(record);
    glClearColor(0.0f, 0.0f, 0.4f, 0.0f);
    glfwSetInputMode(window, GLFW_STICKY_KEYS, GL_TRUE);

    glfwSetKeyCallback(window, key_callback);
    glfwSetCursorPosCallback(window, mouse_position_callback);
    glfwSetMouseButtonCallback(window, mouse_button_callback);
    glfwSetScrollCallback(window, scroll_callback);
    glfwSetFramebufferSizeCallback(window, framebuffer_size_callback);
    glfwSetWindowSizeCallback(window, window_size_callback);
    glfwSetWindowRefreshCallback(window, refresh_callback);
    glfwSetWindowIconifyCallback(window, iconify_callback);
    glfwSetWindowContentScaleCallback(window, content_scale_callback);

    g_window.window = window;
    return 1;
}

void window_deinit(void)
{
    if (g_window.window != nullptr) {
        frame_target_destroy(&g_frame_target);
        glfwDestroyWindow(g_window.window);
        /* A frame after the stop must not reach the closed window. */
        g_window.window = nullptr;
    }
}

void window_begin_frame(void)
{
    const int32_t width = static_cast<int32_t>(g_window.width);
    const int32_t height = static_cast<int32_t>(g_window.height);
    if (g_frame_target.framebuffer != 0 && (g_frame_target.width != width || g_frame_target.height != height)) {
        const uint32_t samples = static_cast<uint32_t>(g_frame_target.samples);
        if (frame_target_resize(&g_frame_target, width, height) == 0) {
            LLOG(LLOG_WARNING, g_window_game, RENDERER_GL_NAME, "No ", samples_text(samples),
                 "-sample frame buffer of this size: frames are drawn without multisampling");
        }
    }
    frame_target_begin(&g_frame_target);
    resolve_cells_begin(&g_frame_cells, static_cast<uint32_t>(g_frame_target.width),
                        static_cast<uint32_t>(g_frame_target.height));
    if (g_frame_target.framebuffer == 0 || !g_window_settings.resolve_drawn) {
        resolve_cells_mark_all(&g_frame_cells);
    }
    const window_view& view = g_window.view;
    if (window_view_covers(&g_window)) {
        set_viewport(0, 0, g_window.width, g_window.height);
        return;
    }
    resolve_cells_mark_all(&g_frame_cells); /* the cells are the window's, not the view's */
    /* Bars: black around the view, and nothing drawn reaches them. */
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(0.0f, 0.0f, 0.4f, 0.0f);
    /* A target drawn top row first is turned over by its resolve: the
     * view's rows are counted from its top there, or with bars of an odd
     * total height the picture would land a row off the view that the
     * cursor is mapped by. */
    const int32_t y = g_frame_target.framebuffer != 0 && g_frame_target.top_row_first
                          ? static_cast<int32_t>(g_window.height) - view.y - static_cast<int32_t>(view.height)
                          : view.y;
    set_viewport(view.x, y, view.width, view.height);
    glScissor(view.x, y, static_cast<GLsizei>(view.width), static_cast<GLsizei>(view.height));
    glEnable(GL_SCISSOR_TEST);
    g_bars_drawn = true;
}

void window_present(void)
{
    if (g_bars_drawn) {
        glDisable(GL_SCISSOR_TEST);
        set_viewport(0, 0, g_window.width, g_window.height);
        g_bars_drawn = false;
    }
    g_pixels_resolved = frame_target_resolve_cells(&g_frame_target, &g_frame_cells);
    glfwSwapBuffers(g_window.window);
    ++g_frames_drawn;
    g_presented_width = g_frame_target.framebuffer != 0 ? static_cast<uint32_t>(g_frame_target.width) : g_window.width;
    g_presented_height =
        g_frame_target.framebuffer != 0 ? static_cast<uint32_t>(g_frame_target.height) : g_window.height;
}

resolve_cells* window_frame_cells(void) { return &g_frame_cells; }

void window_toggle_fullscreen(void)
{
    GLFWwindow* window = g_window.window;
    if (window == nullptr) {
        return;
    }
    frame_change_note_window(); /* the same size in the other mode still needs frames */
    if (glfwGetWindowMonitor(window) != nullptr) {
        glfwSetWindowMonitor(window, nullptr, g_windowed_x, g_windowed_y, g_windowed_width, g_windowed_height, 0);
        return;
    }
    GLFWmonitor* monitor = glfwGetPrimaryMonitor();
    const GLFWvidmode* mode = monitor != nullptr ? glfwGetVideoMode(monitor) : nullptr;
    if (mode == nullptr) {
        LLOG(LLOG_WARNING, g_window_game, RENDERER_GL_NAME, "No monitor for a fullscreen window");
        return;
    }
    glfwGetWindowPos(window, &g_windowed_x, &g_windowed_y);
    glfwGetWindowSize(window, &g_windowed_width, &g_windowed_height);
    glfwSetWindowMonitor(window, monitor, 0, 0, mode->width, mode->height, mode->refreshRate);
}

bool window_frame_due(bool (*animated)(void))
{
    /* Looked at every frame while skipping, also one owed anyway: a frame
     * drawn unseen could otherwise be taken for the one seen last (a loop
     * of two frames back on the first). Without skipping, never. */
    const bool moved = g_frame_change.skip_unchanged && animated();
    if (frame_change_take(&g_frame_change, moved)) {
        return true;
    }
    /* A frame not drawn waits out the swap it skips, so that a loop paced
     * by the swap interval keeps its pace; events end the wait early. */
    if (g_window_settings.swap_interval > 0 && g_refresh_rate > 0) {
        glfwWaitEventsTimeout(static_cast<double>(g_window_settings.swap_interval) / g_refresh_rate);
    }
    return false;
}

uint32_t window_frames_drawn(void) { return g_frames_drawn; }

uint32_t window_pixels_resolved(void) { return g_pixels_resolved; }

void window_key_pressed(int32_t key)
{
    if (key == g_window_settings.screenshot_key) {
        window_screenshot();
    }
    if (key == g_window_settings.fullscreen_key) {
        window_toggle_fullscreen();
    }
}

uint32_t window_screenshot(void)
{
    if (g_window.window == nullptr || g_presented_width == 0 || g_presented_height == 0) {
        LLOG(LLOG_WARNING, g_window_game, RENDERER_GL_NAME, "No screenshot: no frame has been presented yet");
        return 0;
    }
    uint8_t* pixels = read_presented_frame();
    if (pixels == nullptr) {
        return 0;
    }
    const char* game_folder = game_get_setting(g_window_game, "game_folder");
    screenshot_file file;
    const char* why = screenshot_file_open(game_folder != nullptr ? game_folder : ".",
                                           g_window_settings.screenshot_folder, g_screenshot_counter, &file);
    if (why != nullptr) {
        free(pixels);
        LLOG(LLOG_WARNING, g_window_game, RENDERER_GL_NAME, "No screenshot in \"", g_window_settings.screenshot_folder,
             "\": ", why);
        return 0;
    }
    const bool written = screenshot_png_write(file.fd, pixels, g_presented_width, g_presented_height);
    free(pixels);
    const bool closed = close(file.fd) == 0;
    if (!written || !closed) {
        unlink(file.path);
        LLOG(LLOG_WARNING, g_window_game, RENDERER_GL_NAME, "No screenshot: \"", file.path, "\" could not be written");
        return 0;
    }
    g_screenshot_counter = file.counter + 1;
    LLOG(LLOG_PROGRESS, g_window_game, RENDERER_GL_NAME, "Saved screenshot \"", file.path, "\"");
    return file.counter;
}
