/* The demo game end to end: the real launcher started in a copy of game/,
 * its window read back through X and clicked with xdotool. The title screen
 * shows Start and Quit, Start switches to the options screen, Back returns,
 * a click beside the buttons changes nothing, and both Quit and the
 * window's close request end the launcher cleanly with the plugins stopped,
 * and every edge of the title screen's outlines is one full-white pixel wide;
 * an edit of the menu file while the game runs is shown, a broken edit
 * keeps the screen and logs where the file is wrong, and a storm of writes
 * ends on the last one, on the screen that was shown. The pointer over a
 * button draws its hover look, a press on Start released on Quit clicks
 * nothing, and keys (through the key_actions test module) show the focus,
 * press the focused button and go back.
 * Set TARROW_E2E_SCREENSHOTS to a directory to keep screen-title.png,
 * screen-options.png, screen-hover.png and screen-focus.png there. */
#include <fcntl.h>
#include <gmock/gmock.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm> /* std::min, std::max */
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "launched_game.h"
#include "screenshot.h"
#include "x11_helper.h"

/* Last: Xlib's macros (None, Bool, Status) would break the headers above. */
#include <X11/Xlib.h>

namespace fs = std::filesystem;
using tarrow_test::monotonic_seconds;
using tarrow_test::read_file;
using tarrow_test::rgba;
using tarrow_test::screenshot_write_png;
using tarrow_test::sleep_ms;
using tarrow_test::x11_request_close;
using tarrow_test::x11_window_pixels;
using testing::HasSubstr;
using testing::Not;

