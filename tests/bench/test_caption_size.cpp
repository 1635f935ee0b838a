/* The benchmark's peers and the limit against Tarrow's drawn caption size:
 * one button's caption read back from the window of the real launcher (the
 * menu plugin drawing "Button 1") and of each program drawing the
 * one-button scene. */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bench_window.h" /* running the programs, reading their windows back */
#include "scratch_dir.h"

namespace {

using bench_test::program;
using caption_size = bench_test::text_size;

/* Inside the outline of the one-button scene's button. */
bench_test::window_rect button_inside()
{
    const bench::box b = bench::scene_button(0, 1);
    return {static_cast<int>(bench::scene_pixel_x(b.x - b.width * 0.5f)) + 4,
            static_cast<int>(bench::scene_pixel_x(b.x + b.width * 0.5f)) - 4,
            static_cast<int>(bench::scene_pixel_y(b.y + b.height * 0.5f)) + 4,
            static_cast<int>(bench::scene_pixel_y(b.y - b.height * 0.5f)) - 4};
}

class CaptionSize : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bench_test::copy_game_assets(m_dir.path())) << "build the demo_assets target";
        /* The menu's one button where the one-button scene puts it. No
         * menu/join/join.png: the renderer's start-up sprite would cover the caption. */
        const bench::box b = bench::scene_button(0, 1);
        m_dir.write("cfg/settings.yml", "plugins:\n  - render_module\n  - input_module\n  - menu_module\n");
        m_dir.write("cfg/menu.yml", "name: bench\nstart_screen: main\nscreens:\n  - name: main\n    buttons:\n"
                                    "      - text: Button 1\n        position: {x: " +
                                        std::to_string(b.x) + ", y: " + std::to_string(b.y) + "}\n        size: {x: " +
                                        std::to_string(b.width) + ", y: " + std::to_string(b.height) + "}\n");
        program tarrow(m_dir.path(), {TARROW_LAUNCHER});
        ASSERT_TRUE(tarrow.steady_text("Tarrow", button_inside(), &m_tarrow)) << "no caption in Tarrow's window";
    }

    /* A peer drawing the one-button scene until it is killed. */
    caption_size peer(const char* executable, const char* title, const std::vector<std::string>& options)
    {
        std::vector<std::string> argv = {executable, "--buttons=1", "--frames=1000000"};
        argv.insert(argv.end(), options.begin(), options.end());
        program run(m_dir.path(), argv);
        caption_size size;
        EXPECT_TRUE(run.steady_text(title, button_inside(), &size)) << "no caption in the window \"" << title << "\"";
        return size;
    }

    tarrow_test::ScratchDir m_dir;
    caption_size m_tarrow;
};

const bench_test::peer_case k_peers[] = {
    {BENCH_PEER_SFML, "Tarrow bench: SFML"},
    {BENCH_PEER_SDL, "Tarrow bench: SDL"},
    {BENCH_LIMIT, "Tarrow bench: limit"},
};

/* A program's caption against Tarrow's: each edge of its box within a
 * pixel, its ink within 15% (SFML's own glyph rendering has more). */
void expect_same_size(const caption_size& theirs, const caption_size& tarrow)
{
    EXPECT_NEAR(theirs.x0, tarrow.x0, 1) << "left edge";
    EXPECT_NEAR(theirs.y0, tarrow.y0, 1) << "top";
    EXPECT_NEAR(theirs.x0 + theirs.width, tarrow.x0 + tarrow.width, 1) << "right edge";
    EXPECT_NEAR(theirs.y0 + theirs.height, tarrow.y0 + tarrow.height, 1) << "bottom";
    EXPECT_NEAR(theirs.ink / tarrow.ink, 1.0, 0.15) << "ink";
}

TEST_F(CaptionSize, EveryProgramDrawsTarrowsSize)
{
    for (const bench_test::peer_case& c : k_peers) {
        const caption_size size = peer(c.executable, c.title, {});
        SCOPED_TRACE(testing::Message() << c.title << ": " << size << "; Tarrow " << m_tarrow);
        expect_same_size(size, m_tarrow);
    }
}

}
