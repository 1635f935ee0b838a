// render_module's start and stop: what a start logs, a second start after a
// stop, shader files and images that are missing or broken, and a start
// without a display.
#include <dlfcn.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "capture_stderr.h"
#include "frame_checks.h"
#include "gl_harness.h"
#include "test_scene.h"

namespace {

using tarrow_test::capture_stderr;
using tarrow_test::is;
using tarrow_test::is_clear;
using tarrow_test::is_white;
using tarrow_test::k_font_path;
using tarrow_test::pixel_at;
using tarrow_test::pixel_box;
using tarrow_test::pixel_is;
using tarrow_test::renderer_session;
using tarrow_test::rgba;
using tarrow_test::run;
using tarrow_test::session_options;
using tarrow_test::write_png;
using testing::HasSubstr;
using testing::Not;

std::string module_path() { return std::string(TARROW_MODULE_DIR_PATH) + "/render_module.so"; }

TEST(GlLifecycle, StartLogsOnlyProgress)
{
    renderer_session session;
    bool loaded = false;
    const std::string log = capture_stderr([&] { loaded = session.load(); });
    ASSERT_TRUE(loaded);
    // The passes start in order, each compiling its vertex shader first.
    size_t last = 0;
    for (const char* file : {"line_2d", "text_2d", "sprite"}) {
        for (const char* suffix : {".vsh", ".fsh"}) {
            const size_t at = log.find(std::string("compiling shader: \"fx/") + file + suffix + "\"");
            ASSERT_NE(at, std::string::npos) << file << suffix;
            EXPECT_GT(at, last) << file << suffix;
            last = at;
        }
    }
    EXPECT_THAT(log, HasSubstr("Initialising freetype"));
    EXPECT_THAT(log, Not(HasSubstr("[error]")));
    size_t links = 0;
    for (size_t at = log.find("linking program"); at != std::string::npos; at = log.find("linking program", at + 1)) {
        ++links;
    }
    EXPECT_EQ(links, 3u);
}

TEST(GlLifecycle, SecondStartAfterStopKeepsCountingAndDrawsAfresh)
{
    renderer_session session;
    ASSERT_TRUE(session.load());
    const uint32_t old_box = pixel_box(session, {100, 100, 199, 199});
    const uint32_t group = session.text_group(k_font_path, 9);
    session.load_character_set(group, L"A");
    const uint32_t text = session.text(group, false, 0.0f, 0.0f, L"A");
    const uint32_t sprite = session.sprite_from_memory(std::vector<rgba>(4, rgba{255, 0, 0, 255}), 2, 2);
    EXPECT_EQ(old_box, 1u);
    EXPECT_EQ(group, 1u);
    EXPECT_EQ(text, 1u);
    EXPECT_EQ(sprite, 2u);

    void* module = dlopen(module_path().c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(module, nullptr);
    auto stop = reinterpret_cast<void (*)(game*)>(dlsym(module, "plugin_stop"));
    auto start = reinterpret_cast<int (*)(game*)>(dlsym(module, "plugin_start"));
    ASSERT_NE(stop, nullptr);
    ASSERT_NE(start, nullptr);
    stop(session.the_game());
    session.render(); // the listener stays registered; a stopped renderer draws nothing
    ASSERT_EQ(start(session.the_game()), 1);
    dlclose(module);

    // The objects of the first run are gone; their ids are not handed out again.
    session.by_id("renderer_gl.text_show", text);
    EXPECT_EQ(pixel_box(session, {620, 460, 719, 559}), 2u);
    const uint32_t new_group = session.text_group(k_font_path, 9);
    EXPECT_EQ(new_group, 2u);
    session.load_character_set(new_group, L"A");
    EXPECT_EQ(session.text(new_group, false, 0.0f, 0.0f, L"A"), 2u);
    EXPECT_EQ(session.sprite_from_memory(std::vector<rgba>(4, rgba{0, 255, 0, 255}), 2, 2), 4u); // 3: join.png
    const std::vector<rgba> frame = session.frame();
    EXPECT_TRUE(pixel_is(frame, 620, 500, is_white, "white (the new box)"));
    EXPECT_TRUE(pixel_is(frame, 100, 150, is_clear, "the clear colour (the old box)"));
    EXPECT_TRUE(is(pixel_at(frame, 400, 250), 0, 255, 0));
}

// A missing file is logged; an empty one is read (its buffer released) and
// compiled. Either way the program fails to link and the start goes on.
TEST(GlLifecycle, BrokenShaderFileIsLoggedAndStartStillSucceeds)
{
    struct broken_case {
        bool empty; // else missing
        const char* logged;
        const char* not_logged;
        const char* named; // the line naming the shader when the driver says nothing
    };
    const broken_case cases[] = {
        {false, "failed to load file \"fx/sprite.fsh\"", "compiling shader: \"fx/sprite.fsh\"",
         "[error] localhost/renderer_gl: Shader \"fx/sprite.fsh\" was not compiled: its file could not be read\n"},
        {true, "compiling shader: \"fx/sprite.fsh\"", "failed to load file", "renderer_gl: "},
    };
    for (const broken_case& c : cases) {
        SCOPED_TRACE(c.empty ? "empty" : "missing");
        session_options options;
        (c.empty ? options.empty_fx : options.omit_fx) = {"sprite.fsh"};
        renderer_session session(options);
        bool loaded = false;
        const std::string log = capture_stderr([&] { loaded = session.load(); });
        ASSERT_TRUE(loaded);
        EXPECT_THAT(log, HasSubstr("compiling shader: \"fx/sprite.vsh\""));
        EXPECT_THAT(log, HasSubstr(c.logged));
        EXPECT_THAT(log, Not(HasSubstr(c.not_logged)));
        EXPECT_THAT(log, HasSubstr(c.named));
        // Every error line says something.
        EXPECT_THAT(log, Not(testing::ContainsRegex("\\[error\\] localhost/renderer_gl: *\n")));
        EXPECT_THAT(log, HasSubstr("================= Vertex Shader Dump ================="));
        EXPECT_THAT(log, HasSubstr("uniform vec2 spritePosition;")); // the dumped source
        // The sprite pass draws nothing; the other passes still work.
        session.sprite_from_memory(std::vector<rgba>(4, rgba{255, 0, 0, 255}), 2, 2);
        pixel_box(session, {200, 150, 599, 449});
        const std::vector<rgba> frame = session.frame();
        EXPECT_TRUE(pixel_is(frame, 200, 300, is_white, "white"));
        EXPECT_TRUE(pixel_is(frame, 400, 300, is_clear, "the clear colour"));
    }
}

TEST(GlLifecycle, MissingImagesAreLoggedAndStartStillSucceeds)
{
    session_options options;
    options.join_image = false;
    renderer_session session(options);
    bool loaded = false;
    const std::string log = capture_stderr([&] {
        loaded = session.load();
        if (loaded) {
            EXPECT_EQ(session.sprite_from_file("menu/none.png"), 0u);
            run("echo 'not an image' > notes.png");
            EXPECT_EQ(session.sprite_from_file("notes.png"), 0u);
            // A JPEG whose Huffman table lists 17 codes of each length,
            // more than the decoder's table holds.
            run("printf '\\377\\330\\377\\304\\001\\043\\000' > crafted.jpg && "
                "printf '\\021%.0s' $(seq 16) >> crafted.jpg && head -c 272 /dev/zero >> crafted.jpg");
            EXPECT_EQ(session.sprite_from_file("crafted.jpg"), 0u);
            // Wider than the largest texture the GL makes (16384 on llvmpipe).
            ASSERT_TRUE(write_png("wide.png", std::vector<rgba>(16385, rgba{255, 0, 0, 255}), 16385, 1));
            EXPECT_EQ(session.sprite_from_file("wide.png"), 0u);
        }
    });
    ASSERT_TRUE(loaded);
    EXPECT_THAT(log, HasSubstr("Failed to load image: \"menu/join/join.png\""));
    EXPECT_THAT(log, HasSubstr("Failed to load image: \"menu/none.png\""));
    EXPECT_THAT(log, HasSubstr("Failed to load image: \"notes.png\""));
    EXPECT_THAT(log, HasSubstr("Image \"notes.png\" not decoded: not an image the decoder reads"));
    EXPECT_THAT(log, HasSubstr("Failed to load image: \"crafted.jpg\""));
    EXPECT_THAT(log, HasSubstr("Image \"crafted.jpg\" not decoded: a JPEG Huffman table lists more than 256 codes"));
    EXPECT_THAT(log, HasSubstr("Image \"wide.png\" not decoded: a side longer than the largest texture"));

    // A file that decodes, then the next unused id.
    ASSERT_TRUE(write_png("red.png", std::vector<rgba>(2 * 2, rgba{255, 0, 0, 255}), 2, 2));
    EXPECT_EQ(session.sprite_from_file("red.png"), 1u);
    EXPECT_EQ(session.sprite_from_memory(std::vector<rgba>(1, rgba{0, 0, 255, 255}), 1, 1), 2u);
    EXPECT_TRUE(is(pixel_at(session.frame(), 400, 300), 0, 0, 255));
}

// GLFW starts without the X input method's compose table (the renderer
// takes no text input) and leaves the environment as it found it: with no
// compose file named, none named after the start; one the player named,
// still named. Keys still arrive (the input tests press them).
TEST(GlLifecycle, TheStartLeavesTheComposeFileSettingAsItWas)
{
    for (const char* named : {static_cast<const char*>(nullptr), "/nonexistent/Compose"}) {
        SCOPED_TRACE(named != nullptr ? named : "none named");
        if (named != nullptr) {
            setenv("XCOMPOSEFILE", named, 1);
        } else {
            unsetenv("XCOMPOSEFILE");
        }
        renderer_session session;
        ASSERT_TRUE(session.load());
        const char* after = getenv("XCOMPOSEFILE");
        if (named != nullptr) {
            ASSERT_NE(after, nullptr);
            EXPECT_STREQ(after, named);
        } else {
            EXPECT_EQ(after, nullptr);
        }
        unsetenv("XCOMPOSEFILE");
    }
}

TEST(GlLifecycle, NoDisplayFailsTheStart)
{
    const std::string display = getenv("DISPLAY");
    unsetenv("DISPLAY");
    renderer_session session;
    const std::string log = capture_stderr([&] { EXPECT_FALSE(session.load()); });
    setenv("DISPLAY", display.c_str(), 1);
    EXPECT_THAT(log, HasSubstr("Failed to initialise glfw"));
    EXPECT_EQ(service_get(session.the_game(), "renderer_gl.box_2d"), nullptr); // rolled back
}

}

// The game setting "start_image": only "false" starts the renderer without
// menu/join/join.png, whose sprite otherwise takes id 1.
struct start_image_case {
    const char* setting; // null: not set
    uint32_t next_sprite;
};

TEST(GlLifecycle, TheStartImageIsLoadedUnlessTheGameSettingSaysFalse)
{
    const start_image_case cases[] = {{nullptr, 2u}, {"true", 2u}, {"no", 2u}, {"false", 1u}};
    for (const start_image_case& c : cases) {
        SCOPED_TRACE(c.setting != nullptr ? c.setting : "not set");
        renderer_session session;
        if (c.setting != nullptr) {
            ASSERT_EQ(game_set_setting(session.the_game(), "start_image", c.setting), 1);
        }
        bool loaded = false;
        capture_stderr([&] { loaded = session.load(); });
        ASSERT_TRUE(loaded);
        EXPECT_EQ(session.sprite_from_memory(std::vector<rgba>(4, rgba{0, 255, 0, 255}), 2, 2), c.next_sprite);
    }
}