namespace {

/* How long a launcher that was told to end may take to exit (a sanitized
 * build checks for leaks on the way out). */
const double k_exit_seconds = 60.0;

const int k_width = 800;
const int k_height = 600;

/* A frame read back from the window (rows from the bottom up, as
 * x11_window_pixels gives them); at() counts rows from the top and answers
 * 0xRRGGBB. */
struct frame {
    std::vector<rgba> pixels;
    uint32_t at(int x, int y) const
    {
        const rgba p = pixels[static_cast<size_t>(k_height - 1 - y) * k_width + x];
        return uint32_t{p.r} << 16 | uint32_t{p.g} << 8 | p.b;
    }
};

int red(uint32_t p) { return static_cast<int>((p >> 16) & 0xff); }
int green(uint32_t p) { return static_cast<int>((p >> 8) & 0xff); }
int blue(uint32_t p) { return static_cast<int>(p & 0xff); }
/* A white line pixel, or one at least half white: these checks find the
 * outlines wherever they fall; TitleScreenOutlinesAreOnePixelWide checks
 * that they are crisp. */
bool is_line(uint32_t p) { return red(p) >= 100 && green(p) >= 100 && blue(p) >= 150; }
bool is_bright(uint32_t p) { return red(p) + green(p) + blue(p) >= 450; }
/* The clear colour (0, 0, 0.4): dark blue. */
bool is_background(uint32_t p) { return red(p) < 24 && green(p) < 24 && blue(p) >= 90 && blue(p) <= 115; }

/* Window space to pixels: x -1..1 left to right, y -1..1 bottom to top. */
int pixel_x(double x) { return static_cast<int>((x + 1.0) * 0.5 * k_width); }
int pixel_y(double y) { return static_cast<int>((1.0 - y) * 0.5 * k_height); }

/* A button of the demo menu, as cfg/menu.yml places it. */
struct button_place {
    const char* caption;
    double x, y, width, height;
    int left() const { return pixel_x(x - width / 2); }
    int right() const { return pixel_x(x + width / 2); }
    int top() const { return pixel_y(y + height / 2); }
    int bottom() const { return pixel_y(y - height / 2); }
    int centre_x() const { return pixel_x(x); }
    int centre_y() const { return pixel_y(y); }
};

const button_place k_start = {"Start", 0.0, 0.2, 0.6, 0.15};
const button_place k_quit = {"Quit", 0.0, -0.2, 0.6, 0.15};
const button_place k_back = {"Back", 0.0, 0.0, 0.6, 0.15};

bool line_near(const frame& f, int x, int y, int dx, int dy)
{
    for (int d = -2; d <= 2; ++d) {
        const int px = x + d * dx;
        const int py = y + d * dy;
        if (px >= 0 && px < k_width && py >= 0 && py < k_height && is_line(f.at(px, py))) {
            return true;
        }
    }
    return false;
}

/* Samples along the four edges: how many find a line pixel. */
int outline_hits(const frame& f, const button_place& b, int* samples)
{
    int hits = 0;
    *samples = 0;
    for (int i = 1; i <= 7; ++i) {
        const int x = b.left() + (b.right() - b.left()) * i / 8;
        const int y = b.top() + (b.bottom() - b.top()) * i / 8;
        hits += line_near(f, x, b.top(), 0, 1) + line_near(f, x, b.bottom(), 0, 1);
        hits += line_near(f, b.left(), y, 1, 0) + line_near(f, b.right(), y, 1, 0);
        *samples += 4;
    }
    return hits;
}

bool outline_drawn(const frame& f, const button_place& b)
{
    int samples = 0;
    return outline_hits(f, b, &samples) == samples;
}

bool outline_absent(const frame& f, const button_place& b)
{
    int samples = 0;
    return outline_hits(f, b, &samples) == 0;
}

/* Bright pixels of the caption area: the box's inside, 4 pixels in. */
int caption_pixels(const frame& f, const button_place& b)
{
    int bright = 0;
    for (int y = b.top() + 4; y <= b.bottom() - 4; ++y) {
        for (int x = b.left() + 4; x <= b.right() - 4; ++x) {
            bright += is_bright(f.at(x, y)) ? 1 : 0;
        }
    }
    return bright;
}

/* Inside the outline, left and right of the caption: the clear colour. */
bool inside_is_clear(const frame& f, const button_place& b)
{
    for (int y = b.top() + 5; y <= b.bottom() - 5; y += 5) {
        for (int x : {b.left() + 6, b.left() + 30, b.right() - 30, b.right() - 6}) {
            if (!is_background(f.at(x, y))) {
                return false;
            }
        }
    }
    return true;
}

bool button_shown(const frame& f, const button_place& b)
{
    return outline_drawn(f, b) && caption_pixels(f, b) >= 40 && inside_is_clear(f, b);
}

bool button_gone(const frame& f, const button_place& b) { return outline_absent(f, b) && caption_pixels(f, b) == 0; }

/* Beside every button and the picture behind them: the clear colour. */
bool margins_clear(const frame& f)
{
    for (auto [x, y] : {std::pair{40, 40}, std::pair{760, 40}, std::pair{40, 560}, std::pair{760, 560},
                        std::pair{400, 60}, std::pair{400, 540}}) {
        if (!is_background(f.at(x, y))) {
            return false;
        }
    }
    return true;
}

bool title_screen(const frame& f)
{
    return button_shown(f, k_start) && button_shown(f, k_quit) && outline_absent(f, k_back) && margins_clear(f);
}

bool options_screen(const frame& f)
{
    return button_shown(f, k_back) && button_gone(f, k_start) && button_gone(f, k_quit) && margins_clear(f);
}

std::string describe(const frame& f)
{
    std::ostringstream out;
    for (const button_place* b : {&k_start, &k_quit, &k_back}) {
        int samples = 0;
        const int hits = outline_hits(f, *b, &samples);
        out << b->caption << ": outline " << hits << "/" << samples << ", caption pixels " << caption_pixels(f, *b)
            << ", inside clear " << inside_is_clear(f, *b) << "; ";
    }
    out << "margins clear " << margins_clear(f);
    return out.str();
}

/* Crossing one edge of an outline at (x, y), 4 pixels either way along
 * (dx, dy): how many pixels are not the background, and whether each of
 * them is the outline's full white. */
struct edge_cross {
    int lit = 0;
    bool all_white = true;
};

edge_cross cross_edge(const frame& f, int x, int y, int dx, int dy)
{
    edge_cross c;
    for (int d = -4; d <= 4; ++d) {
        const uint32_t p = f.at(x + d * dx, y + d * dy);
        if (!is_background(p)) {
            ++c.lit;
            c.all_white = c.all_white && p == 0xFFFFFFu;
        }
    }
    return c;
}

/* Where some crossing of the button's four edges is not exactly one white
 * pixel, the first such place; empty when every edge is crisp. */
std::string blurred_edge(const frame& f, const button_place& b)
{
    std::ostringstream out;
    for (int i = 1; i <= 7; ++i) {
        const int x = b.left() + (b.right() - b.left()) * i / 8;
        const int y = b.top() + (b.bottom() - b.top()) * i / 8;
        const struct {
            const char* edge;
            int x, y, dx, dy;
        } crossings[] = {{"left", b.left(), y, 1, 0},
                         {"right", b.right(), y, 1, 0},
                         {"top", x, b.top(), 0, 1},
                         {"bottom", x, b.bottom(), 0, 1}};
        for (const auto& c : crossings) {
            const edge_cross found = cross_edge(f, c.x, c.y, c.dx, c.dy);
            if (found.lit != 1 || !found.all_white) {
                out << b.caption << " " << c.edge << " edge at (" << c.x << ", " << c.y << "): " << found.lit
                    << " pixels lit, " << (found.all_white ? "all" : "not all") << " full white; ";
            }
        }
    }
    return out.str();
}

int x_error(Display*, XErrorEvent*) { return 0; } /* e.g. reading a window not mapped yet */

class DemoGame : public testing::Test {
protected:
    void SetUp() override
    {
        XSetErrorHandler(x_error);
        Display* display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr) << "no X display: run under scripts/with-xvfb";
        XCloseDisplay(display);
        dir = tarrow_test::copy_game(TARROW_GAME_DIR);
        ASSERT_FALSE(dir.empty());
        ASSERT_TRUE(fs::exists(dir / "ttf" / "DejaVuSans.ttf")) << "build the demo_assets target";
    }

