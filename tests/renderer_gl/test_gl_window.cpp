// render_module's window as the game's settings make it: by default the
// 800 by 600 "Tarrow" window; a size, a UTF-8 title and resizing chosen;
// hostile values refused. A resized window keeps the demo menu's buttons
// under their window-space points (stretched, or with the aspect kept and
// bars beside), reports its new size and fires the resize event; text
// keeps its pixel size; a HiDPI screen gets a larger window with larger
// text; fullscreen by setting and by key. Screenshots by service and key
// match the frame read back and never replace a file. Set
// TARROW_GL_SCREENSHOTS to a folder to keep the resized demo menu's
// screenshots there (docs/window-aspect.png is one).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdlib.h> /* getenv */

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "capture_stderr.h"
#include "gl_harness.h"
#include <stb/stb_image.h> /* to read screenshots back; implemented with test_gl_frame.cpp */
#include "test_scene.h"
#include "x11_helper.h"

namespace {

namespace fs = std::filesystem;
using tarrow_test::build_test_scene;
using tarrow_test::capture_stderr;
using tarrow_test::recorded_event;
using tarrow_test::renderer_session;
using tarrow_test::rgba;
using tarrow_test::run;
using tarrow_test::session_options;
using tarrow_test::x11_facts;
using tarrow_test::x11_find_window;
using tarrow_test::x11_window;
using tarrow_test::x11_window_facts;
using testing::HasSubstr;

// A frame of any size read back, rows from the bottom.
struct picture {
    std::vector<rgba> pixels;
    uint32_t width = 0, height = 0;
    // Pixel (x, y) with y counted from the top, as the pointer is placed.
    rgba at(int x, int y) const { return pixels[static_cast<size_t>(height - 1 - y) * width + x]; }
};

picture read_frame(renderer_session& session, int frames = 2)
{
    picture p;
    p.pixels = session.sized_frame(&p.width, &p.height, frames);
    return p;
}

// A PNG file decoded, rows from the top.
struct png_file {
    std::vector<rgba> pixels;
    int width = 0, height = 0;
    explicit png_file(const std::string& path)
    {
        int channels = 0;
        stbi_uc* data = stbi_load(path.c_str(), &width, &height, &channels, 4);
        if (data != nullptr) {
            pixels.assign(reinterpret_cast<rgba*>(data), reinterpret_cast<rgba*>(data) + width * height);
            stbi_image_free(data);
        }
    }
};

// Pixels of the PNG that differ from the frame (alpha aside, which the file keeps opaque).
int differences(const png_file& png, const picture& frame)
{
    if (png.width != static_cast<int>(frame.width) || png.height != static_cast<int>(frame.height)) {
        return -1;
    }
    int different = 0;
    for (int y = 0; y < png.height; ++y) {
        for (int x = 0; x < png.width; ++x) {
            const rgba p = frame.at(x, y);
            const rgba q = png.pixels[static_cast<size_t>(y) * png.width + x];
            different += (p.r != q.r || p.g != q.g || p.b != q.b || q.a != 255) ? 1 : 0;
        }
    }
    return different;
}

bool is_clear(rgba p) { return p.r == 0 && p.g == 0 && p.b == 102; }
bool is_black(rgba p) { return p.r == 0 && p.g == 0 && p.b == 0; }
bool is_line(rgba p) { return p.r >= 100 && p.g >= 100 && p.b >= 150; }
bool is_ink(rgba p) { return p.r > 60; }

// The box of the ink pixels inside x0..x1 by y0..y1 (y from the top).
struct box {
    int x0 = 100000, y0 = 100000, x1 = -1, y1 = -1;
    int width() const { return x1 - x0 + 1; }
    int height() const { return y1 - y0 + 1; }
};
box ink_in(const picture& p, int x0, int y0, int x1, int y1)
{
    box b;
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            if (is_ink(p.at(x, y))) {
                b.x0 = std::min(b.x0, x);
                b.x1 = std::max(b.x1, x);
                b.y0 = std::min(b.y0, y);
                b.y1 = std::max(b.y1, y);
            }
        }
    }
    return b;
}

