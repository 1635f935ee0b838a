/* The benchmark's peers against Tarrow's drawn caption size: one button's
 * caption read back from the window of the real launcher (the menu plugin
 * drawing "Button 1") and of each peer drawing the one-button scene, by
 * default and with --caption-scale=0.5. */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_program.h" /* running a program and reading its window */
#include "scene.h"         /* the one-button scene's layout, as the peers draw it */
#include "scratch_dir.h"

namespace fs = std::filesystem;

namespace {

using tarrow_test::rgba;

const uint32_t k_width = bench::k_window_width;
const uint32_t k_height = bench::k_window_height;

/* How big a caption is drawn: the box around its pixels of at least half
 * coverage, and its ink, the summed coverage in pixels (which grows with the
 * square of the size and does not depend on where a threshold cuts the
 * antialiased edges). */
struct caption_size {
    int width = 0;
    int height = 0;
    double ink = 0.0;
    bool operator==(const caption_size&) const = default;
};

std::ostream& operator<<(std::ostream& out, const caption_size& c)
{
    return out << c.width << "x" << c.height << " pixels, ink " << c.ink;
}

/* The caption inside the outline of the one-button scene's button, in a
 * frame read back from the X server (rows from the bottom up). The captions
 * are white and the clear colour has no red, so red is the coverage. */
caption_size measure(const std::vector<rgba>& pixels)
{
    const bench::box b = bench::scene_button(0, 1);
    const int left = static_cast<int>(bench::scene_pixel_x(b.x - b.width * 0.5f)) + 4;
    const int right = static_cast<int>(bench::scene_pixel_x(b.x + b.width * 0.5f)) - 4;
    const int top = static_cast<int>(bench::scene_pixel_y(b.y + b.height * 0.5f)) + 4;
    const int bottom = static_cast<int>(bench::scene_pixel_y(b.y - b.height * 0.5f)) - 4;
    int x0 = right;
    int x1 = left - 1;
    int y0 = bottom;
    int y1 = top - 1;
    caption_size size;
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            const uint8_t red = pixels[static_cast<size_t>(static_cast<int>(k_height) - 1 - y) * k_width + x].r;
            size.ink += red / 255.0;
            if (red >= 128) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
        }
    }
    size.width = x1 - x0 + 1;
    size.height = y1 - y0 + 1;
    return size;
}

/* The caption of argv run in dir, once its window titled title shows one
 * steadily; false when it did not. */
bool caption_of(const std::string& dir, const std::vector<std::string>& argv, const char* title, caption_size* out)
{
    tarrow_test::bench_program run(dir, argv);
    std::vector<rgba> pixels;
    if (!run.steady_frame(title, k_width, k_height, &pixels,
                          [](const std::vector<rgba>& p) { return measure(p).ink > 0.0; })) {
        return false;
    }
    *out = measure(pixels);
    return true;
}

class CaptionSize : public testing::Test {
protected:
    void SetUp() override
    {
        for (const char* part : {"fx", "ttf"}) {
            fs::copy(fs::path(TARROW_GAME_DIR) / part, fs::path(m_dir.path()) / part, fs::copy_options::recursive);
        }
        ASSERT_TRUE(fs::exists(m_dir.path("ttf/DejaVuSans.ttf"))) << "build the demo_assets target";
        /* The menu's one button where the one-button scene puts it. No
         * menu/join/join.png: the renderer's start-up sprite would cover the caption. */
        const bench::box b = bench::scene_button(0, 1);
        m_dir.write("cfg/settings.yml", "plugins:\n  - render_module\n  - input_module\n  - menu_module\n");
        m_dir.write("cfg/menu.yml", "name: bench\nstart_screen: main\nscreens:\n  - name: main\n    buttons:\n"
                                    "      - text: Button 1\n        position: {x: " +
                                        std::to_string(b.x) + ", y: " + std::to_string(b.y) + "}\n        size: {x: " +
                                        std::to_string(b.width) + ", y: " + std::to_string(b.height) + "}\n");
        ASSERT_TRUE(caption_of(m_dir.path(), {TARROW_LAUNCHER}, "Tarrow", &m_tarrow)) << "no caption in Tarrow's window";
    }

    /* A peer drawing the one-button scene until it is killed. */
    caption_size peer(const char* executable, const char* title, const std::vector<std::string>& options)
    {
        std::vector<std::string> argv = {executable, "--buttons=1", "--frames=1000000"};
        argv.insert(argv.end(), options.begin(), options.end());
        caption_size size;
        EXPECT_TRUE(caption_of(m_dir.path(), argv, title, &size)) << "no caption in the window \"" << title << "\"";
        return size;
    }

    tarrow_test::ScratchDir m_dir;
    caption_size m_tarrow;
};

struct peer_case {
    const char* executable;
    const char* title;
};

/* The two SFML variants share their caption code; one of them stands for both. */
const peer_case k_peers[] = {
    {BENCH_PEER_SFML, "Tarrow bench: SFML"},
    {BENCH_PEER_SDL, "Tarrow bench: SDL"},
};

/* A peer's caption against Tarrow's scaled by factor: within 5% in width, 2
 * pixels in height per factor (where the baseline falls within a pixel moves
 * an edge row), 15% in ink. */
void expect_scaled(const caption_size& peer, const caption_size& tarrow, double factor)
{
    EXPECT_NEAR(peer.width, tarrow.width * factor, tarrow.width * factor * 0.05) << "width";
    EXPECT_NEAR(peer.height, tarrow.height * factor, 2.0 * factor) << "height";
    EXPECT_NEAR(peer.ink / tarrow.ink, factor * factor, factor * factor * 0.15) << "ink";
}

TEST_F(CaptionSize, PeersDrawTwiceTarrowsSizeByDefault)
{
    for (const peer_case& c : k_peers) {
        const caption_size size = peer(c.executable, c.title, {});
        SCOPED_TRACE(testing::Message() << c.title << ": " << size << "; Tarrow " << m_tarrow);
        expect_scaled(size, m_tarrow, 2.0);
    }
}

TEST_F(CaptionSize, PeersMatchTarrowAtHalfScale)
{
    for (const peer_case& c : k_peers) {
        const caption_size size = peer(c.executable, c.title, {"--caption-scale=0.5"});
        SCOPED_TRACE(testing::Message() << c.title << ": " << size << "; Tarrow " << m_tarrow);
        expect_scaled(size, m_tarrow, 1.0);
    }
}

}