    void TearDown() override { tarrow_test::end_launched_game(&pid, dir); }

    /* Starts the launcher in the copy, its output going to launcher.log,
     * and waits for its window. */
    void launch()
    {
        /* The pointer out of the way: a button under it is drawn hovered. */
        ASSERT_EQ(system("xdotool mousemove 0 0"), 0);
        pid = tarrow_test::start_launcher(TARROW_LAUNCHER, dir, tarrow_test::keep_mesa_loaded);
        ASSERT_GE(pid, 0);
        window = tarrow_test::find_tarrow_window();
        ASSERT_NE(window, 0u) << "no Tarrow window; launcher log:\n" << log();
    }

    /* The window's current content; empty when it cannot be read yet. */
    frame grab() { return frame{x11_window_pixels(window, k_width, k_height)}; }

    /* Reads frames until one satisfies the check or the time runs out. */
    bool wait_for(const std::function<bool(const frame&)>& check, double seconds, frame* last)
    {
        const double deadline = monotonic_seconds() + seconds;
        do {
            *last = grab();
            if (!last->pixels.empty() && check(*last)) {
                return true;
            }
            sleep_ms(20);
        } while (monotonic_seconds() < deadline);
        return false;
    }

    void click(int x, int y)
    {
        const std::string command = "xdotool mousemove --window " + std::to_string(window) + " " + std::to_string(x) +
                                    " " + std::to_string(y) + " click 1";
        ASSERT_EQ(system(command.c_str()), 0) << command;
    }

    /* Runs xdotool with the arguments, the window's id put for %w. */
    void xdotool(const std::string& arguments)
    {
        std::string line = arguments;
        for (size_t at = line.find("%w"); at != std::string::npos; at = line.find("%w")) {
            line.replace(at, 2, std::to_string(window));
        }
        const std::string command = "xdotool " + line;
        ASSERT_EQ(system(command.c_str()), 0) << command;
    }

    /* Sends the window manager's close request, as a window's close button does. */
    void request_close() { ASSERT_TRUE(x11_request_close(window)); }