// Gives the window titled Tarrow width x height pixels and draws frames
// until the renderer has seen the new size (recording events from before
// the resize); false when the window or the resize is not found.
bool resize_window(renderer_session& session, int width, int height, x11_window* window)
{
    *window = x11_find_window("Tarrow");
    if (window->id == 0) {
        return false;
    }
    session.record_events();
    return run("xdotool windowsize " + std::to_string(window->id) + " " + std::to_string(width) + " " +
               std::to_string(height)) &&
           session.frames_until([&] { return !session.events_named("renderer_gl.window_resized").empty(); });
}

// Whether a box edge crosses row y somewhere in columns x-2..x+2.
bool edge_near(const picture& p, int x, int y)
{
    for (int dx = -2; dx <= 2; ++dx) {
        if (is_line(p.at(x + dx, y))) {
            return true;
        }
    }
    return false;
}

std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct window_case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> settings;
    uint32_t width, height;
    const char* title;
    bool fixed_size;
};

TEST(GlWindow, DefaultsGive800By600TarrowFixedAndSettingsChooseSizeTitleAndResizing)
{
    const window_case cases[] = {
        {"no settings: the specified window", {}, 800, 600, "Tarrow", true},
        {"size, UTF-8 title, resizable, vsync off",
         {{"window.width", "640"},
          {"window.height", "360"},
          {"window.title", "Größe – Настройки"},
          {"window.resizable", "yes"},
          {"window.vsync", "0"}},
         640,
         360,
         "Größe – Настройки",
         false},
    };
    for (const window_case& c : cases) {
        SCOPED_TRACE(c.what);
        session_options options;
        options.settings = c.settings;
        renderer_session session(options);
        ASSERT_TRUE(session.load());
        session.frame(2);
        EXPECT_EQ(session.call("renderer_gl.window_width"), c.width);
        EXPECT_EQ(session.call("renderer_gl.window_height"), c.height);
        const x11_window window = x11_find_window(c.title);
        ASSERT_NE(window.id, 0u);
        const x11_window_facts facts = x11_facts(window.id);
        EXPECT_EQ(facts.width, static_cast<int32_t>(c.width));
        EXPECT_EQ(facts.height, static_cast<int32_t>(c.height));
        EXPECT_EQ(facts.fixed_size, c.fixed_size);
        EXPECT_EQ(facts.title, c.title);
    }
}

TEST(GlWindow, HostileSettingsAreRefusedAndTheDefaultWindowOpens)
{
    session_options options;
    options.settings = {{"settings_file", "cfg/settings.yml"},
                        {"window.width", "-5"},
                        {"window.height", "1e9"},
                        {"window.title", std::string(300, 'T')},
                        {"screenshot.folder", "../../outside"}};
    renderer_session session(options);
    bool loaded = false;
    const std::string err = capture_stderr([&] { loaded = session.load(); });
    ASSERT_TRUE(loaded) << err;
    EXPECT_THAT(err, HasSubstr("Ignored setting \"window.width\" in \"cfg/settings.yml\": \"-5\" is not a whole "
                               "number of pixels from 1 to 16384"));
    EXPECT_THAT(err, HasSubstr("Ignored setting \"window.height\" in \"cfg/settings.yml\": \"1e9\""));
    EXPECT_THAT(err, HasSubstr("Ignored setting \"window.title\" in \"cfg/settings.yml\": the value is longer than "
                               "256 bytes"));
    EXPECT_THAT(err, HasSubstr("Ignored setting \"screenshot.folder\" in \"cfg/settings.yml\": \"../../outside\" has "
                               "a \"..\" part"));
    session.frame(2);
    EXPECT_EQ(session.call("renderer_gl.window_width"), 800u);
    EXPECT_EQ(session.call("renderer_gl.window_height"), 600u);
    EXPECT_NE(x11_find_window("Tarrow").id, 0u);
    // The refused folder left the default one in its place.
    EXPECT_EQ(session.call("renderer_gl.screenshot"), 1u);
    EXPECT_TRUE(fs::is_regular_file("screenshots/screenshot-0001.png"));
    EXPECT_FALSE(fs::exists("../../outside"));
}

// The demo menu in a window resized from 800 x 600 to 1000 x 500.
struct resize_case {
    const char* scale;
    int view_x, view_width; // the view in the resized window's pixels
};

class GlWindowResize : public testing::TestWithParam<resize_case> {};

std::vector<uint32_t> g_clicked;
void on_button_clicked(event*, void** argv) { g_clicked.push_back(*static_cast<const uint32_t*>(argv[0])); }

