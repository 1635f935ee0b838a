// The GL tests' harness: working directory, framework and module set-up,
// service calls, frames and the event record.
#include "gl_harness.h"

#include <dlfcn.h>
#include <link.h> /* dl_iterate_phdr */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "tarrow/yaml.h"

#ifdef TARROW_SANITIZED
namespace {
/* In a sanitizer build the renderer's shutdown would unload Mesa's GLX
 * library and software driver before the leak check; LeakSanitizer's
 * tracer then meets their threads' stale dynamic TLS and faults at exit
 * (after the tests passed). Kept mapped for the whole process, as the
 * launched games keep them by preloading (tests/support/launched_game.h). */
const bool g_mesa_kept = [] {
    for (const char* library :
         {"/lib/x86_64-linux-gnu/libGLX_mesa.so.0", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"}) {
        // A path that is absent on this machine is passed over, so the list may name libraries
        // that are not installed.
        if (access(library, R_OK) == 0) {
            dlopen(library, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
        }
    }
    // The value only gives the constant something to hold; the loading happens while it is
    // initialised.
    return true;
}();
}
#endif

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb/stb_image_write.h> /* implemented in screenshot.cpp */
#pragma GCC diagnostic pop

namespace fs = std::filesystem;

namespace tarrow_test {

namespace {

// Global because the listener receives only the event and its arguments, not the session. Sessions
// clear it when they start and end, so two of them cannot be used side by side.
std::vector<recorded_event> g_events;

const char* const k_recorded[] = {
    "renderer_gl.close_window",       "renderer_gl.key_press",          "renderer_gl.key_release",
    "renderer_gl.mouse_move",         "renderer_gl.mouse_button_press", "renderer_gl.mouse_button_release",
    "renderer_gl.mouse_scroll",       "renderer_gl.window_resized",
};

// Copies the argument values out, as the entry outlives the firing. Anything that is not
// TYPE_DOUBLE is read as a uint32_t, so an event with a narrower or different argument type needs
// its own branch before it is added to k_recorded.
void record(event* evt, void** argv)
{
    recorded_event entry;
    entry.name = evt->name;
    const call_type_info* info = evt->type_info;
    // An event fired with null arguments is still recorded, with no values.
    for (uint32_t i = 0; argv != nullptr && i < info->argument_count; ++i) {
        if (info->argument_types[i] == TYPE_DOUBLE) {
            entry.values.push_back(*static_cast<const double*>(argv[i]));
        } else {
            entry.values.push_back(*static_cast<const uint32_t*>(argv[i]));
        }
    }
    g_events.push_back(entry);
}

/* Mesa unloads its DRI driver when GLFW closes its X display, and the
 * driver's own lasting allocations, reachable only from its globals, would
 * then show up as leaks (with stacks LeakSanitizer can no longer name). The
 * tests keep every loaded DRI driver mapped until the process ends. */
int pin_dri_driver(struct dl_phdr_info* info, size_t size, void* data)
{
    (void)size;
    (void)data;
    const char* name = info->dlpi_name;
    const size_t length = name != nullptr ? strlen(name) : 0;
    // The length test keeps the pointer inside the name: swrast_dri.so has 13 characters, so the
    // comparison starts at offset 6.
    if (length > 7 && strcmp(name + length - 7, "_dri.so") == 0) {
        // RTLD_NOLOAD loads nothing new; it finds the library already mapped and adds the flag
        // that keeps it so.
        dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    }
    // Zero lets dl_iterate_phdr go on to the next object; another value would end the walk.
    return 0;
}

}

// The row stride is w * 4 because a pixel is four bytes with no padding between rows. The pixels
// must number at least w * h.
bool write_png(const std::string& path, const std::vector<rgba>& pixels, uint32_t w, uint32_t h)
{
    return stbi_write_png(path.c_str(), static_cast<int>(w), static_cast<int>(h), 4, pixels.data(),
                          static_cast<int>(w * 4)) != 0;
}

// True only if the shell ran the command and it exited with 0. The text is parsed by the shell, so
// callers must quote paths that need it.
bool run(const std::string& command) { return system(command.c_str()) == 0; }

// Builds a temporary game folder, makes it the working directory and starts the framework with one
// game. Plugins are not loaded yet; load() does that, so a test can still act between the two. The
// working directory belongs to the whole process, which is another reason to keep one session at a
// time.
renderer_session::renderer_session(const session_options& options)
{
    previous_directory_ = fs::current_path().string();
    // mkdtemp writes the chosen name over the X characters, so this must be a writable array.
    char pattern[] = "/tmp/tarrow-gl-XXXXXX";
    directory_ = mkdtemp(pattern);
    fs::create_directories(directory_ + "/fx");
    for (const fs::directory_entry& entry : fs::directory_iterator(TARROW_GAME_DIR "/fx")) {
        const std::string name = entry.path().filename().string();
        bool omitted = false;
        for (const std::string& omit : options.omit_fx) {
            omitted = omitted || omit == name;
        }
        if (!omitted) {
            fs::copy_file(entry.path(), directory_ + "/fx/" + name);
        }
    }
    for (const std::string& name : options.empty_fx) {
        // Opening with trunc is enough to leave an empty file. It runs after the copying, so a
        // file copied from the game's folder is emptied too.
        std::ofstream(directory_ + "/fx/" + name, std::ios::trunc);
    }
    fs::create_directories(directory_ + "/ttf");
    fs::copy_file(TARROW_GAME_DIR "/ttf/DejaVuSans.ttf", directory_ + "/" + k_font_path);
    if (options.join_image) {
        fs::create_directories(directory_ + "/menu/join");
        // A small picture, transparent: the tests' scenes do not see it.
        write_png(directory_ + "/menu/join/join.png", std::vector<rgba>(8 * 4, rgba{255, 255, 0, 0}), 8, 4);
    }
    // A session with the plugin renderer_gl gets a plugins: line followed by an indented "-
    // renderer_gl", the list load() reads back.
    std::string plugins = "plugins:\n";
    for (const std::string& name : options.plugins) {
        plugins += "  - " + name + "\n";
    }
    // The temporary stream closes at the end of the statement, so the file is complete before
    // anything reads it.
    std::ofstream(directory_ + "/settings.yml") << plugins;
    fs::create_directories(directory_ + "/cfg");
    fs::copy_file(TARROW_GAME_DIR "/cfg/menu.yml", directory_ + "/cfg/menu.yml");
    // Done after the copying; from here on relative paths such as settings.yml are found in the
    // temporary folder.
    fs::current_path(directory_);
    // The game's folder, as the launcher's working directory would be.
    assets_clear_folders();
    assets_add_folder(directory_.c_str());

    g_events.clear();
    yaml_init();
    game_init();
    plugins_set_directory(TARROW_MODULE_DIR_PATH);
    game_ = game_create("localhost", 2);
    // Set before load(), so the plugins find the settings in place when they initialise.
    for (const auto& [key, value] : options.settings) {
        game_set_setting(game_, key.c_str(), value.c_str());
    }
}

// Undoes the constructor in reverse: the game and its plugins go first, then the settings tree,
// then the YAML library that made it. The old working directory is restored before the temporary
// one is removed.
renderer_session::~renderer_session()
{
    game_deinit();
    // Null when the test never called load().
    if (settings_ != nullptr) {
        yaml_destroy(static_cast<ptree*>(settings_));
    }
    yaml_deinit();
    fs::current_path(previous_directory_);
    fs::remove_all(directory_);
    g_events.clear();
}

bool renderer_session::load()
{
    // Parsed once and kept, so a repeated load() neither reads the file again nor loses the
    // earlier tree.
    if (settings_ == nullptr) {
        settings_ = yaml_load("settings.yml");
    }
    ptree* node = yaml_get_node(static_cast<ptree*>(settings_), "plugins");
    const bool loaded = game_ != nullptr && node != nullptr && load_plugins_from_yaml(game_, node);
    // Only libraries already mapped are visited, so this must follow the loading. It runs even
    // after a failed load, since a driver may have been mapped by then.
    dl_iterate_phdr(pin_dri_driver, nullptr);
    return loaded;
}

// Runs a service by name, with argv holding a pointer for each argument. The result stays 0 if the
// service is absent or writes nothing, so 0 alone does not tell these apart; has_service does. A
// result wider than uint32_t would not fit the space given.
uint32_t renderer_session::call(const char* name, std::vector<void*> argv)
{
    service* svc = service_get(game_, name);
    uint32_t result = 0;
    if (svc != nullptr) {
        svc->exec(svc, &result, argv.empty() ? nullptr : argv.data());
    }
    return result;
}

bool renderer_session::has_service(const char* name) const { return service_get(game_, name) != nullptr; }

// The arguments are passed as addresses of this function's own parameters, which live until the
// call returns. The answer is that of shapes_2d_end, which closes the shape.
uint32_t renderer_session::box(float x1, float y1, float x2, float y2, uint32_t colour)
{
    call("renderer_gl.shapes_2d_begin");
    call("renderer_gl.box_2d", {&x1, &y1, &x2, &y2, &colour});
    return call("renderer_gl.shapes_2d_end");
}

uint32_t renderer_session::line(float x1, float y1, float x2, float y2, uint32_t colour)
{
    call("renderer_gl.shapes_2d_begin");
    call("renderer_gl.line_2d", {&x1, &y1, &x2, &y2, &colour});
    return call("renderer_gl.shapes_2d_end");
}

uint32_t renderer_session::text_group(const char* font, uint32_t size)
{
    // Strings are passed as the pointer itself, numbers by their address; mixing the two up would
    // compile, because the list holds void pointers.
    return call("renderer_gl.text_group_create", {const_cast<char*>(font), &size});
}

void renderer_session::load_character_set(uint32_t group, const wchar_t* characters)
{
    call("renderer_gl.text_group_load_character_set", {&group, const_cast<wchar_t*>(characters)});
}

uint32_t renderer_session::text(uint32_t group, bool centred, float x, float y, const wchar_t* string)
{
    // The service gets the flag as a char, so the bool is converted rather than passed by its own
    // address.
    char flag = centred ? 1 : 0;
    return call("renderer_gl.text_create", {&group, &flag, &x, &y, const_cast<wchar_t*>(string)});
}

// The pixels must number at least w * h. The single value 1 serves all three frame arguments, so
// the picture is one frame.
uint32_t renderer_session::sprite_from_memory(const std::vector<rgba>& pixels, uint16_t w, uint16_t h)
{
    uint16_t frame = 1;
    return call("renderer_gl.sprite_create_from_memory",
                {const_cast<rgba*>(pixels.data()), &w, &h, &frame, &frame, &frame});
}

uint32_t renderer_session::sprite_from_file(const char* path)
{
    uint16_t frame = 1;
    return call("renderer_gl.sprite_create", {const_cast<char*>(path), &frame, &frame, &frame});
}

void renderer_session::render() { event_fire(event_get(game_, "render"), nullptr); }

std::vector<rgba> renderer_session::frame(int n)
{
    for (int i = 0; i < n; ++i) {
        render();
    }
    // Reads a fixed 800 by 600 area; a test that changes the window's size needs sized_frame
    // instead.
    return screenshot_read(800, 600);
}

std::vector<rgba> renderer_session::sized_frame(uint32_t* width, uint32_t* height, int n)
{
    for (int i = 0; i < n; ++i) {
        render();
    }
    *width = call("renderer_gl.window_width");
    *height = call("renderer_gl.window_height");
    // The size is asked for after the rendering, so a resize handled during those frames is
    // already counted.
    return screenshot_read(*width, *height);
}

// Renders until the condition holds, checking after each frame and then pausing 5 ms so that
// outside events can arrive. With 200 frames, failure takes at least a second.
bool renderer_session::frames_until(const std::function<bool()>& pred, int max_frames)
{
    for (int i = 0; i < max_frames; ++i) {
        render();
        if (pred()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // One last check, for a change that came during the final pause; with max_frames 0 it is the
    // only one.
    return pred();
}

// Events fired before this call are not recorded, so it belongs ahead of the action under test.
void renderer_session::record_events()
{
    for (const char* name : k_recorded) {
        event_register_listener(game_, name, record);
    }
}

// Returns copies in the order of firing, which stay valid after clear_events().
std::vector<recorded_event> renderer_session::events_named(const char* name) const
{
    std::vector<recorded_event> found;
    for (const recorded_event& e : g_events) {
        if (e.name == name) {
            found.push_back(e);
        }
    }
    return found;
}

// A reference to the live list: later events add to it and clear_events() empties it, so copy it
// to keep a state.
const std::vector<recorded_event>& renderer_session::all_events() const { return g_events; }

void renderer_session::clear_events() { g_events.clear(); }

} // namespace tarrow_test