    /* The exit status once the launcher has ended within the time, else -1. */
    int wait_exit(double seconds) { return tarrow_test::child_exit_status(&pid, seconds); }

    bool alive() { return pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0; }

    std::string log() { return tarrow_test::read_file(dir / "launcher.log"); }

    void save(const frame& f, const char* name)
    {
        const char* target = getenv("TARROW_E2E_SCREENSHOTS");
        if (target == nullptr || f.pixels.empty()) {
            return;
        }
        const std::string path = std::string(target) + "/" + name;
        EXPECT_TRUE(screenshot_write_png(path.c_str(), f.pixels, k_width, k_height)) << path;
    }

    /* The end of a clean run: the menu was loaded, the plugins were
     * stopped in reverse start order, and the sanitizers found nothing. */
    void expect_clean_end()
    {
        const std::string text = log();
        EXPECT_THAT(text, HasSubstr("[progress] localhost/menu: Loading menu from file \"cfg/menu.yml\""));
        EXPECT_THAT(text, Not(HasSubstr("[error]")));
        EXPECT_THAT(text, Not(HasSubstr("[fatal]")));
        EXPECT_THAT(text, Not(HasSubstr("Sanitizer")));
        EXPECT_THAT(text, Not(HasSubstr("runtime error")));
        const size_t menu_stopped = text.find("[progress] localhost/quenby: Stopped plugin \"menu_module\"\n");
        const size_t input_stopped = text.find("[progress] localhost/quenby: Stopped plugin \"input_module\"\n");
        const size_t renderer_stopped = text.find("[progress] localhost/quenby: Stopped plugin \"render_module\"\n");
        EXPECT_NE(menu_stopped, std::string::npos) << text;
        EXPECT_NE(input_stopped, std::string::npos) << text;
        EXPECT_NE(renderer_stopped, std::string::npos) << text;
        EXPECT_LT(menu_stopped, input_stopped) << "the menu stops before the input plugin it listens to";
        EXPECT_LT(input_stopped, renderer_stopped) << "the renderer, started first, stops last";
    }

    unsigned long window = 0;
    pid_t pid = -1;
    fs::path dir;
};

TEST_F(DemoGame, ClickThroughTheMenuThenQuit)
{
    launch();
    frame f;
    ASSERT_TRUE(wait_for(title_screen, 30.0, &f)) << describe(f) << "\nlog:\n" << log();
    save(f, "screen-title.png");

    click(k_start.centre_x(), k_start.centre_y());
    ASSERT_TRUE(wait_for(options_screen, 10.0, &f)) << describe(f);
    save(f, "screen-options.png");

    click(k_back.centre_x(), k_back.centre_y());
    ASSERT_TRUE(wait_for(title_screen, 10.0, &f)) << describe(f);

    /* Beside every button: nothing may change over the next frames. */
    const frame before = f;
    click(60, 540);
    sleep_ms(300);
    f = grab();
    EXPECT_TRUE(title_screen(f)) << describe(f);
    EXPECT_EQ(f.pixels, before.pixels);
    EXPECT_TRUE(alive());

    click(k_quit.centre_x(), k_quit.centre_y());
    EXPECT_EQ(wait_exit(k_exit_seconds), 0) << log();
    expect_clean_end();
}

/* Pixels of the title label's colour (#FFD966, blended at its edges) in the
 * band above the start image where cfg/menu.yml puts the title (y 0.72). */
int title_pixels(const frame& f)
{
    int count = 0;
    for (int y = pixel_y(0.92); y <= pixel_y(0.56); ++y) {
        for (int x = pixel_x(-0.5); x <= pixel_x(0.5); ++x) {
            const uint32_t p = f.at(x, y);
            count += red(p) >= 200 && green(p) >= 160 && blue(p) <= 150 ? 1 : 0;
        }
    }
    return count;
}

/* The title label of cfg/menu.yml: drawn in its colour and size on the title
 * screen, gone with it on the options screen, back on the title screen. */
