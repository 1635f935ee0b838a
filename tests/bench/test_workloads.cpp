/* The menu workloads of the benchmark draw the same pictures in every
 * program: Tarrow's launcher and each peer reading the same menu file (a
 * screen of two held still, a thousand buttons, the demo's menu with the
 * renderer's start image), read back from their windows and compared pixel
 * by pixel and caption by caption; and the two screens of the switching
 * workload are told apart. */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench_window.h"     /* running the programs, measuring captions */
#include "frame_difference.h" /* comparing frames */
#include "scratch_dir.h"

namespace fs = std::filesystem;

namespace {

using tarrow_test::rgba;

/* Frames a held screen stays: longer than any test runs. */
const char* const k_hold = "1000000";

/* One picture of a workload: the menu file the programs read (the grid's
 * buttons on screens screens, or the demo's menu when buttons is 0) and
 * the screen they show. */
struct workload_case {
    const char* name;
    uint32_t buttons;
    uint32_t screens;
    uint32_t shown;
};

const workload_case k_cases[] = {
    {"the first of two screens of 10 buttons", 10, 2, 0},
    {"the second of two screens of 10 buttons", 10, 2, 1},
    {"a menu file of 1000 buttons", 1000, 1, 0},
    {"the demo's menu", 0, 0, 0},
};

/* A peer and how far its pictures may lie from Tarrow's, as mean
 * differences of a colour channel (0-255), from measurement on llvmpipe
 * with some room: over a button (its caption; measured up to 2.1 for SFML,
 * 0.3 for SDL), the demo's title label (3.9 and 0.6), the whole window
 * (0.9 and 0.1) and the whole window of a thousand buttons, whose captions
 * run into each other (26 and 3.3). SFML renders its glyphs itself,
 * autohinted, at a whole-pixel size, and kerns by the font's kerning
 * table; SDL_ttf renders FreeType's bitmaps as Tarrow does. For scale: a
 * caption drawn a pixel out of place differs from Tarrow's by 28-45 over
 * its box, about a tenth of that over a button of ten. */
struct peer_bounds {
    const char* executable;
    const char* title;
    double button;
    double label;
    double window;
    double crowded;
};

const peer_bounds k_peers[] = {
    {BENCH_PEER_SFML, "Tarrow bench: SFML", 3.0, 6.0, 1.5, 35.0},
    {BENCH_PEER_SDL, "Tarrow bench: SDL", 1.0, 1.5, 0.5, 5.0},
};

/* Whether a frame read back shows a menu: a window not yet drawn reads back
 * black, without the clear colour. */
bool shows_a_menu(const std::vector<rgba>& pixels)
{
    size_t clear = 0;
    size_t white = 0;
    for (const rgba& p : pixels) {
        clear += p.r == 0 && p.g == 0 && p.b == bench::k_clear_blue ? 1 : 0;
        white += p.r > 200 && p.g > 200 && p.b > 200 ? 1 : 0;
    }
    return clear > pixels.size() / 10 && white > 100;
}

/* Inside a button's outline, clear of it. */
bench_test::window_rect inside(const bench::box& b)
{
    return {static_cast<int>(bench::scene_pixel_x(b.x - b.width * 0.5f)) + 4,
            static_cast<int>(bench::scene_pixel_x(b.x + b.width * 0.5f)) - 4,
            static_cast<int>(bench::scene_pixel_y(b.y + b.height * 0.5f)) + 4,
            static_cast<int>(bench::scene_pixel_y(b.y - b.height * 0.5f)) - 4};
}

bench_test::difference compare_in(const std::vector<rgba>& a, const std::vector<rgba>& b,
                                  const bench_test::window_rect& r)
{
    return bench_test::compare(a, b, static_cast<int>(bench::k_window_width), r.left, r.right, r.top, r.bottom);
}

class MenuWorkloads : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bench_test::copy_game_assets(m_dir.path())) << "build the demo_assets target";
    }

    /* Writes the case's menu file (and the demo's start image) and the
     * launcher's settings: the bench plugin holds the shown screen of two. */
    void prepare(const workload_case& c)
    {
        if (c.buttons == 0) {
            fs::copy(fs::path(TARROW_GAME_DIR) / "cfg" / "menu.yml", m_dir.path("cfg/menu.yml"),
                     fs::copy_options::overwrite_existing);
            fs::copy(fs::path(TARROW_GAME_DIR) / "menu", m_dir.path("menu"),
                     fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        } else {
            fs::create_directories(m_dir.path("cfg"));
            ASSERT_TRUE(bench::scene_write_menu(m_dir.path("cfg/menu.yml").c_str(), c.buttons, c.screens));
        }
        std::string plugins = "plugins:\n  - render_module\n  - input_module\n  - menu_module\n";
        if (c.screens == 2) {
            plugins += "  - bench_scene_module\n";
            m_dir.write("cfg/bench_scene.yml", std::string("buttons: 0\nwarmup: 1\nframes: ") + k_hold +
                                                   "\nscreen_hold: " + k_hold +
                                                   "\nfirst_screen: " + std::to_string(c.shown) + "\n");
        }
        m_dir.write("cfg/settings.yml", plugins);
    }

    std::vector<rgba> tarrow() { return picture({TARROW_LAUNCHER}, "Tarrow"); }

    /* A peer's picture of the case. */
    std::vector<rgba> peer(const peer_bounds& p, const workload_case& c)
    {
        std::vector<std::string> argv = {p.executable, "--menu=cfg/menu.yml", std::string("--frames=") + k_hold};
        if (c.screens == 2) {
            argv.insert(argv.end(), {std::string("--screen-hold=") + k_hold,
                                     "--first-screen=" + std::to_string(c.shown)});
        }
        if (c.buttons == 0) {
            argv.insert(argv.end(), {"--sprites=1", "--image=menu/join/join.png", "--frame-cap=60"});
        }
        return picture(argv, p.title);
    }

    std::vector<rgba> picture(const std::vector<std::string>& argv, const char* title)
    {
        tarrow_test::bench_program run(m_dir.path(), argv);
        std::vector<rgba> pixels;
        EXPECT_TRUE(run.steady_frame(title, bench::k_window_width, bench::k_window_height, &pixels, shows_a_menu))
            << "no steady menu in the window \"" << title << "\"";
        return pixels;
    }

    tarrow_test::ScratchDir m_dir;
};

