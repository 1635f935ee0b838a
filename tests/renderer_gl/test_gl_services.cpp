// render_module's registration on a real GL context: every service and
// event under its name with its signature, the window size services, and
// services that refuse a null argument vector without taking an id.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "capture_stderr.h"
#include "frame_checks.h"
#include "gl_harness.h"

namespace {

using tarrow_test::is_clear;
using tarrow_test::k_font_path;
using tarrow_test::renderer_session;
using tarrow_test::rgba;

// Compares the renderer's services and events, reached through a live session, with tables written
// out here. Each test loads its own session before it looks up or calls anything, so the ids it
// expects follow from its own calls alone. The first test matches type information as text, the
// second passes null arguments and then reads the next ids and a frame as evidence that nothing
// was made. The last sends file names to the font and sprite loaders and compares the returned id
// and the first logged line.
struct signature {
    const char* name;
    const char* return_type;
    // Held as std::string so that comparing with a C string compares the text, not the pointers;
    // empty for a service or event without arguments.
    std::vector<std::string> arguments;
};

TEST(GlServices, AreRegisteredWithTheEventsAndTheirSignatures)
{
    renderer_session session;
    ASSERT_TRUE(session.load());
    // The type names must match to the letter: sprite_create takes "char*" while text_group_create
    // takes "const char*".
    const signature services[] = {
        {"renderer_gl.window_width", "uint32_t", {}},
        {"renderer_gl.window_height", "uint32_t", {}},
        {"renderer_gl.shapes_2d_begin", "void", {}},
        {"renderer_gl.shapes_2d_end", "uint32_t", {}},
        {"renderer_gl.line_2d", "void", {"float", "float", "float", "float", "uint32_t"}},
        {"renderer_gl.box_2d", "void", {"float", "float", "float", "float", "uint32_t"}},
        {"renderer_gl.shapes_2d_destroy", "void", {"uint32_t"}},
        {"renderer_gl.shapes_2d_show", "void", {"uint32_t"}},
        {"renderer_gl.shapes_2d_hide", "void", {"uint32_t"}},
        {"renderer_gl.sprite_create", "uint32_t", {"char*", "uint16_t", "uint16_t", "uint16_t"}},
        {"renderer_gl.sprite_create_from_memory",
         "uint32_t",
         {"unsigned char*", "uint16_t", "uint16_t", "uint16_t", "uint16_t", "uint16_t"}},
        {"renderer_gl.sprite_destroy", "void", {"uint32_t"}},
        {"renderer_gl.text_group_create", "uint32_t", {"const char*", "uint32_t"}},
        {"renderer_gl.text_group_destroy", "void", {"uint32_t"}},
        {"renderer_gl.text_group_load_character_set", "void", {"uint32_t", "const wchar_t*"}},
        {"renderer_gl.text_create", "uint32_t", {"uint32_t", "char", "float", "float", "const wchar_t*"}},
        {"renderer_gl.text_destroy", "void", {"uint32_t", "uint32_t"}},
        {"renderer_gl.text_set_centered", "void", {"uint32_t", "char"}},
        {"renderer_gl.text_set_position", "void", {"uint32_t", "float", "float"}},
        {"renderer_gl.text_set_string", "void", {"const wchar_t*"}},
        {"renderer_gl.text_show", "void", {"uint32_t"}},
        {"renderer_gl.text_hide", "void", {"uint32_t"}},
        // Filled shapes.
        {"renderer_gl.fill_box_2d", "void", {"float", "float", "float", "float", "uint32_t"}},
        {"renderer_gl.fill_rounded_box_2d", "void", {"float", "float", "float", "float", "float", "uint32_t"}},
    };
    const signature events[] = {
        {"renderer_gl.close_window", "void", {}},
        {"renderer_gl.key_press", "void", {"uint32_t"}},
        {"renderer_gl.key_release", "void", {"uint32_t"}},
        {"renderer_gl.mouse_move", "void", {"double", "double"}},
        {"renderer_gl.mouse_button_press", "void", {"uint32_t"}},
        {"renderer_gl.mouse_button_release", "void", {"uint32_t"}},
        {"renderer_gl.mouse_scroll", "void", {"uint32_t", "uint32_t"}},
    };
    // An ASSERT that fails in here returns from the lambda only, so the loops below go on to the
    // remaining names.
    auto check = [](const signature& s, const call_type_info* info) {
        SCOPED_TRACE(s.name);
        ASSERT_NE(info, nullptr);
        EXPECT_STREQ(info->return_type_str, s.return_type);
        // The loop indexes s.arguments by the registered count, so the counts must agree first or
        // it could read past the vector.
        ASSERT_EQ(info->argument_count, s.arguments.size());
        for (uint32_t i = 0; i < info->argument_count; ++i) {
            EXPECT_EQ(info->argument_type_strs[i], s.arguments[i]);
        }
    };
    for (const signature& s : services) {
        service* svc = service_get(session.the_game(), s.name);
        // This must stop the test, because the next line reads type_info through the pointer.
        ASSERT_NE(svc, nullptr) << s.name;
        check(s, svc->type_info);
    }
    for (const signature& s : events) {
        event* evt = event_get(session.the_game(), s.name);
        ASSERT_NE(evt, nullptr) << s.name;
        check(s, evt->type_info);
    }
    EXPECT_EQ(session.call("renderer_gl.window_width"), 800u);
    EXPECT_EQ(session.call("renderer_gl.window_height"), 600u);
    EXPECT_NE(plugin_get(session.the_game(), "renderer_gl"), nullptr);
}

// Every service that takes arguments does nothing and answers 0 when called
// with a null argument vector.
TEST(GlServices, RefuseANullArgumentVector)
{
    renderer_session session;
    ASSERT_TRUE(session.load());
    // The table of the first test without the four services that take no arguments: window_width,
    // window_height, shapes_2d_begin and shapes_2d_end.
    const char* const with_arguments[] = {
        "renderer_gl.line_2d",
        "renderer_gl.box_2d",
        "renderer_gl.shapes_2d_destroy",
        "renderer_gl.shapes_2d_show",
        "renderer_gl.shapes_2d_hide",
        "renderer_gl.sprite_create",
        "renderer_gl.sprite_create_from_memory",
        "renderer_gl.sprite_destroy",
        "renderer_gl.text_group_create",
        "renderer_gl.text_group_destroy",
        "renderer_gl.text_group_load_character_set",
        "renderer_gl.text_create",
        "renderer_gl.text_destroy",
        "renderer_gl.text_set_centered",
        "renderer_gl.text_set_position",
        "renderer_gl.text_set_string",
        "renderer_gl.text_show",
        "renderer_gl.text_hide",
        "renderer_gl.fill_box_2d",
        "renderer_gl.fill_rounded_box_2d",
    };
    // With nothing open a line is dropped anyway, and the clear frame below would then prove
    // nothing about null arguments.
    session.call("renderer_gl.shapes_2d_begin"); // lines and boxes would land here
    for (const char* name : with_arguments) {
        service* svc = service_get(session.the_game(), name);
        ASSERT_NE(svc, nullptr) << name;
        // A service without arguments may run normally on a null vector, so one listed by mistake
        // is caught here.
        ASSERT_GT(svc->type_info->argument_count, 0u) << name;
        // A start value other than 0 tells an answer of 0 apart from a result that was never
        // written.
        uint32_t result = 0xFFFFFFFFu;
        svc->exec(svc, &result, nullptr);
        // A void service leaves the result alone, so line_2d keeps 0xFFFFFFFF, while sprite_create
        // must write 0.
        EXPECT_EQ(result, svc->type_info->return_type == TYPE_VOID ? 0xFFFFFFFFu : 0u) << name;
    }
    // Closing gives an id even with nothing inside, and 1 shows that the collection opened above
    // was still the open one.
    EXPECT_EQ(session.call("renderer_gl.shapes_2d_end"), 1u); // an empty collection
    const std::vector<rgba> frame = session.frame();
    EXPECT_TRUE(std::all_of(frame.begin(), frame.end(), is_clear));
    // Nothing took an id: each kind goes on from where it was.
    EXPECT_EQ(session.text_group(k_font_path, 9), 1u);
    // The first argument is the group made on the line before, so the two calls must stay in this
    // order.
    EXPECT_EQ(session.text(1, false, 0.0f, 0.0f, L"A"), 1u);
    EXPECT_EQ(session.sprite_from_memory(std::vector<rgba>(4, rgba{255, 0, 0, 255}), 2, 2), 2u); // 1: join.png
}

}