TEST_F(DemoGame, TitleLabelIsDrawnWithItsScreen)
{
    launch();
    frame f;
    ASSERT_TRUE(wait_for([](const frame& g) { return title_screen(g) && title_pixels(g) >= 150; }, 30.0, &f))
        << describe(f) << "title pixels " << title_pixels(f) << "\nlog:\n" << log();
    save(f, "screen-title-label.png");
    /* 24 points, not the captions' 9: a wide band of glyphs. */
    int first = k_width;
    int last = 0;
    for (int y = pixel_y(0.92); y <= pixel_y(0.56); ++y) {
        for (int x = 0; x < k_width; ++x) {
            const uint32_t p = f.at(x, y);
            if (red(p) >= 200 && green(p) >= 160 && blue(p) <= 150) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
        }
    }
    EXPECT_GE(last - first, 80) << "the title is drawn at its size";
    EXPECT_LE(std::abs((first + last) / 2 - k_width / 2), 6) << "the title is centred on x 0";

    click(k_start.centre_x(), k_start.centre_y());
    ASSERT_TRUE(wait_for([](const frame& g) { return options_screen(g) && title_pixels(g) == 0; }, 10.0, &f))
        << describe(f) << "title pixels " << title_pixels(f);
    click(k_back.centre_x(), k_back.centre_y());
    ASSERT_TRUE(wait_for([](const frame& g) { return title_screen(g) && title_pixels(g) >= 150; }, 10.0, &f))
        << describe(f) << "title pixels " << title_pixels(f);
    request_close();
    EXPECT_EQ(wait_exit(k_exit_seconds), 0) << log();
    expect_clean_end();
}

/* Pixels of pure red (the test's image) within the rectangle of pixels. */
int red_pixels(const frame& f, int left, int top, int right, int bottom)
{
    int count = 0;
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            const uint32_t p = f.at(x, y);
            count += red(p) >= 240 && green(p) <= 16 && blue(p) <= 16 ? 1 : 0;
        }
    }
    return count;
}

/* An image of the menu file: a red picture the test writes, placed on the
 * title screen where nothing else is (centre -0.7, -0.7, 0.2 by 0.2: pixels
 * 80 to 160 across, 480 to 540 down), drawn there with its screen only. */
TEST_F(DemoGame, MenuImageIsDrawnAtItsPlaceWithItsScreen)
{
    const std::vector<rgba> red_image(16 * 16, rgba{255, 0, 0, 255});
    ASSERT_TRUE(screenshot_write_png((dir / "menu" / "red.png").c_str(), red_image, 16, 16));
    const fs::path menu_file = dir / "cfg" / "menu.yml";
    std::string text = read_file(menu_file);
    const std::string title = "  - name: title\n";
    ASSERT_NE(text.find(title), std::string::npos);
    text.insert(text.find(title) + title.size(),
                "    images:\n      - {file: menu/red.png, position: {x: -0.7, y: -0.7}, size: {x: 0.2, y: 0.2}}\n");
    std::ofstream(menu_file, std::ios::binary | std::ios::trunc) << text;
    launch();
    frame f;
    const int inside = 76 * 56; /* the rectangle 2 pixels in from each edge */
    const auto image_shown = [inside](const frame& g) {
        return title_screen(g) && red_pixels(g, 82, 482, 157, 537) == inside;
    };
    ASSERT_TRUE(wait_for(image_shown, 30.0, &f))
        << describe(f) << "red inside " << red_pixels(f, 82, 482, 157, 537) << "\nlog:\n" << log();
    save(f, "screen-title-image.png");
    /* Nothing red beyond its edges (2 pixels out). */
    EXPECT_EQ(red_pixels(f, 0, 0, k_width - 1, 477), 0);
    EXPECT_EQ(red_pixels(f, 0, 543, k_width - 1, k_height - 1), 0);
    EXPECT_EQ(red_pixels(f, 0, 478, 77, 542), 0);
    EXPECT_EQ(red_pixels(f, 163, 478, k_width - 1, 542), 0);

    click(k_start.centre_x(), k_start.centre_y());
    ASSERT_TRUE(wait_for([](const frame& g) { return options_screen(g) && red_pixels(g, 0, 0, k_width - 1, k_height - 1) == 0; },
                         10.0, &f))
        << describe(f);
    request_close();
    EXPECT_EQ(wait_exit(k_exit_seconds), 0) << log();
    expect_clean_end();
}

