// render_module without memory, under Xvfb: its load through the framework
// (init and start), a scene of a box outline around a rounded fill, a text group with the default
// character set and a text, and a sprite from an image file, and the first
// frame, walked over every allocation through the allocation hook (FreeType
// and stb_image included). A refused load leaves no window and a later load
// works; a renderer that runs has each object whole or absent, says what it
// could not make, and draws the whole scene once asked again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fault_walk.h"
#include "frame_checks.h"
#include "gl_harness.h"
#include "tarrow/yaml.h"
#include "x11_helper.h"

namespace {

using tarrow_test::k_font_path;
using tarrow_test::pixel_at;
using tarrow_test::renderer_session;
using tarrow_test::rgba;
using tarrow_test::write_png;
using tarrow_test::x11_find_window;

using tarrow_test::FaultRun;
using tarrow_test::lines_of;
using frame_pixels = std::vector<rgba>;

// Each object of the scene keeps to its own part of the window (pixel
// columns and rows from the bottom left, inclusive): the box top left, the
// text bottom left, the sprite (always at the centre, half the window) in
// the middle. The rest of the window shows the clear colour only.
struct region {
    const char* object;
    int x0, y0, x1, y1;
};

const region k_regions[] = {
    {"box", 0, 450, 199, 599},
    {"text", 0, 0, 199, 149},
    {"sprite", 200, 150, 599, 449},
};

bool inside(const region& r, int x, int y) { return x >= r.x0 && x <= r.x1 && y >= r.y0 && y <= r.y1; }

bool same_region(const frame_pixels& a, const frame_pixels& b, const region& r)
{
    for (int y = r.y0; y <= r.y1; ++y) {
        for (int x = r.x0; x <= r.x1; ++x) {
            if (!(pixel_at(a, x, y) == pixel_at(b, x, y))) {
                return false;
            }
        }
    }
    return true;
}

// Whether region r of a shows the text b shows there moved up or down: as
// much ink (within a sixth: the rows fall differently on pixels) over the
// same columns.
bool same_text_moved(const frame_pixels& a, const frame_pixels& b, const region& r)
{
    const tarrow_test::pixel_rect rect = {r.x0 - 1, r.y0 - 1, r.x1 + 1, r.y1 + 1};
    const tarrow_test::extent in_a = tarrow_test::find_extent(a, rect, tarrow_test::is_ink);
    const tarrow_test::extent in_b = tarrow_test::find_extent(b, rect, tarrow_test::is_ink);
    return in_b.count > 0 && std::abs(in_a.count - in_b.count) * 6 <= in_b.count && std::abs(in_a.x0 - in_b.x0) <= 1 &&
           std::abs(in_a.x1 - in_b.x1) <= 1;
}

bool same_outside_the_regions(const frame_pixels& a, const frame_pixels& b)
{
    for (int y = 0; y < 600; ++y) {
        for (int x = 0; x < 800; ++x) {
            const bool in_one = inside(k_regions[0], x, y) || inside(k_regions[1], x, y) || inside(k_regions[2], x, y);
            if (!in_one && !(pixel_at(a, x, y) == pixel_at(b, x, y))) {
                return false;
            }
        }
    }
    return true;
}

// Whether a line says an allocation failed: the framework's, a plugin's or
// the utility library's report, or the whole-file reader's own text.
bool reports_a_failed_allocation(const std::string& line)
{
    return tarrow_test::reports_no_memory(line) || line == "malloc() failed in function file_load_into_memory()";
}

// Whether the run lost a drawing pass: a shader that could not be read or
// named for lack of memory leaves its pass drawing nothing while the
// renderer runs, as any unreadable shader does.
bool lost_a_pass(const std::string& messages)
{
    return messages.find("failed to load file \"fx/") != std::string::npos ||
           messages.find("[renderer_gl] shader_load()") != std::string::npos ||
           messages.find("[renderer_gl] load_shader_pair()") != std::string::npos;
}

// A 4 by 4 image of four opaque quarters.
std::vector<rgba> quarters()
{
    const rgba colours[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
    std::vector<rgba> pixels;
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            pixels.push_back(colours[(y / 2) * 2 + x / 2]);
        }
    }
    return pixels;
}

// The walk is shared among shards, each a test of its own so that ctest
// runs them side by side: shard k fails the allocations k + 1, k + 1 + K,
// k + 1 + 2K, ... of the clean run's count.
constexpr uint64_t k_shards = 6;