namespace {

// Images and fonts named by a service call are read from the game's asset
// folder only: a name outside is refused with one line, the same whether
// its file exists or not, and nothing is made.
TEST(GlAssets, NamesOutsideTheGamesFolderAreRefusedAlikeWhetherTheyExist)
{
    tarrow_test::renderer_session session;
    ASSERT_TRUE(session.load());
    // A real font is copied next to the session's folder, so the first name below leads to an
    // existing, loadable file and the second to none.
    tarrow_test::run("cp '" + session.directory() + "/" + tarrow_test::k_font_path + "' '" + session.directory() +
                     "/../tarrow-outside-font.ttf'");
    // Absolute, yet it still contains "..", and the table expects that reason for it rather than
    // the one for absolute names.
    const std::string absolute_out = session.directory() + "/../tarrow-outside-font.ttf";
    const struct {
        std::string name;
        const char* why;
    } cases[] = {
        {"../tarrow-outside-font.ttf", "\"..\" leads out of the asset folders"},
        {"../tarrow-no-such-font.ttf", "\"..\" leads out of the asset folders"},
        {absolute_out, "\"..\" leads out of the asset folders"},
        {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "an absolute name must lie inside an asset folder"},
        {"/usr/share/fonts/no-such-font.ttf", "an absolute name must lie inside an asset folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string refusal = "[warning] localhost/renderer_gl: Refused to open \"" + c.name + "\": " + c.why;
        std::string log = tarrow_test::capture_stderr([&] { EXPECT_EQ(session.text_group(c.name.c_str(), 9), 0u); });
        // When the log has no newline, find gives npos and substr takes the whole text.
        EXPECT_EQ(log.substr(0, log.find('\n')), refusal);
        // The same text is expected from the sprite loader, although the copied file is a font:
        // the refusal concerns the name, not the contents.
        log = tarrow_test::capture_stderr([&] { EXPECT_EQ(session.sprite_from_file(c.name.c_str()), 0u); });
        EXPECT_EQ(log.substr(0, log.find('\n')), refusal);
    }
    // The loop uses only EXPECT, which does not leave the test, so the copy is removed even after
    // a failed case.
    tarrow_test::run("rm -f '" + absolute_out + "'");
    // The game's own font still loads.
    EXPECT_NE(session.text_group(tarrow_test::k_font_path, 9), 0u);
}

}