/* A 1-pixel outline at a pixel-aligned place covers one pixel row or
 * column at full intensity: the buttons' left and right edges fall on
 * borders between pixel columns, the top and bottom ones on pixel centres. */
TEST_F(DemoGame, TitleScreenOutlinesAreOnePixelWide)
{
    launch();
    frame f;
    ASSERT_TRUE(wait_for(title_screen, 30.0, &f)) << describe(f) << "\nlog:\n" << log();
    EXPECT_EQ(blurred_edge(f, k_start), "");
    EXPECT_EQ(blurred_edge(f, k_quit), "");
    request_close();
    EXPECT_EQ(wait_exit(k_exit_seconds), 0) << log();
}

/* The caption area of a button: its pixels, row by row. */
std::vector<uint32_t> caption_area(const frame& f, const button_place& b)
{
    std::vector<uint32_t> area;
    for (int y = b.top() + 4; y <= b.bottom() - 4; ++y) {
        for (int x = b.left() + 4; x <= b.right() - 4; ++x) {
            area.push_back(f.at(x, y));
        }
    }
    return area;
}

/* No timed assertion: every wait polls with a generous limit, and what is
 * checked is what the window and the log show, not how fast. */
TEST_F(DemoGame, AnEditOfTheMenuFileShowsAndABrokenOneIsRefused)
{
    launch();
    frame f;
    ASSERT_TRUE(wait_for(title_screen, 30.0, &f)) << describe(f) << "\nlog:\n" << log();
    const std::vector<uint32_t> start_caption = caption_area(f, k_start);

    /* Saved as editors do: a new file renamed over the old one. */
    const fs::path menu_file = dir / "cfg" / "menu.yml";
    std::string text = read_file(menu_file);
    const size_t at = text.find("text: Start");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 11, "text: Begin the game");
    std::ofstream(dir / "cfg" / ".menu.yml.new", std::ios::binary) << text;
    fs::rename(dir / "cfg" / ".menu.yml.new", menu_file);
    const auto new_caption = [&](const frame& g) {
        return title_screen(g) && caption_area(g, k_start) != start_caption;
    };
    ASSERT_TRUE(wait_for(new_caption, 20.0, &f)) << describe(f) << "\nlog:\n" << log();
    EXPECT_THAT(log(), HasSubstr("[progress] localhost/menu: Reloaded menu \"main\" from \"cfg/menu.yml\""));
    save(f, "screen-reloaded.png");
    const frame edited = f;

    /* Broken, written in place: the line is logged and the screen stays. */
    std::ofstream(menu_file, std::ios::binary | std::ios::trunc) << "name: main\nscreens:\n  - name: [title\n";
    const std::string refused = "[error] localhost/menu: Reload of \"cfg/menu.yml\" refused, the menu stays as it "
                                "was: line 4, column 1: ";
    const double deadline = monotonic_seconds() + 20.0;
    while (log().find(refused) == std::string::npos && monotonic_seconds() < deadline) {
        sleep_ms(20);
    }
    ASSERT_THAT(log(), HasSubstr(refused));
    EXPECT_THAT(log(), Not(HasSubstr("Syntax error"))) << "the reload's one line says it all";
    f = grab();
    EXPECT_TRUE(title_screen(f)) << describe(f);
    EXPECT_EQ(caption_area(f, k_start), caption_area(edited, k_start)) << "the edited menu is still shown";
    EXPECT_TRUE(alive());

    /* The old menu still works: its Start goes to options. */
    click(k_start.centre_x(), k_start.centre_y());
    ASSERT_TRUE(wait_for(options_screen, 10.0, &f)) << describe(f);

    /* A storm: 100 writes over about a second, the last moving Back up
     * (clear of the start image). The options screen stays shown through
     * every reload, by name; a write the game reads while the next one has
     * truncated the file is refused with its line, and the last is taken. */
    const std::string demo = read_file(fs::path(TARROW_GAME_DIR) / "cfg" / "menu.yml");
    for (int i = 0; i < 100; ++i) {
        std::string storm = demo;
        storm.replace(storm.find("text: Back"), 10, "text: Back " + std::to_string(i));
        std::ofstream(menu_file, std::ios::binary | std::ios::trunc) << storm;
        sleep_ms(10);
    }
    std::string moved = demo;
    const std::string back_at = "position: {x: 0.0, y: 0.0}";
    ASSERT_NE(moved.find(back_at), std::string::npos);
    moved.replace(moved.find(back_at), back_at.size(), "position: {x: 0.0, y: 0.75}");
    std::ofstream(menu_file, std::ios::binary | std::ios::trunc) << moved;
    const button_place moved_back = {"Back", 0.0, 0.75, 0.6, 0.15};
    const auto back_moved = [&](const frame& g) {
        return button_shown(g, moved_back) && outline_absent(g, k_back) && button_gone(g, k_start);
    };
    ASSERT_TRUE(wait_for(back_moved, 20.0, &f)) << describe(f) << "\nlog:\n" << log();
    save(f, "screen-storm.png");
    EXPECT_TRUE(alive());
    request_close();
    EXPECT_EQ(wait_exit(k_exit_seconds), 0) << log();
    const std::string end = log();
    EXPECT_THAT(end, Not(HasSubstr("Sanitizer")));
    EXPECT_THAT(end, Not(HasSubstr("runtime error")));
    EXPECT_THAT(end, HasSubstr("[progress] localhost/quenby: Stopped plugin \"menu_module\"\n"));
}

