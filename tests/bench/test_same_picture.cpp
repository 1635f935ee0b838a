/* Every program of the menu-scene comparison draws Tarrow's picture: the
 * first steady frame of the 100-button, 10-sprite scene read back from the
 * window of the real launcher (with the bench plugin) and of each peer and
 * the limit, compared where it matters: the outlines on the same pixels,
 * each caption's box within a pixel, each caption's pixels and the sprites'
 * close. */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_window.h" /* running the programs, measuring text */
#include "scratch_dir.h"

namespace fs = std::filesystem;

namespace {

using bench_test::rgba;
using bench_test::window_rect;

const uint32_t k_buttons = 100;
const uint32_t k_sprites = 10;
const int k_width = static_cast<int>(bench::k_window_width);
const int k_height = static_cast<int>(bench::k_window_height);

/* A frame read back (rows from the bottom), by column and row from the top. */
rgba at(const std::vector<rgba>& frame, int x, int y)
{
    return frame[static_cast<size_t>(k_height - 1 - y) * k_width + x];
}

bool is_white(rgba p) { return p.r >= 250 && p.g >= 250 && p.b >= 250; }

/* Where the sprites lie, a pixel wider each way (their edges are blended). */
window_rect sprite_area()
{
    const bench::box s = bench::scene_sprite();
    return {static_cast<int>(bench::scene_pixel_x(s.x - s.width * 0.5f)) - 1,
            static_cast<int>(bench::scene_pixel_x(s.x + s.width * 0.5f)) + 1,
            static_cast<int>(bench::scene_pixel_y(s.y + s.height * 0.5f)) - 1,
            static_cast<int>(bench::scene_pixel_y(s.y - s.height * 0.5f)) + 1};
}

bool inside(const window_rect& r, int x, int y) { return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom; }

bool overlaps(const window_rect& a, const window_rect& b)
{
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

/* Where caption i is looked for: the captions of the 100-button scene are
 * wider than their buttons and run into their neighbours, so each is
 * measured in its button's cell (its box clipped to the cell), in the rows
 * from its line's top to where the lowest glyph can reach. */
window_rect caption_cell(uint32_t i)
{
    const bench::box b = bench::scene_button(i, k_buttons);
    const float half_cell = b.width / 0.8f * 0.5f;
    const int line_top = static_cast<int>(bench::scene_pixel_y(b.y + 0.02f));
    return {std::max(static_cast<int>(bench::scene_pixel_x(b.x - half_cell)), 0),
            std::min(static_cast<int>(bench::scene_pixel_x(b.x + half_cell)) - 1, k_width - 1), line_top - 2,
            line_top + 24};
}

/* Caption i as measured in a frame, leaving out its outline's columns. */
bench_test::text_size measure_caption(const std::vector<rgba>& frame, uint32_t i)
{
    const bench::outline_pixels o = bench::scene_outline(bench::scene_button(i, k_buttons));
    const window_rect cell = caption_cell(i);
    std::vector<rgba> masked = frame;
    for (int y = cell.top; y <= cell.bottom; ++y) {
        for (const int x : {o.left, o.right}) {
            masked[static_cast<size_t>(k_height - 1 - y) * k_width + x] = rgba{0, 0, 0, 255};
        }
    }
    return bench_test::measure_text(masked, cell);
}

/* A caption's box from its measurement, grown by pixels each way. */
window_rect caption_box(const bench_test::text_size& t, int grow)
{
    return {t.x0 - grow, t.x0 + t.width - 1 + grow, t.y0 - grow, t.y0 + t.height - 1 + grow};
}

/* The mean absolute difference of the colour channels over r (0-255). */
double mean_difference(const std::vector<rgba>& a, const std::vector<rgba>& b, const window_rect& r)
{
    uint64_t sum = 0;
    uint64_t count = 0;
    for (int y = std::max(r.top, 0); y <= std::min(r.bottom, k_height - 1); ++y) {
        for (int x = std::max(r.left, 0); x <= std::min(r.right, k_width - 1); ++x) {
            const rgba p = at(a, x, y);
            const rgba q = at(b, x, y);
            sum += static_cast<uint64_t>(abs(p.r - q.r) + abs(p.g - q.g) + abs(p.b - q.b));
            count += 3;
        }
    }
    return count > 0 ? static_cast<double>(sum) / static_cast<double>(count) : 0.0;
}

/* A frame showing the scene: neither the window's black before its first
 * frame nor a bare clear colour. */
bool shows_the_scene(const std::vector<rgba>& frame)
{
    const size_t white = static_cast<size_t>(std::count_if(frame.begin(), frame.end(), is_white));
    const size_t clear = static_cast<size_t>(std::count_if(frame.begin(), frame.end(), [](rgba p) {
        return p.r == 0 && p.g == 0 && p.b == bench::k_clear_blue;
    }));
    return white > 1000 && clear > frame.size() / 4;
}

/* A program and how far its captions' pixels may lie from Tarrow's: the
 * largest mean absolute difference of a caption's box (its colour
 * channels, 0-255), from measurement on llvmpipe with some room. For
 * scale: a caption drawn a pixel out of place differs from Tarrow's by
 * 28-45 in such a box, two pixels by 43-66.
 * - The limit renders Tarrow's glyphs with FreeType as Tarrow does and
 *   draws the same quads: 0.02 measured, bound 1.
 * - SDL_ttf renders the same FreeType bitmaps; its caption is one texture,
 *   filtered across the glyphs' edges as a whole: up to 7 measured, bound 10.
 * - SFML renders its glyphs itself, autohinted, at a whole-pixel size (a
 *   37-pixel em against 37.5) and drawn 37.5/37 times half size: other
 *   glyph shapes, up to 43 measured, bound 50. That bound cannot tell a
 *   glyph shifted by a pixel; the boxes, within a pixel, do. */
struct program_case {
    const char* name;
    const char* executable;
    const char* title;
    const char* variant;
    double caption_bound;
    double sprite_bound; /* the same over the sprites' rectangle */
};

const program_case k_programs[] = {
    {"SFML VertexArray", BENCH_PEER_SFML, "Tarrow bench: SFML", "--variant=vertexarray", 50.0, 6.0},
    {"SFML RectangleShape", BENCH_PEER_SFML, "Tarrow bench: SFML", "--variant=shapes", 50.0, 6.0},
    {"SDL_Renderer", BENCH_PEER_SDL, "Tarrow bench: SDL", "--variant=-", 10.0, 1.0},
    {"limit", BENCH_LIMIT, "Tarrow bench: limit", "--variant=-", 1.0, 1.0},
};

/* Every caption's box and every program's frame, made once for the suite. */
class SamePicture : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_dir = new tarrow_test::ScratchDir();
        ASSERT_TRUE(bench_test::copy_game_assets(s_dir->path())) << "build the demo_assets target";
        ASSERT_TRUE(bench::scene_write_image(s_dir->path("sprite.png").c_str()));
        /* No menu/join/join.png: the renderer's start-up sprite would add one sprite. */
        s_dir->write("cfg/settings.yml",
                     "plugins:\n  - render_module\n  - input_module\n  - menu_module\n  - bench_scene_module\n");
        s_dir->write("cfg/menu.yml", "name: bench\nstart_screen: main\nscreens:\n  - name: main\n");
        s_dir->write("cfg/bench_scene.yml", "buttons: " + std::to_string(k_buttons) +
                                                "\nsprites: " + std::to_string(k_sprites) +
                                                "\nwarmup: 1\nframes: 1000000\nimage: sprite.png\n");
        s_tarrow = new std::vector<rgba>(picture({TARROW_LAUNCHER}, "Tarrow"));
    }