TEST_P(GlWindowResize, ButtonsStayUnderTheirWindowSpacePointsAndTextKeepsItsSize)
{
    const resize_case& c = GetParam();
    session_options options;
    options.plugins = {"render_module", "input_module", "menu_module"};
    options.settings = {{"window.resizable", "true"}, {"window.scale", c.scale}};
    renderer_session session(options);
    ASSERT_TRUE(run("xdotool mousemove 1010 760"));
    ASSERT_TRUE(session.load());
    char menu_file[] = "cfg/menu.yml";
    const std::string menu_log = capture_stderr([&] { session.call("menu.load", {menu_file}); });
    g_clicked.clear();
    event_register_listener(session.the_game(), "menu.button_clicked", on_button_clicked);
    const picture before = read_frame(session);
    // "Start": centred at (0, 0.2), 0.6 x 0.15 of window space.
    const box caption_before = ink_in(before, 285, 222, 515, 258);
    ASSERT_GT(caption_before.width(), 20) << menu_log;

    x11_window window;
    ASSERT_TRUE(resize_window(session, 1000, 500, &window));
    const std::vector<recorded_event> resized = session.events_named("renderer_gl.window_resized");
    ASSERT_EQ(resized.size(), 1u);
    EXPECT_EQ(resized[0].values, (std::vector<double>{1000, 500}));
    EXPECT_EQ(session.call("renderer_gl.window_width"), 1000u);
    EXPECT_EQ(session.call("renderer_gl.window_height"), 500u);

    const picture after = read_frame(session);
    ASSERT_EQ(after.width, 1000u);
    ASSERT_EQ(after.height, 500u);
    // Window-space x maps onto the view, y onto the whole height.
    auto px = [&](double x) { return c.view_x + static_cast<int>((x + 1.0) * 0.5 * c.view_width); };
    auto py = [&](double y) { return static_cast<int>((1.0 - y) * 0.5 * 500); };
    EXPECT_TRUE(edge_near(after, px(-0.3), py(0.2))) << "Start's left edge";
    EXPECT_TRUE(edge_near(after, px(0.3), py(0.2))) << "Start's right edge";
    EXPECT_TRUE(is_clear(after.at(px(0.0), py(0.6))));
    if (c.view_x > 0) {
        EXPECT_TRUE(is_black(after.at(20, 250))) << "the left bar";
        EXPECT_TRUE(is_black(after.at(990, 250))) << "the right bar";
        EXPECT_TRUE(is_clear(after.at(c.view_x + 5, 250)));
    } else {
        EXPECT_TRUE(is_clear(after.at(20, 250)));
    }
    // Text keeps its pixel size: the caption's ink box is the same size.
    const box caption_after = ink_in(after, px(-0.28), py(0.26), px(0.28), py(0.14));
    EXPECT_NEAR(caption_after.width(), caption_before.width(), 1);
    EXPECT_NEAR(caption_after.height(), caption_before.height(), 1);

    // A screenshot is the new size and the frame the window shows.
    const uint32_t shot = session.call("renderer_gl.screenshot");
    ASSERT_EQ(shot, 1u);
    EXPECT_EQ(differences(png_file("screenshots/screenshot-0001.png"), after), 0);
    // TARROW_GL_SCREENSHOTS names a folder to keep it in, as window-<scale>.png.
    if (const char* keep = getenv("TARROW_GL_SCREENSHOTS")) {
        fs::copy_file("screenshots/screenshot-0001.png", std::string(keep) + "/window-" + c.scale + ".png",
                      fs::copy_options::overwrite_existing);
    }

    // Where Start lay in the 800 x 600 window is beside it now: no click.
    auto click = [&](int x, int y) {
        session.clear_events();
        ASSERT_TRUE(run("xdotool mousemove " + std::to_string(window.root_x + x) + " " +
                        std::to_string(window.root_y + y) + " click 1"));
        ASSERT_TRUE(session.frames_until(
            [&] { return !session.events_named("renderer_gl.mouse_button_release").empty(); }));
        session.frame(2);
    };
    click(400, 240);
    EXPECT_TRUE(g_clicked.empty());
    // Start's window-space centre in the new window: the options screen.
    click(px(0.0), py(0.2));
    ASSERT_EQ(g_clicked.size(), 1u);
    const picture options_screen = read_frame(session);
    EXPECT_TRUE(edge_near(options_screen, px(-0.3), py(0.0))) << "Back's left edge";
    // Back at (0, 0) returns to the title screen.
    click(px(0.0), py(0.0));
    EXPECT_EQ(g_clicked.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Scales, GlWindowResize,
                         testing::Values(resize_case{"stretch", 0, 1000}, resize_case{"aspect", 166, 667}),
                         [](const testing::TestParamInfo<resize_case>& info) {
                             return std::string(info.param.scale);
                         });

// Bars of an odd total height: the view lies where the pointer is mapped
// by, the bottom bar a row lower than the top one (the frame target is
// drawn top row first and turned over by its resolve), and the pointer on
// the view's first row from the top is at the top of window space.
TEST(GlWindow, BarsOfAnOddTotalPutTheViewWhereThePointerIsMapped)
{
    session_options options;
    options.settings = {{"window.resizable", "true"}, {"window.scale", "aspect"}};
    renderer_session session(options);
    ASSERT_TRUE(run("xdotool mousemove 1010 760"));
    ASSERT_TRUE(session.load());
    x11_window window;
    ASSERT_TRUE(resize_window(session, 800, 701, &window));
    const picture frame = read_frame(session);
    ASSERT_EQ(frame.height, 701u);
    int top = 0;
    while (top < 701 && is_black(frame.at(400, top))) {
        ++top;
    }
    int bottom = 0;
    while (bottom < 701 && is_black(frame.at(400, 700 - bottom))) {
        ++bottom;
    }
    EXPECT_EQ(top, 51);
    EXPECT_EQ(bottom, 50);
    EXPECT_TRUE(is_clear(frame.at(400, top)));

    session.clear_events();
    ASSERT_TRUE(run("xdotool mousemove " + std::to_string(window.root_x + 400) + " " +
                    std::to_string(window.root_y + top)));
    ASSERT_TRUE(session.frames_until([&] { return !session.events_named("renderer_gl.mouse_move").empty(); }));
    const recorded_event moved = session.events_named("renderer_gl.mouse_move").back();
    ASSERT_EQ(moved.values.size(), 2u);
    EXPECT_DOUBLE_EQ(moved.values[1], 1.0); // the view's top edge
}

// Texts laid out after the window was resized (made, or given a new string)
// come out at the pixel size of those made before it, the character set's
// glyphs and a glyph rendered on first use (the ':') alike.
TEST(GlWindow, TextsLaidOutAfterAResizeKeepTheirPixelSize)
{
    session_options options;
    options.settings = {{"window.resizable", "true"}, {"window.scale", "stretch"}};
    renderer_session session(options);
    ASSERT_TRUE(session.load());
    uint32_t group = session.text_group(tarrow_test::k_font_path, 9);
    session.load_character_set(group, nullptr);
    uint32_t changed = session.text(group, false, -0.9f, 0.8f, L"Time 0:00");
    session.frame(2);
    const box before = ink_in(read_frame(session), 0, 0, 799, 299);
    ASSERT_GT(before.width(), 40);

    x11_window window;
    ASSERT_TRUE(resize_window(session, 1000, 500, &window));
    const box kept = ink_in(read_frame(session), 0, 0, 999, 249);
    char shorter[] = "Time";
    char again[] = "Time 0:00";
    session.call("renderer_gl.text_set_string_utf8", {&changed, shorter});
    session.frame();
    session.call("renderer_gl.text_set_string_utf8", {&changed, again});
    session.text(group, false, -0.9f, -0.2f, L"Time 0:00");
    session.frame(2);
    const picture after = read_frame(session);
    const struct {
        const char* what;
        box b;
    } boxes[] = {{"kept", kept}, {"given a new string", ink_in(after, 0, 0, 999, 249)},
                 {"made", ink_in(after, 0, 250, 999, 499)}};
    for (const auto& c : boxes) {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(c.b.width(), before.width(), 1);
        EXPECT_NEAR(c.b.height(), before.height(), 1);
    }
}

TEST(GlWindow, ScreenshotsMatchTheFrameCountUpAndNeverReplaceAFile)
{
    renderer_session session;
    ASSERT_TRUE(session.load());
    build_test_scene(session);
    std::string err = capture_stderr([&] { EXPECT_EQ(session.call("renderer_gl.screenshot"), 0u); });
    EXPECT_THAT(err, HasSubstr("No screenshot: no frame has been presented yet"));
    EXPECT_FALSE(fs::exists("screenshots"));

    const picture frame = read_frame(session);
    fs::create_directories("screenshots");
    std::ofstream("screenshots/screenshot-0002.png") << "keep";
    err = capture_stderr([&] { EXPECT_EQ(session.call("renderer_gl.screenshot"), 1u); });
    EXPECT_THAT(err, HasSubstr("Saved screenshot \"" + fs::canonical(".").string() +
                               "/screenshots/screenshot-0001.png\""));
    EXPECT_EQ(session.call("renderer_gl.screenshot"), 3u);
    EXPECT_EQ(differences(png_file("screenshots/screenshot-0001.png"), frame), 0);
    EXPECT_EQ(differences(png_file("screenshots/screenshot-0003.png"), frame), 0);
    EXPECT_EQ(slurp("screenshots/screenshot-0002.png"), "keep");
    // The frame read back is untouched by the screenshots taken of it.
    EXPECT_EQ(read_frame(session, 0).pixels, frame.pixels);
}

TEST(GlWindow, TheScreenshotFolderStaysInsideTheGameFolder)
{
    session_options options;
    options.settings = {{"screenshot.folder", "shots/today"}};
    renderer_session session(options);
    ASSERT_TRUE(session.load());
    session.frame(2);
    EXPECT_EQ(session.call("renderer_gl.screenshot"), 1u);
    EXPECT_TRUE(fs::is_regular_file("shots/today/screenshot-0001.png"));
    // A link that leads out of the game folder is refused when it is used.
    fs::remove_all("shots");
    char pattern[] = "/tmp/tarrow-outside-XXXXXX";
    const std::string outside = mkdtemp(pattern);
    fs::create_directory_symlink(outside, "shots");
    const std::string err = capture_stderr([&] { EXPECT_EQ(session.call("renderer_gl.screenshot"), 0u); });
    EXPECT_THAT(err, HasSubstr("No screenshot in \"shots/today\": it leads outside the game folder"));
    EXPECT_TRUE(fs::is_empty(outside));
    fs::remove_all(outside);
}

// After two frames, puts the pointer into the middle of the window, where
// it takes the key focus (there is no window manager), and records the
// renderer's events from then on; false when the window is not there.
bool point_into_window(renderer_session& session)
{
    session.frame(2);
    const x11_window window = x11_find_window("Tarrow");
    if (window.id == 0 ||
        !run("xdotool mousemove " + std::to_string(window.root_x + 400) + " " + std::to_string(window.root_y + 300))) {
        return false;
    }
    session.record_events();
    return true;
}

struct key_case {
    const char* setting; // null: the default
    const char* pressed;
    bool writes;
};

TEST(GlWindow, TheScreenshotKeyIsF12UnlessTheSettingsChooseAnotherOrNone)
{
    const key_case cases[] = {
        {nullptr, "F12", true}, {"none", "F12", false}, {"P", "F12", false}, {"P", "p", true},
    };
    for (const key_case& c : cases) {
        SCOPED_TRACE(std::string(c.setting != nullptr ? c.setting : "default") + ", " + c.pressed);
        session_options options;
        if (c.setting != nullptr) {
            options.settings = {{"screenshot.key", c.setting}};
        }
        renderer_session session(options);
        ASSERT_TRUE(session.load());
        ASSERT_TRUE(point_into_window(session));
        ASSERT_TRUE(run(std::string("xdotool key ") + c.pressed));
        ASSERT_TRUE(session.frames_until([&] { return !session.events_named("renderer_gl.key_release").empty(); }));
        EXPECT_EQ(fs::is_regular_file("screenshots/screenshot-0001.png"), c.writes);
        // The key's own events arrive as always.
        EXPECT_EQ(session.events_named("renderer_gl.key_press").size(), 1u);
    }
}

TEST(GlWindow, FullscreenBySettingAndByItsKey)
{
    {
        session_options options;
        options.settings = {{"window.fullscreen", "yes"}};
        renderer_session session(options);
        ASSERT_TRUE(session.load());
        session.frame(2);
        EXPECT_EQ(session.call("renderer_gl.window_width"), 1024u); // the screen of scripts/with-xvfb
        EXPECT_EQ(session.call("renderer_gl.window_height"), 768u);
    }
    session_options options;
    options.settings = {{"window.fullscreen_key", "F11"}};
    renderer_session session(options);
    ASSERT_TRUE(session.load());
    ASSERT_TRUE(point_into_window(session));
    ASSERT_TRUE(run("xdotool key F11"));
    ASSERT_TRUE(session.frames_until([&] { return !session.events_named("renderer_gl.window_resized").empty(); }));
    EXPECT_EQ(session.events_named("renderer_gl.window_resized").back().values, (std::vector<double>{1024, 768}));
    EXPECT_EQ(session.call("renderer_gl.window_width"), 1024u);
    session.clear_events();
    ASSERT_TRUE(run("xdotool mousemove 500 400 key F11"));
    ASSERT_TRUE(session.frames_until([&] { return !session.events_named("renderer_gl.window_resized").empty(); }));
    EXPECT_EQ(session.events_named("renderer_gl.window_resized").back().values, (std::vector<double>{800, 600}));
    EXPECT_EQ(session.call("renderer_gl.window_width"), 800u);
    // The service does what the key does.
    session.clear_events();
    session.call("renderer_gl.window_toggle_fullscreen");
    ASSERT_TRUE(session.frames_until([&] { return !session.events_named("renderer_gl.window_resized").empty(); }));
    EXPECT_EQ(session.call("renderer_gl.window_width"), 1024u);
    EXPECT_EQ(session.call("renderer_gl.window_height"), 768u);
}

// With Xft.dpi at 192 the content scale is 2: the 400 x 300 of the settings
// become 800 x 600 pixels, text is rendered twice as large, and the cursor
// maps by the pixels.
TEST(GlWindow, AHiDpiScreenGetsAsLargeAWindowWithSharperText)
{
    auto caption_height = [](const char* dpi_resources, uint32_t* width, double* cursor_x, double* cursor_y) {
        EXPECT_TRUE(tarrow_test::x11_set_resources(dpi_resources));
        session_options options;
        if (dpi_resources[0] != '\0') {
            options.settings = {{"window.width", "400"}, {"window.height", "300"}};
        }
        renderer_session session(options);
        EXPECT_TRUE(session.load());
        const uint32_t group = session.text_group(tarrow_test::k_font_path, 9);
        session.load_character_set(group, nullptr);
        session.text(group, true, 0.0f, 0.5f, L"Hello");
        const picture p = read_frame(session);
        *width = p.width;
        // The pointer at pixel (200, 450) of the window.
        const x11_window window = x11_find_window("Tarrow");
        session.record_events();
        EXPECT_TRUE(run("xdotool mousemove " + std::to_string(window.root_x + 200) + " " +
                        std::to_string(window.root_y + 450)));
        EXPECT_TRUE(session.frames_until([&] { return !session.events_named("renderer_gl.mouse_move").empty(); }));
        const std::vector<recorded_event> moves = session.events_named("renderer_gl.mouse_move");
        *cursor_x = moves.empty() ? 99 : moves.back().values[0];
        *cursor_y = moves.empty() ? 99 : moves.back().values[1];
        return ink_in(p, 0, 0, static_cast<int>(p.width) - 1, static_cast<int>(p.height) / 2).height();
    };
    uint32_t plain_width = 0;
    uint32_t scaled_width = 0;
    double x = 0, y = 0;
    ASSERT_TRUE(run("xdotool mousemove 1010 760"));
    const int plain = caption_height("", &plain_width, &x, &y);
    EXPECT_DOUBLE_EQ(x, -0.5);
    EXPECT_DOUBLE_EQ(y, -0.5);
    ASSERT_TRUE(run("xdotool mousemove 1010 760"));
    const int scaled = caption_height("Xft.dpi: 192\n", &scaled_width, &x, &y);
    tarrow_test::x11_set_resources("");
    EXPECT_EQ(plain_width, 800u);
    EXPECT_EQ(scaled_width, 800u);
    // The window's pixels, not the 400 x 300 of the settings, map the cursor.
    EXPECT_DOUBLE_EQ(x, -0.5);
    EXPECT_DOUBLE_EQ(y, -0.5);
    ASSERT_GT(plain, 10);
    EXPECT_NEAR(scaled, plain * 2, 2);
}

}