/* The hover look over the clear colour: the default white wash (alpha
 * 0x30) over dark blue, inside the box beside the caption. */
bool hovered(const frame& f, const button_place& b)
{
    for (int x : {b.left() + 8, b.right() - 8}) {
        const uint32_t p = f.at(x, b.centre_y());
        if (red(p) < 30 || red(p) > 70 || green(p) < 30 || green(p) > 70 || blue(p) < 115 || blue(p) > 150) {
            return false;
        }
    }
    return true;
}

TEST_F(DemoGame, HoverIsDrawnWhereThePointerIs)
{
    launch();
    frame f;
    ASSERT_TRUE(wait_for(title_screen, 30.0, &f)) << describe(f) << "\nlog:\n" << log();
    xdotool("mousemove --window %w " + std::to_string(k_quit.centre_x()) + " " + std::to_string(k_quit.centre_y()));
    ASSERT_TRUE(wait_for([](const frame& g) { return hovered(g, k_quit) && inside_is_clear(g, k_start); }, 10.0, &f))
        << describe(f);
    save(f, "screen-hover.png");
    xdotool("mousemove --window %w " + std::to_string(k_start.centre_x()) + " " +
            std::to_string(k_start.centre_y()));
    ASSERT_TRUE(wait_for([](const frame& g) { return hovered(g, k_start) && inside_is_clear(g, k_quit); }, 10.0, &f))
        << describe(f);
    xdotool("mousemove --window %w 60 540");
    ASSERT_TRUE(wait_for(title_screen, 10.0, &f)) << describe(f);
    request_close();
    EXPECT_EQ(wait_exit(k_exit_seconds), 0) << log();
}

/* Pressed on Start and released on Quit: neither is clicked, so the
 * title screen stays and the game does not quit; a click on Start then
 * still works. */
TEST_F(DemoGame, APressOnStartReleasedOnQuitClicksNothing)
{
    launch();
    frame f;
    ASSERT_TRUE(wait_for(title_screen, 30.0, &f)) << describe(f) << "\nlog:\n" << log();
    xdotool("mousemove --window %w " + std::to_string(k_start.centre_x()) + " " +
            std::to_string(k_start.centre_y()) + " mousedown 1");
    xdotool("mousemove --window %w " + std::to_string(k_quit.centre_x()) + " " + std::to_string(k_quit.centre_y()) +
            " mouseup 1");
    xdotool("mousemove --window %w 60 540");
    sleep_ms(500);
    ASSERT_TRUE(alive()) << "Quit was clicked; log:\n" << log();
    ASSERT_TRUE(wait_for(title_screen, 10.0, &f)) << describe(f);
    click(k_start.centre_x(), k_start.centre_y());
    ASSERT_TRUE(wait_for(options_screen, 10.0, &f)) << describe(f);
    request_close();
    EXPECT_EQ(wait_exit(k_exit_seconds), 0) << log();
    expect_clean_end();
}