class RendererFaults : public testing::TestWithParam<uint64_t> {
protected:
    static void SetUpTestSuite()
    {
        // The harness's own load keeps Mesa's driver mapped for the process
        // (see gl_harness.cpp); the walks load the module themselves.
        renderer_session priming;
        tarrow_test::capture_stderr([&] { ASSERT_TRUE(priming.load()); });
    }

    void TearDown() override { forget(); }

    // A new working directory, framework and game, with the image file.
    void fresh_session()
    {
        forget();
        session = new renderer_session();
        ASSERT_TRUE(write_png("picture.png", quarters(), 4, 4));
        list = yaml_create();
        ASSERT_NE(yaml_set_value(list, "0", "render_module"), nullptr);
    }

    void forget()
    {
        if (session != nullptr) {
            yaml_destroy(list);
            tarrow_test::capture_stderr([&] { delete session; });
            session = nullptr;
        }
    }

    // The scene and its first frame.
    void draw_scene()
    {
        // One collection: an outline and a half-transparent rounded fill.
        float x1 = -0.9f, y1 = 0.6f, x2 = -0.6f, y2 = 0.9f, x = -0.75f, y = 0.75f, size = 0.2f, radius = 6.0f;
        uint32_t orange = 0xFF8000FFu, green = 0x00FF0080u;
        session->call("renderer_gl.shapes_2d_begin");
        session->call("renderer_gl.box_2d", {&x1, &y1, &x2, &y2, &orange});
        session->call("renderer_gl.fill_rounded_box_2d", {&x, &y, &size, &size, &radius, &green});
        session->call("renderer_gl.shapes_2d_end");
        const uint32_t group = session->text_group(k_font_path, 9);
        session->load_character_set(group, nullptr);
        session->text(group, false, -0.95f, -0.6f, L"Tarrow");
        session->sprite_from_file("picture.png");
        session->render();
    }

    // What is walked: the load, then the scene once loaded.
    void load_and_draw()
    {
        loaded = load_plugins_from_yaml(session->the_game(), list);
        if (loaded) {
            draw_scene();
        }
    }

    // Takes the scene's objects down again (ids that name nothing do nothing).
    void clear_scene()
    {
        for (uint32_t id = 1; id <= 8; ++id) {
            session->by_id("renderer_gl.shapes_2d_destroy", id);
            session->by_id("renderer_gl.text_group_destroy", id);
            session->by_id("renderer_gl.sprite_destroy", id);
        }
    }

    bool has_window() const { return x11_find_window("Tarrow").id != 0; }

    // One failed run: said, and refused with no window and a good second
    // load, or running with each object whole or absent.
    void check(const FaultRun& run)
    {
        SCOPED_TRACE("allocation " + std::to_string(run.n) + ":\n" + run.messages);
        bool reported = false;
        for (const std::string& line : lines_of(run.messages)) {
            reported = reported || reports_a_failed_allocation(line);
        }
        EXPECT_TRUE(reported);
        if (!loaded) {
            ++refused;
            EXPECT_FALSE(has_window());
            EXPECT_EQ(plugin_get(session->the_game(), "renderer_gl"), nullptr);
            EXPECT_FALSE(session->has_service("renderer_gl.box_2d"));
            tarrow_test::capture_stderr([&] { load_and_draw(); });
            ASSERT_TRUE(loaded) << "a second load";
            EXPECT_EQ(session->frame(), scene);
            return;
        }
        // Running: each object whole or absent in the next frame, which
        // draws again what the first could not.
        ++running;
        EXPECT_TRUE(has_window());
        const frame_pixels next = session->frame();
        for (const region& r : k_regions) {
            // A character set that could not be loaded leaves the text to
            // glyphs rendered on first use: whole, but hung from the font's
            // ascender instead of the set's tallest glyph, a few rows off.
            const bool moved_text = std::string(r.object) == "text" && same_text_moved(next, scene, r);
            EXPECT_TRUE(same_region(next, scene, r) || same_region(next, blank, r) || moved_text) << r.object;
        }
        EXPECT_TRUE(same_outside_the_regions(next, blank));
        if (lost_a_pass(run.messages)) {
            return; /* that pass draws nothing while this renderer runs */
        }
        clear_scene();
        tarrow_test::capture_stderr([&] { draw_scene(); });
        EXPECT_EQ(session->frame(), scene) << "the scene made again";
    }

