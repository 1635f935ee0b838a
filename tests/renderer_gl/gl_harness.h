// The GL tests' harness: a scratch working directory, the game's only asset
// folder, with the shaders, the font and generated assets, the framework with render_module loaded into one game,
// typed calls of the renderer's services, frames, and a record of the
// renderer's events.
#ifndef TESTS_RENDERER_GL_GL_HARNESS_H
#define TESTS_RENDERER_GL_GL_HARNESS_H

#include <stdint.h>

#include <functional>
#include <string>
#include <vector>

#include "quenby/quenby.h"
#include "screenshot.h"

namespace tarrow_test {

// The font every session's game folder holds.
inline constexpr const char* k_font_path = "ttf/DejaVuSans.ttf";
// The 86 characters of the renderer's default character set.
inline constexpr const wchar_t* k_default_set =
    L"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890 +-*/!?'^\"$%&()[]{}#@~,.";

// Window space coordinate of the centre of pixel column x / row y (rows
// counted from the bottom, as GL reads them), and of the left or lower edge.
inline float pixel_x(int x) { return (static_cast<float>(x) + 0.5f) / 400.0f - 1.0f; }
inline float pixel_y(int y) { return (static_cast<float>(y) + 0.5f) / 300.0f - 1.0f; }
inline float edge_x(int x) { return static_cast<float>(x) / 400.0f - 1.0f; }
inline float edge_y(int y) { return static_cast<float>(y) / 300.0f - 1.0f; }

// Writes a w x h RGBA image (rows from the top) as PNG; false on failure.
bool write_png(const std::string& path, const std::vector<rgba>& pixels, uint32_t w, uint32_t h);

struct recorded_event {
    std::string name;
    std::vector<double> values; // the arguments, doubles as they are, uint32_t widened
};

struct session_options {
    std::vector<std::string> omit_fx;  // shader files left out of fx/, e.g. "sprite.fsh"
    std::vector<std::string> empty_fx; // shader files written empty
    bool join_image = true;           // write menu/join/join.png
    // Game settings filed before the load, as the launcher files them
    // ("window.width" ...).
    std::vector<std::pair<std::string, std::string>> settings;
    // The modules loaded, in order; the menu's need the demo's menu file,
    // which is copied to cfg/menu.yml.
    std::vector<std::string> plugins = {"render_module"};
};

class renderer_session {
public:
    explicit renderer_session(const session_options& options = {});
    ~renderer_session();
    renderer_session(const renderer_session&) = delete;
    renderer_session& operator=(const renderer_session&) = delete;

    // Loads render_module into the game through the framework's plugin list.
    bool load();
    game* the_game() const { return game_; }
    const std::string& directory() const { return directory_; }

    // Calls a service with a hand-made argument vector; its uint32_t result
    // (0 for void services or when the service is missing).
    uint32_t call(const char* name, std::vector<void*> argv = {});
    bool has_service(const char* name) const;

    // A shape collection of one box or one line; its id.
    uint32_t box(float x1, float y1, float x2, float y2, uint32_t colour = 0xFFFFFFFFu);
    uint32_t line(float x1, float y1, float x2, float y2, uint32_t colour = 0xFFFFFFFFu);
    uint32_t text_group(const char* font, uint32_t size);
    void load_character_set(uint32_t group, const wchar_t* characters);
    uint32_t text(uint32_t group, bool centred, float x, float y, const wchar_t* string);
    uint32_t sprite_from_memory(const std::vector<rgba>& pixels, uint16_t w, uint16_t h);
    uint32_t sprite_from_file(const char* path);
    void by_id(const char* name, uint32_t id) { call(name, {&id}); }

    // Fires the framework's "render" event once.
    void render();
    // Fires "render" n times; returns the front buffer of the last frame.
    std::vector<rgba> frame(int n = 1);
    // The same for a window of any size: the size the renderer reports.
    std::vector<rgba> sized_frame(uint32_t* width, uint32_t* height, int n = 1);
    // Renders frames until pred is true, at most max_frames; pred's last value.
    bool frames_until(const std::function<bool()>& pred, int max_frames = 400);

    // Records every renderer_gl input and close event from now on.
    void record_events();
    std::vector<recorded_event> events_named(const char* name) const;
    const std::vector<recorded_event>& all_events() const;
    void clear_events();

private:

    std::string previous_directory_;
    std::string directory_;
    game* game_ = nullptr;
    void* settings_ = nullptr;
};

// Runs a shell command (xdotool ...) and reports whether it succeeded.
bool run(const std::string& command);
// Pixel (x, y) of a front-buffer read, y from the bottom.
inline rgba pixel_at(const std::vector<rgba>& frame, int x, int y) { return frame[static_cast<size_t>(y) * 800 + x]; }

} // namespace tarrow_test

#endif