    static void TearDownTestSuite()
    {
        delete s_tarrow;
        delete s_dir;
    }

    static std::vector<rgba> picture(const std::vector<std::string>& argv, const char* title)
    {
        tarrow_test::bench_program run(s_dir->path(), argv);
        std::vector<rgba> frame;
        EXPECT_TRUE(run.steady_frame(title, bench::k_window_width, bench::k_window_height, &frame, shows_the_scene))
            << "no steady picture in the window \"" << title << "\"";
        return frame;
    }

    static std::vector<rgba> peer(const program_case& c)
    {
        return picture({c.executable, "--buttons=" + std::to_string(k_buttons),
                        "--sprites=" + std::to_string(k_sprites), "--frames=1000000", "--font=ttf/DejaVuSans.ttf",
                        "--image=sprite.png", c.variant},
                       c.title);
    }

    static tarrow_test::ScratchDir* s_dir;
    static std::vector<rgba>* s_tarrow;
};

tarrow_test::ScratchDir* SamePicture::s_dir = nullptr;
std::vector<rgba>* SamePicture::s_tarrow = nullptr;

TEST_F(SamePicture, EveryProgramDrawsTarrowsPicture)
{
    const std::vector<rgba>& mine = *s_tarrow;
    ASSERT_EQ(mine.size(), static_cast<size_t>(k_width) * k_height);
    const window_rect sprites = sprite_area();

    /* Tarrow's captions clear of the sprites, measured in their cells. */
    std::vector<std::pair<uint32_t, bench_test::text_size>> captions;
    std::vector<window_rect> caption_boxes;
    for (uint32_t i = 0; i < k_buttons; ++i) {
        /* The last row's captions run on past its last cell. */
        window_rect around = caption_cell(i);
        around.left -= 20;
        around.right += 20;
        caption_boxes.push_back(around);
        if (overlaps(caption_cell(i), sprites)) {
            continue;
        }
        const bench_test::text_size t = measure_caption(mine, i);
        ASSERT_GT(t.ink, 10.0) << "no caption in Tarrow's button " << i + 1;
        captions.emplace_back(i, t);
    }
    /* The scene has captions both clear of the sprites and over them. */
    ASSERT_GT(captions.size(), k_buttons / 2);
    ASSERT_LT(captions.size(), k_buttons);
    auto in_a_caption = [&](int x, int y) {
        return std::any_of(caption_boxes.begin(), caption_boxes.end(),
                           [&](const window_rect& r) { return inside(r, x, y); });
    };
    /* The outlines: Tarrow's white pixels away from the sprites and captions. */
    size_t outline_pixels = 0;
    for (int y = 0; y < k_height; ++y) {
        for (int x = 0; x < k_width; ++x) {
            outline_pixels += !inside(sprites, x, y) && is_white(at(mine, x, y)) ? 1 : 0;
        }
    }
    ASSERT_GT(outline_pixels, static_cast<size_t>(k_buttons) * 100);

    for (const program_case& c : k_programs) {
        SCOPED_TRACE(c.name);
        const std::vector<rgba> theirs = peer(c);
        ASSERT_EQ(theirs.size(), mine.size());
        /* Outlines on the same pixels: away from the sprites and the
         * captions every pixel is white in both frames or in neither. */
        size_t misplaced = 0;
        for (int y = 0; y < k_height; ++y) {
            for (int x = 0; x < k_width; ++x) {
                if (!inside(sprites, x, y) && !in_a_caption(x, y) &&
                    is_white(at(mine, x, y)) != is_white(at(theirs, x, y))) {
                    ++misplaced;
                }
            }
        }
        EXPECT_EQ(misplaced, 0u) << "outline pixels that differ";

        /* Every caption's box within a pixel, and its pixels close. */
        double worst = 0.0;
        for (const auto& [i, t] : captions) {
            const bench_test::text_size their = measure_caption(theirs, i);
            SCOPED_TRACE(testing::Message() << "button " << i + 1 << ": " << their << "; Tarrow " << t);
            EXPECT_NEAR(their.x0, t.x0, 1);
            EXPECT_NEAR(their.y0, t.y0, 1);
            EXPECT_NEAR(their.x0 + their.width, t.x0 + t.width, 1);
            EXPECT_NEAR(their.y0 + their.height, t.y0 + t.height, 1);
            const double d = mean_difference(mine, theirs, caption_box(t, 1));
            worst = std::max(worst, d);
            EXPECT_LT(d, c.caption_bound) << "mean difference in the caption's box";
        }
        RecordProperty(std::string(c.name) + " worst caption difference", std::to_string(worst));

        /* The sprites: their size, place and sampling (the outlines and
         * captions over them included): measured 0.0 (the limit), 0.4
         * (SDL), 4.8 (SFML, whose captions differ most); a sprite a pixel
         * out of place differs by 7-9. */
        const double d = mean_difference(mine, theirs, sprites);
        EXPECT_LT(d, c.sprite_bound) << "mean difference over the sprites";
    }
}

}