/* The buttons of a case's screen: the grid's, or the demo's Start and Quit. */
std::vector<bench::box> buttons_of(const workload_case& c)
{
    std::vector<bench::box> boxes;
    for (uint32_t i = 0; i < c.buttons; ++i) {
        boxes.push_back(bench::scene_button(i, c.buttons));
    }
    if (c.buttons == 0) {
        boxes = {{0.0f, 0.2f, 0.6f, 0.15f}, {0.0f, -0.2f, 0.6f, 0.15f}};
    }
    return boxes;
}

/* The demo's title label, "Tarrow" at 24 points near the window's top. */
const bench_test::window_rect k_title = {200, 600, 0, 130};

/* A peer's caption in a button against Tarrow's: the box within two
 * pixels each way and three in width (where a rasteriser's antialiasing
 * crosses half coverage), the ink within 12%. */
void expect_same_caption(const bench_test::text_size& theirs, const bench_test::text_size& mine)
{
    ASSERT_GT(mine.ink, 50.0) << "no caption in Tarrow's button";
    EXPECT_NEAR(theirs.x0, mine.x0, 2) << "left edge";
    EXPECT_NEAR(theirs.y0, mine.y0, 2) << "top";
    EXPECT_NEAR(theirs.width, mine.width, 3) << "width";
    EXPECT_NEAR(theirs.height, mine.height, 2) << "height";
    EXPECT_NEAR(theirs.ink / mine.ink, 1.0, 0.12) << "ink";
}

