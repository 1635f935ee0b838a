/* The benchmark's changing-text scene drawn alike: the first counter line
 * ("Score 0 Time 00:00.0", held so that it stays) read back from the window
 * of the real launcher running the bench scene module and of each peer:
 * the same place, size and ink within what rasterisers differ by. */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bench_window.h" /* running the programs, reading their windows back */
#include "scratch_dir.h"

namespace {

using bench_test::program;
using bench_test::text_size;

/* Around the first counter line, clear of the window's edges. */
const bench_test::window_rect k_counter_line = {2, 797, 2, 70};

class CounterScene : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bench_test::copy_game_assets(m_dir.path())) << "build the demo_assets target";
        /* No menu/join/join.png: the renderer's start-up sprite would cover the middle. */
        m_dir.write("cfg/settings.yml",
                    "plugins:\n  - render_module\n  - input_module\n  - menu_module\n  - bench_scene_module\n");
        m_dir.write("cfg/menu.yml", "name: bench\nstart_screen: main\nscreens:\n  - name: main\n");
        m_dir.write("cfg/bench_scene.yml",
                    "buttons: 0\nsprites: 0\nwarmup: 1\nframes: 1000000\ncounters: 1\ncounter_hold: 1000000\n");
        program tarrow(m_dir.path(), {TARROW_LAUNCHER});
        ASSERT_TRUE(tarrow.steady_text("Tarrow", k_counter_line, &m_tarrow)) << "no counter in Tarrow's window";
    }

    tarrow_test::ScratchDir m_dir;
    text_size m_tarrow;
};

const bench_test::peer_case k_peers[] = {
    {BENCH_PEER_SFML, "Tarrow bench: SFML"},
    {BENCH_PEER_SDL, "Tarrow bench: SDL"},
    {BENCH_LIMIT, "Tarrow bench: limit"},
};

/* The peers draw the counter where and as large as Tarrow does: its left
 * edge within 2 pixels, its top within 5 (each library hangs a line from
 * its own idea of where a line's top lies: SFML one em above the baseline,
 * SDL_ttf the font's ascent, Tarrow the tallest glyph of its character
 * set), width within 5%, height within 2 pixels, ink within 15%. */
TEST_F(CounterScene, PeersDrawTheCounterAsTarrowDoes)
{
    ASSERT_GT(m_tarrow.width, 150) << m_tarrow;
    for (const bench_test::peer_case& c : k_peers) {
        program run(m_dir.path(), {c.executable, "--buttons=0", "--frames=1000000", "--counters=1",
                                   "--counter-hold=1000000"});
        text_size size;
        ASSERT_TRUE(run.steady_text(c.title, k_counter_line, &size)) << "no counter in the window \"" << c.title << "\"";
        SCOPED_TRACE(testing::Message() << c.title << ": " << size << "; Tarrow " << m_tarrow);
        EXPECT_NEAR(size.x0, m_tarrow.x0, 2) << "left edge";
        EXPECT_NEAR(size.y0, m_tarrow.y0, 5) << "top";
        EXPECT_NEAR(size.width, m_tarrow.width, m_tarrow.width * 0.05) << "width";
        EXPECT_NEAR(size.height, m_tarrow.height, 2) << "height";
        EXPECT_NEAR(size.ink / m_tarrow.ink, 1.0, 0.15) << "ink";
    }
}

}
