/* The moving-sprites benchmark draws the same picture in every program:
 * Tarrow's launcher with the bench plugin, SFML's two ways, SDL's and the
 * limit's, each holding its scene's time at one moment, read back from
 * their windows and compared pixel by pixel; and a moment later is a
 * different picture. */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_program.h" /* running a program and reading its window */
#include "frame_difference.h"
#include "scene.h"         /* the scene and its sheet */
#include "scratch_dir.h"

namespace fs = std::filesystem;

namespace {

using tarrow_test::rgba;

const uint32_t k_width = bench::k_window_width;
const uint32_t k_height = bench::k_window_height;
const char* const k_moment = "2.5";

using bench_test::compare;
using bench_test::difference;

bool is_clear(rgba p) { return p.r == 0 && p.g == 0 && p.b == bench::k_clear_blue; }

/* How many pixels show the scene rather than the clear colour. */
size_t drawn(const std::vector<rgba>& pixels)
{
    return static_cast<size_t>(std::count_if(pixels.begin(), pixels.end(), [](rgba p) { return !is_clear(p); }));
}

/* Whether a frame read back shows the scene: a window not yet drawn reads
 * back black. */
bool shows_the_scene(const std::vector<rgba>& pixels)
{
    const size_t scene = drawn(pixels);
    return scene > 10000 && pixels.size() - scene > 10000;
}

class MovingSprites : public testing::Test {
protected:
    void SetUp() override
    {
        fs::copy(fs::path(TARROW_GAME_DIR) / "fx", fs::path(m_dir.path()) / "fx", fs::copy_options::recursive);
        fs::copy(fs::path(TARROW_GAME_DIR) / "ttf", fs::path(m_dir.path()) / "ttf", fs::copy_options::recursive);
        ASSERT_TRUE(bench::scene_write_sheet(m_dir.path("sheet.png").c_str()));
        m_dir.write("cfg/settings.yml",
                    "plugins:\n  - render_module\n  - input_module\n  - menu_module\n  - bench_scene_module\n");
        m_dir.write("cfg/menu.yml", "name: bench\nstart_screen: main\nscreens:\n  - name: main\n");
    }

    /* Tarrow's picture of the scene held at time moment. */
    std::vector<rgba> tarrow(const char* moment)
    {
        m_dir.write("cfg/bench_scene.yml", std::string("moving: 1000\nwarmup: 1\nframes: 1000000\nsheet: sheet.png\n"
                                                       "time: ") + moment + "\n");
        return picture({TARROW_LAUNCHER}, "Tarrow");
    }

    /* A peer's picture of the scene held at k_moment. */
    std::vector<rgba> peer(const char* executable, const char* title, const char* variant)
    {
        return picture({executable, "--moving=1000", "--frames=1000000", "--sheet=sheet.png",
                        std::string("--time=") + k_moment, std::string("--variant=") + variant},
                       title);
    }

    std::vector<rgba> picture(const std::vector<std::string>& argv, const char* title)
    {
        tarrow_test::bench_program run(m_dir.path(), argv);
        std::vector<rgba> pixels;
        EXPECT_TRUE(run.steady_frame(title, k_width, k_height, &pixels,
                                     shows_the_scene))
            << "no steady picture in the window \"" << title << "\"";
        return pixels;
    }

    tarrow_test::ScratchDir m_dir;
};

struct peer_case {
    const char* executable;
    const char* title;
    const char* variant;
};

const peer_case k_peers[] = {
    {BENCH_PEER_SFML, "Tarrow bench: SFML", "vertexarray"},
    {BENCH_PEER_SFML, "Tarrow bench: SFML", "shapes"},
    {BENCH_PEER_SDL, "Tarrow bench: SDL", "-"},
    {BENCH_LIMIT, "Tarrow bench: limit", "-"},
};

TEST_F(MovingSprites, EveryProgramDrawsTheSamePicture)
{
    const std::vector<rgba> mine = tarrow(k_moment);
    ASSERT_EQ(mine.size(), static_cast<size_t>(k_width) * k_height);
    // A thousand sprites 32 pixels square, overlapping: most of the window.
    EXPECT_GT(drawn(mine), mine.size() / 2);
    for (const peer_case& c : k_peers) {
        SCOPED_TRACE(testing::Message() << c.title << " " << c.variant);
        const std::vector<rgba> theirs = peer(c.executable, c.title, c.variant);
        ASSERT_EQ(theirs.size(), mine.size());
        const difference d = compare(mine, theirs);
        SCOPED_TRACE(testing::Message() << d);
        // Rounding of filtering and blending, and where the edge of a
        // sprite covers a pixel's samples, may differ a little (on llvmpipe
        // a few pixels do); nothing more.
        EXPECT_LT(d.mean, 0.5);
        EXPECT_LT(d.far_share, 0.002);
    }
}

TEST_F(MovingSprites, AMomentLaterIsAnotherPicture)
{
    const std::vector<rgba> now = tarrow(k_moment);
    const std::vector<rgba> later = tarrow("2.6");
    const difference d = compare(now, later);
    SCOPED_TRACE(testing::Message() << d);
    EXPECT_GT(d.mean, 10.0);
    EXPECT_GT(d.far_share, 0.2);
}

}