    renderer_session* session = nullptr;
    ptree* list = nullptr;
    bool loaded = false;
    frame_pixels blank;
    frame_pixels scene;
    uint64_t refused = 0;
    uint64_t running = 0;
};

}

TEST_P(RendererFaults, ALoadAndAFirstFrameWithoutMemoryAreRefusedOrDrawEachObjectWholeOrNot)
{
    fresh_session();
    ASSERT_TRUE(load_plugins_from_yaml(session->the_game(), list));
    blank = session->frame();
    fresh_session();
    const FaultRun clean = tarrow_test::run_failing(0, [&] { load_and_draw(); });
    ASSERT_TRUE(loaded) << clean.messages;
    scene = session->frame();
    for (const region& r : k_regions) {
        ASSERT_FALSE(same_region(scene, blank, r)) << r.object << " is drawn";
    }
    ASSERT_TRUE(same_outside_the_regions(scene, blank)) << "each object in its own region";
    // Once drawn, a frame allocates nothing.
    EXPECT_EQ(tarrow_test::run_failing(0, [&] { session->render(); }).attempted, 0u);

    for (uint64_t n = GetParam() + 1; n <= clean.attempted; n += k_shards) {
        fresh_session();
        const FaultRun run = tarrow_test::run_failing(n, [&] { load_and_draw(); });
        ASSERT_TRUE(run.failed()) << "the same allocations each time";
        check(run);
    }
    EXPECT_GT(refused, 0u);
    EXPECT_GT(running, 0u);
}

INSTANTIATE_TEST_SUITE_P(Shards, RendererFaults, testing::Range<uint64_t>(0, k_shards));

namespace {

// A text recoloured and lengthened in a frame whose gather runs out of
// memory, then shortened again: the frame after must show it as a run
// without the failure does, in its new colour (the colours the cut gather
// had written were never sent, and must not pass for sent).
class TextColourFaults : public testing::Test {
protected:
    void TearDown() override { end(); }

    void begin()
    {
        end();
        session = new renderer_session();
        bool loaded_now = false;
        tarrow_test::capture_stderr([&] { loaded_now = session->load(); });
        ASSERT_TRUE(loaded_now);
        const uint32_t group = session->text_group(k_font_path, 9);
        session->load_character_set(group, nullptr);
        session->text(group, false, -0.95f, -0.6f, L"A");
        text = session->text(group, false, -0.95f, -0.8f, L"ggg");
        session->render();
    }

    void end()
    {
        if (session != nullptr) {
            tarrow_test::capture_stderr([&] { delete session; });
            session = nullptr;
        }
    }

    // The frame with failing allocation n (0: none) the text turned red and
    // one letter longer.
    FaultRun recolour_and_lengthen(uint64_t n)
    {
        uint32_t red = 0xFF0000FFu;
        session->call("renderer_gl.text_set_colour", {&text, &red});
        session->call("renderer_gl.text_set_string_wide", {&text, const_cast<wchar_t*>(L"gggg")});
        return tarrow_test::run_failing(n, [&] { session->render(); });
    }

    // The next frame, with the text as long as it was.
    frame_pixels shortened()
    {
        session->call("renderer_gl.text_set_string_wide", {&text, const_cast<wchar_t*>(L"ggg")});
        frame_pixels pixels;
        tarrow_test::capture_stderr([&] { pixels = session->frame(); });
        return pixels;
    }

    renderer_session* session = nullptr;
    uint32_t text = 0;
};

}

TEST_F(TextColourFaults, ColoursOfAGatherCutShortAreSentAgain)
{
    ASSERT_NO_FATAL_FAILURE(begin());
    frame_pixels white;
    tarrow_test::capture_stderr([&] { white = session->frame(); });
    const FaultRun clean = recolour_and_lengthen(0);
    const frame_pixels expected = shortened();
    ASSERT_GT(clean.attempted, 0u) << "the lengthened text grows the group's storage";
    ASSERT_FALSE(expected == white) << "the text is drawn in its new colour";
    for (uint64_t n = 1; n <= clean.attempted; ++n) {
        ASSERT_NO_FATAL_FAILURE(begin());
        const FaultRun run = recolour_and_lengthen(n);
        ASSERT_TRUE(run.failed());
        const frame_pixels got = shortened();
        EXPECT_TRUE(got == expected) << "allocation " << n << ":\n" << run.messages;
    }
}