bool focused_look(const frame& f, const button_place& b)
{
    /* The default focus wash: amber (0xFFD040, alpha 0x38) over dark blue. */
    const uint32_t p = f.at(b.left() + 8, b.centre_y());
    return red(p) >= 40 && red(p) <= 75 && green(p) >= 35 && green(p) <= 65 && blue(p) >= 85 && blue(p) <= 110;
}

/* The same run with the test module key_actions standing in for the input
 * plugin's actions (F5 down, F6 action, F7 cancel), ending with Quit. */
TEST_F(DemoGame, KeyboardOnlyRunWithStandInActions)
{
    std::ofstream(dir / "cfg" / "settings.yml") << "plugin_directory: " << TARROW_E2E_MODULES << "\n"
                                                << "plugins: [render_module, input_module, menu_module, key_actions]\n";
    launch();
    frame f;
    ASSERT_TRUE(wait_for(title_screen, 30.0, &f)) << describe(f) << "\nlog:\n" << log();
    EXPECT_FALSE(focused_look(f, k_start)) << "nothing is focused before a key";
    xdotool("key --window %w F5");
    ASSERT_TRUE(wait_for([](const frame& g) { return focused_look(g, k_start) && !focused_look(g, k_quit); }, 10.0,
                         &f))
        << describe(f);
    save(f, "screen-focus.png");
    xdotool("key --window %w F6");
    ASSERT_TRUE(wait_for([](const frame& g) { return focused_look(g, k_back) && button_gone(g, k_start); }, 10.0,
                         &f))
        << describe(f);
    xdotool("key --window %w F7");
    ASSERT_TRUE(wait_for([](const frame& g) { return focused_look(g, k_start) && outline_absent(g, k_back); }, 10.0,
                         &f))
        << describe(f);
    xdotool("key --window %w F5");
    ASSERT_TRUE(wait_for([](const frame& g) { return focused_look(g, k_quit) && !focused_look(g, k_start); }, 10.0,
                         &f))
        << describe(f);
    xdotool("key --window %w F6");
    EXPECT_EQ(wait_exit(k_exit_seconds), 0) << log();
    expect_clean_end();
}

/* Keyboard only, through the input plugin's actions: Down shows the focus on
 * Start, Enter opens the options, Escape returns to the title. */
TEST_F(DemoGame, KeyboardOnlyRunThroughTheMenu)
{
    launch();
    frame f;
    ASSERT_TRUE(wait_for(title_screen, 30.0, &f)) << describe(f) << "\nlog:\n" << log();
    xdotool("key --window %w Down");
    ASSERT_TRUE(wait_for([](const frame& g) { return focused_look(g, k_start); }, 10.0, &f)) << describe(f);
    save(f, "screen-focus.png");
    xdotool("key --window %w Return");
    ASSERT_TRUE(wait_for([](const frame& g) { return focused_look(g, k_back); }, 10.0, &f)) << describe(f);
    xdotool("key --window %w Escape");
    ASSERT_TRUE(wait_for([](const frame& g) { return focused_look(g, k_start) && outline_absent(g, k_back); }, 10.0,
                         &f))
        << describe(f);
    request_close();
    EXPECT_EQ(wait_exit(k_exit_seconds), 0) << log();
}

TEST_F(DemoGame, CloseRequestEndsTheLauncher)
{
    launch();
    frame f;
    ASSERT_TRUE(wait_for(title_screen, 30.0, &f)) << describe(f) << "\nlog:\n" << log();
    request_close();
    EXPECT_EQ(wait_exit(k_exit_seconds), 0) << log();
    expect_clean_end();
}

}