TEST_F(MenuWorkloads, EveryProgramDrawsTheSameMenu)
{
    for (const workload_case& c : k_cases) {
        SCOPED_TRACE(c.name);
        prepare(c);
        const std::vector<rgba> mine = tarrow();
        ASSERT_EQ(mine.size(), static_cast<size_t>(bench::k_window_width) * bench::k_window_height);
        const bool crowded = c.buttons > 100; /* captions run into their neighbours */
        for (const peer_bounds& p : k_peers) {
            SCOPED_TRACE(p.title);
            const std::vector<rgba> theirs = peer(p, c);
            ASSERT_EQ(theirs.size(), mine.size());
            const bench_test::difference whole = bench_test::compare(mine, theirs);
            EXPECT_LT(whole.mean, crowded ? p.crowded : p.window) << whole;
            if (crowded) {
                /* As much text everywhere: the ink over the window within 5%. */
                const bench_test::window_rect all = {0, static_cast<int>(bench::k_window_width) - 1, 0,
                                                     static_cast<int>(bench::k_window_height) - 1};
                const double ink = bench_test::measure_text(theirs, all).ink / bench_test::measure_text(mine, all).ink;
                EXPECT_NEAR(ink, 1.0, 0.05);
                continue;
            }
            for (const bench::box& b : buttons_of(c)) {
                SCOPED_TRACE(testing::Message() << "the button at (" << b.x << ", " << b.y << ")");
                const bench_test::window_rect r = inside(b);
                EXPECT_LT(compare_in(mine, theirs, r).mean, p.button);
                if (c.buttons > 0) { /* the demo's buttons lie over its image */
                    expect_same_caption(bench_test::measure_text(theirs, r), bench_test::measure_text(mine, r));
                }
            }
            if (c.buttons == 0) {
                EXPECT_LT(compare_in(mine, theirs, k_title).mean, p.label) << "the title label";
            }
        }
    }
}

/* The mean difference over the buttons of a case (their captions). */
double buttons_difference(const std::vector<rgba>& a, const std::vector<rgba>& b, const workload_case& c)
{
    double sum = 0.0;
    const std::vector<bench::box> boxes = buttons_of(c);
    for (const bench::box& box : boxes) {
        sum += compare_in(a, b, inside(box)).mean;
    }
    return sum / static_cast<double>(boxes.size());
}

/* The switching workload shows two different screens: each program's
 * screen is Tarrow's same screen, its buttons far from those of the other. */
TEST_F(MenuWorkloads, TheTwoScreensAreToldApart)
{
    std::vector<rgba> mine[2];
    for (uint32_t shown = 0; shown < 2; ++shown) {
        prepare(k_cases[shown]);
        mine[shown] = tarrow();
        ASSERT_EQ(mine[shown].size(), static_cast<size_t>(bench::k_window_width) * bench::k_window_height);
    }
    EXPECT_GT(buttons_difference(mine[0], mine[1], k_cases[0]), 2.0);
    for (const peer_bounds& p : k_peers) {
        for (uint32_t shown = 0; shown < 2; ++shown) {
            SCOPED_TRACE(testing::Message() << p.title << ", " << k_cases[shown].name);
            prepare(k_cases[shown]);
            const std::vector<rgba> theirs = peer(p, k_cases[shown]);
            const double same = buttons_difference(theirs, mine[shown], k_cases[shown]);
            const double other = buttons_difference(theirs, mine[1 - shown], k_cases[shown]);
            EXPECT_LT(same * 1.5, other) << "to the same screen " << same << ", to the other " << other;
            /* "Option" hangs below the line, "Button" does not. */
            const bench_test::window_rect first = inside(buttons_of(k_cases[shown])[0]);
            const int height = bench_test::measure_text(theirs, first).height;
            const int same_height = bench_test::measure_text(mine[shown], first).height;
            const int other_height = bench_test::measure_text(mine[1 - shown], first).height;
            EXPECT_GE(abs(same_height - other_height), 4);
            EXPECT_LT(abs(height - same_height), abs(height - other_height));
        }
    }
}

}
