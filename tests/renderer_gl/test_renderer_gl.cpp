// render_module on a real GL context: loaded through the framework into a
// game, driven through its services and the "render" event, checked on the
// pixels of the frames it presents and on the events it fires for input
// that xdotool sends to its window.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <stdlib.h>

#include <algorithm>
#include <string>

#include "stb_image_decoder.h" /* to read the screenshot back */

#include "gl_harness.h"
#include "tarrow/yaml.h"
#include "screenshot.h"
#include "test_scene.h"
#include "x11_helper.h"

namespace {

using testing::HasSubstr;
using testing::Not;

// Only the three colour channels are compared by is_clear, so the alpha given here plays no part
// in the checks.
constexpr rgba k_clear = {0, 0, 102, 0};

// An exact match on purpose of the three channels: a pixel that is even slightly blended with
// something drawn no longer counts as clear.
bool is_clear(rgba p) { return p.r == k_clear.r && p.g == k_clear.g && p.b == k_clear.b; }
// Leaves a little room below 255, unlike is_clear and is, which want exact values.
bool is_white(rgba p) { return p.r >= 250 && p.g >= 250 && p.b >= 250; }
bool is(rgba p, uint8_t r, uint8_t g, uint8_t b) { return p.r == r && p.g == g && p.b == b; }
// Glyph coverage over the dark blue background shows in the red channel.
bool is_ink(rgba p) { return p.r > 60; }

::testing::AssertionResult pixel_is(const std::vector<rgba>& frame, int x, int y, bool (*check)(rgba),
                                    const char* what)
{
    // Rows count from the bottom of the window, so y = 0 is the lowest row and y = 599 the top
    // one.
    const rgba p = pixel_at(frame, x, y);
    // The check is a plain function pointer; a lambda can be passed too as long as it captures
    // nothing, as half_white does further down.
    if (check(p)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is (" << int(p.r) << ", " << int(p.g)
                                         << ", " << int(p.b) << "), not " << what;
}

// The bounding box and number of the pixels handed to add. It starts inside out (x0 above x1), so
// the first pixel sets all four bounds: add(5, 7) on a fresh extent gives x0 = x1 = 5 and y0 = y1
// = 7. With count 0 the bounds mean nothing, so tests look at count before they use them.
struct extent {
    int x0 = 100000, y0 = 100000, x1 = -1, y1 = -1;
    int count = 0;
    void add(int x, int y)
    {
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
        ++count;
    }
};

// Where pixels passing check lie inside the rectangle (edges excluded).
extent find(const std::vector<rgba>& frame, const pixel_rect& r, bool (*check)(rgba))
{
    extent e;
    // Both loops run strictly between the edges, so a box outline drawn on the rectangle itself is
    // not counted. For {0, 450, 799, 599} the rows are 451 to 598 and the columns 1 to 798; a
    // caller that wants the edge pixels as well has to widen the rectangle by one on each side.
    for (int y = r.y0 + 1; y < r.y1; ++y) {
        for (int x = r.x0 + 1; x < r.x1; ++x) {
            if (check(pixel_at(frame, x, y))) {
                e.add(x, y);
            }
        }
    }
    // An extent with count 0 comes back when nothing passes, or when the rectangle has no inside.
    return e;
}

// Must name the same file the framework loaded, because the lifecycle test asks dlopen for the
// copy already in the process.
std::string module_path() { return std::string(TARROW_MODULE_DIR_PATH) + "/render_module.so"; }

// --- registration -----------------------------------------------------------

struct signature {
    const char* name;
    const char* return_type;
    // The type names as registered, in call order; an empty list stands for a service or event
    // that takes nothing.
    std::vector<std::string> arguments;
};

// Looks up each listed name in the game and compares the type strings it was registered with. The
// check runs one way: a service or event that is registered but not listed here does not fail the
// test, so new ones have to be added by hand.
TEST(GlRenderer, RegistersTheServicesAndEvents)
{
    renderer_session session;
    ASSERT_TRUE(session.load());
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
    // An ASSERT inside this lambda leaves the lambda and not the test, so one bad signature is
    // reported and the loops below go on to the next.
    auto check = [](const signature& s, const call_type_info* info) {
        SCOPED_TRACE(s.name);
        ASSERT_NE(info, nullptr);
        EXPECT_STREQ(info->return_type_str, s.return_type);
        // Has to be fatal: the loop below runs to the registered count and would read past the end
        // of s.arguments if that were larger.
        ASSERT_EQ(info->argument_count, s.arguments.size());
        for (uint32_t i = 0; i < info->argument_count; ++i) {
            // The right-hand side is a std::string, so this compares the text of the type names
            // and not two pointers.
            EXPECT_EQ(info->argument_type_strs[i], s.arguments[i]);
        }
    };
    for (const signature& s : services) {
        service* svc = service_get(session.the_game(), s.name);
        // Stops the test here, before type_info is read through a null service.
        ASSERT_NE(svc, nullptr) << s.name;
        check(s, svc->type_info);
    }
    for (const signature& s : events) {
        event* evt = event_get(session.the_game(), s.name);
        ASSERT_NE(evt, nullptr) << s.name;
        check(s, evt->type_info);
    }
    // The pixel positions throughout these tests are worked out for a window of 800 by 600.
    EXPECT_EQ(session.call("renderer_gl.window_width"), 800u);
    EXPECT_EQ(session.call("renderer_gl.window_height"), 600u);
    EXPECT_NE(plugin_get(session.the_game(), "renderer_gl"), nullptr);
}

// Every service that takes arguments does nothing and answers 0 when called
// with a null argument vector.
TEST(GlRenderer, ServicesRefuseANullArgumentVector)
{
    renderer_session session;
    ASSERT_TRUE(session.load());
    // Each entry must take at least one argument, which the loop asserts; the services that take
    // none have nothing to refuse and are left out.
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
    };
    session.call("renderer_gl.shapes_2d_begin"); // lines and boxes would land here
    for (const char* name : with_arguments) {
        service* svc = service_get(session.the_game(), name);
        ASSERT_NE(svc, nullptr) << name;
        ASSERT_GT(svc->type_info->argument_count, 0u) << name;
        // A value that no refusing service would answer, so that a stored 0 can be told from a
        // result that was not written.
        uint32_t result = 0xFFFFFFFFu;
        // Goes to exec directly, so that the service receives the null vector and the result
        // pointer exactly as given here.
        svc->exec(svc, &result, nullptr);
        // A void service must leave the result as it was, while one with a return type must store
        // 0.
        EXPECT_EQ(result, svc->type_info->return_type == TYPE_VOID ? 0xFFFFFFFFu : 0u) << name;
    }
    // The answer 1 shows that the collection opened above was still open, since ending with
    // nothing open answers 0.
    EXPECT_EQ(session.call("renderer_gl.shapes_2d_end"), 1u); // an empty collection
    const std::vector<rgba> frame = session.frame();
    // Looks at the whole frame, because something drawn by mistake could land anywhere in it.
    EXPECT_TRUE(std::all_of(frame.begin(), frame.end(), is_clear));
    // Nothing took an id: each kind goes on from where it was.
    EXPECT_EQ(session.text_group(k_font_path, 9), 1u);
    // Uses group 1, the id the line above has just been given.
    EXPECT_EQ(session.text(1, false, 0.0f, 0.0f, L"A"), 1u);
    EXPECT_EQ(session.sprite_from_memory(std::vector<rgba>(4, rgba{255, 0, 0, 255}), 2, 2), 2u); // 1: join.png
}

// Reads the order of the start from the positions of its messages in the captured log.
TEST(GlRenderer, StartLogsOnlyProgress)
{
    renderer_session session;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(session.load());
    const std::string log = testing::internal::GetCapturedStderr();
    // The passes start in order, each compiling its vertex shader first.
    size_t last = 0;
    // Gives six files in the expected order: line_2d.vsh, line_2d.fsh, text_2d.vsh and so on to
    // sprite.fsh.
    for (const char* file : {"line_2d", "text_2d", "sprite"}) {
        for (const char* suffix : {".vsh", ".fsh"}) {
            // Searches from the start of the log each time and not from the last hit, so that a
            // file compiled too early is found and reported as out of order instead of missing.
            const size_t at = log.find(std::string("compiling shader: \"fx/") + file + suffix + "\"");
            // Comes before the order check, because npos is the largest size_t and would pass as
            // later than anything.
            ASSERT_NE(at, std::string::npos) << file << suffix;
            // As last begins at 0, the first file's message must also have some other output
            // before it.
            EXPECT_GT(at, last) << file << suffix;
            last = at;
        }
    }
    EXPECT_THAT(log, HasSubstr("Initialising freetype"));
    EXPECT_THAT(log, Not(HasSubstr("[error]")));
    size_t links = 0;
    // Going on from at + 1 steps past the hit just counted; searching from at again would find the
    // same one for ever.
    for (size_t at = log.find("linking program"); at != std::string::npos; at = log.find("linking program", at + 1)) {
        ++links;
    }
    // One program for each of the three shader pairs named above.
    EXPECT_EQ(links, 3u);
}

// --- shapes -----------------------------------------------------------------

TEST(GlShapes, BoxOutlineOverTheClearColour)
{
    renderer_session session;
    ASSERT_TRUE(session.load());
    // The middle half of the window each way. The bounds are the pixels the outline itself covers:
    // columns 200 and 599, rows 150 and 449.
    const pixel_rect r = {200, 150, 599, 449};
    const uint32_t id = pixel_box(session, r);
    EXPECT_EQ(id, 1u);
    std::vector<rgba> frame = session.frame();

    // At least one point on each side of the box, some of them away from the middle, so that a
    // side cut short is noticed.
    const int edges[][2] = {{200, 300}, {599, 300}, {400, 150}, {400, 449}, {250, 150}, {200, 400}, {599, 170}};
    for (const auto& e : edges) {
        EXPECT_TRUE(pixel_is(frame, e[0], e[1], is_white, "white"));
    }
    // Two pixels inside and outside each side, such as columns 202 and 198 around the left one at
    // 200, then points far away. The pixels right next to the outline are not tested.
    const int clear[][2] = {{400, 300}, {202, 300}, {597, 300}, {400, 152}, {400, 447}, {198, 300}, {601, 300},
                            {400, 148}, {400, 451}, {0, 0},     {799, 599}, {5, 590}};
    for (const auto& c : clear) {
        EXPECT_TRUE(pixel_is(frame, c[0], c[1], is_clear, "the clear colour"));
    }
    // As find leaves the edges out, this scans columns 202 to 597 and rows 152 to 447, the same
    // two-pixel distance as the points above.
    EXPECT_EQ(find(frame, {201, 151, 598, 448}, is_white).count, 0); // nothing inside

    // Hidden: gone; shown again: back, unchanged.
    session.by_id("renderer_gl.shapes_2d_hide", id);
    frame = session.frame();
    EXPECT_TRUE(pixel_is(frame, 200, 300, is_clear, "the clear colour (hidden)"));
    session.by_id("renderer_gl.shapes_2d_show", id);
    frame = session.frame();
    EXPECT_TRUE(pixel_is(frame, 200, 300, is_white, "white (shown again)"));
    EXPECT_TRUE(pixel_is(frame, 400, 449, is_white, "white (shown again)"));

    session.by_id("renderer_gl.shapes_2d_destroy", id);
    session.by_id("renderer_gl.shapes_2d_destroy", id); // gone already: nothing
    // An id that was not handed out; the call must be ignored and not touch another collection.
    session.by_id("renderer_gl.shapes_2d_show", 77);
    frame = session.frame();
    EXPECT_TRUE(pixel_is(frame, 200, 300, is_clear, "the clear colour (destroyed)"));
    // The second collection gets 2 although the first is gone: the id of a destroyed collection is
    // not used again.
    EXPECT_EQ(pixel_box(session, r), 2u);
}

TEST(GlShapes, LinesNeedAnOpenCollectionAndKeepTheirColour)
{
    renderer_session session;
    ASSERT_TRUE(session.load());
    // Services take the addresses of their arguments, so each value needs a variable that lives
    // through the call.
    float x1 = pixel_x(100);
    float y = pixel_y(100);
    float x2 = pixel_x(700);
    // Colours are packed as red, green, blue, alpha from the highest byte down, so this is opaque
    // red and 0x0000FFFF further down is opaque blue.
    uint32_t red = 0xFF0000FFu;
    session.call("renderer_gl.line_2d", {&x1, &y, &x2, &y, &red}); // nothing open: dropped
    // With nothing open the answer is 0, which is therefore no collection's id.
    EXPECT_EQ(session.call("renderer_gl.shapes_2d_end"), 0u);
    session.call("renderer_gl.shapes_2d_begin");
    session.call("renderer_gl.shapes_2d_begin"); // joins the open one
    session.call("renderer_gl.line_2d", {&x1, &y, &x2, &y, &red});
    // The first id of all: neither the dropped line nor the refused end has used one up.
    EXPECT_EQ(session.call("renderer_gl.shapes_2d_end"), 1u);
    // One end closes the collection however often it was begun; the begins do not nest.
    EXPECT_EQ(session.call("renderer_gl.shapes_2d_end"), 0u);
    const std::vector<rgba> frame = session.frame();
    EXPECT_TRUE(is(pixel_at(frame, 400, 100), 255, 0, 0));
    // Two rows above the line, so its neighbouring row is left untested as in the box test.
    EXPECT_TRUE(is_clear(pixel_at(frame, 400, 102)));
}

// Stacks full-width lines of different colours on the same pixels, so that the colour of a single
// pixel tells which visible collection was drawn last.
TEST(GlShapes, OverlappingCollectionsDrawInListOrder)
{
    renderer_session session;
    ASSERT_TRUE(session.load());
    // Every collection is one line along row 100; the last drawn shows.
    auto line = [&session](uint32_t colour) {
        float x1 = pixel_x(100);
        float y = pixel_y(100);
        float x2 = pixel_x(700);
        session.call("renderer_gl.shapes_2d_begin");
        session.call("renderer_gl.line_2d", {&x1, &y, &x2, &y, &colour});
        // Hands back the id of the new collection, which the steps below use to hide, show and
        // destroy it.
        return session.call("renderer_gl.shapes_2d_end");
    };
    // Draws a new frame at each call, so the answer reflects the hides, shows and destroys made
    // just before.
    auto shown = [&session]() { return pixel_at(session.frame(), 400, 100); };
    const uint32_t red = line(0xFF0000FFu);
    const uint32_t green = line(0x00FF00FFu);
    const uint32_t blue = line(0x0000FFFFu);
    EXPECT_TRUE(is(shown(), 0, 0, 255));

    session.by_id("renderer_gl.shapes_2d_hide", blue);
    EXPECT_TRUE(is(shown(), 0, 255, 0));
    session.by_id("renderer_gl.shapes_2d_show", blue);
    // Showing a collection puts it back in its old place in the order, here on top of green.
    EXPECT_TRUE(is(shown(), 0, 0, 255));

    // Destroying the first moves the last into its place: blue, then green.
    session.by_id("renderer_gl.shapes_2d_destroy", red);
    // Green shows because blue has moved to the front of the list and is drawn first. If the list
    // had closed up in order, green then blue, the pixel would be blue.
    EXPECT_TRUE(is(shown(), 0, 255, 0));
    session.by_id("renderer_gl.shapes_2d_hide", green);
    // Blue has been drawn all along under green and appears once green is hidden.
    EXPECT_TRUE(is(shown(), 0, 0, 255));
    // A collection made after the first frames is drawn after the others.
    line(0xFFFFFFFFu);
    // Green is still hidden here, so the check below shows it again to prove that white really
    // lies above it.
    EXPECT_TRUE(is(shown(), 255, 255, 255));
    session.by_id("renderer_gl.shapes_2d_show", green);
    // The order is now blue, green, white: coming back into view does not carry green past the
    // newer collection.
    EXPECT_TRUE(is(shown(), 255, 255, 255));
}

// --- sprites ----------------------------------------------------------------

TEST(GlSprites, ImageQuartersLandInPlace)
{
    renderer_session session;
    ASSERT_TRUE(session.load());
    // A square image is drawn over half the window each way, columns 200 to 599 and rows 150 to
    // 449, so its four quarters meet near column 400 and row 300.
    const uint32_t id = session.sprite_from_memory(quarters_image(), k_quarters_size, k_quarters_size);
    EXPECT_EQ(id, 2u); // menu/join/join.png took the first id
    const std::vector<rgba> frame = session.frame();
    struct { int x, y; uint8_t r, g, b; } cases[] = {
        {300, 400, 255, 0, 0},   {260, 400, 255, 0, 0},     {500, 400, 0, 255, 0},
        {300, 200, 0, 0, 255},   {500, 200, 255, 255, 255}, {540, 190, 255, 255, 255},
        // The borders keep their own colour: filtering does not wrap round.
        {200, 449, 255, 0, 0},   {599, 449, 0, 255, 0},     {200, 150, 0, 0, 255},
        {599, 150, 255, 255, 255},
    };
    for (const auto& c : cases) {
        // The first six cases lie well inside a quarter, two of them in the same red one; the last
        // four are the outermost corner pixels of the sprite.
        const rgba p = pixel_at(frame, c.x, c.y);
        EXPECT_TRUE(is(p, c.r, c.g, c.b)) << c.x << ", " << c.y << ": " << int(p.r) << " " << int(p.g) << " "
                                          << int(p.b);
    }
    // Four or five pixels beyond each side of the sprite, for instance column 195 with the sprite
    // starting at 200.
    for (const auto& c : {std::pair{195, 300}, {604, 300}, {400, 145}, {400, 454}}) {
        EXPECT_TRUE(pixel_is(frame, c.first, c.second, is_clear, "the clear colour"));
    }

    session.by_id("renderer_gl.sprite_destroy", id);
    // A second destroy of the same id must do nothing.
    session.by_id("renderer_gl.sprite_destroy", id);
    EXPECT_TRUE(pixel_is(session.frame(), 300, 400, is_clear, "the clear colour (destroyed)"));
}

TEST(GlSprites, WideImageKeepsItsProportionAndLaterSpritesCover)
{
    renderer_session session;
    ASSERT_TRUE(session.load());
    // The longer side of an image gets 1.0 of the window's 2.0 units and the other follows the
    // proportion: 4 by 2 gives a height of 2 / 4 = 0.5, which is 150 of the 600 rows.
    session.sprite_from_memory(std::vector<rgba>(4 * 2, rgba{0, 255, 0, 255}), 4, 2); // 1.0 x 0.5
    // 0.25 of 2.0 units is 100 of the 800 columns, 350 to 449 around the centre, so column 400
    // lies in both sprites and column 300 only in the wide one.
    session.sprite_from_memory(std::vector<rgba>(1 * 4, rgba{255, 0, 0, 255}), 1, 4); // 0.25 x 1.0, on top
    const std::vector<rgba> frame = session.frame();
    EXPECT_TRUE(is(pixel_at(frame, 400, 300), 255, 0, 0));  // the later sprite
    EXPECT_TRUE(is(pixel_at(frame, 300, 300), 0, 255, 0));  // the wide one beside it
    EXPECT_TRUE(is(pixel_at(frame, 300, 370), 0, 255, 0));  // 0.5 high: rows 225..374
    // Six rows above the top of the wide sprite and beside the tall one. An image stretched to a
    // square would cover this pixel.
    EXPECT_TRUE(is_clear(pixel_at(frame, 300, 380)));
    EXPECT_TRUE(is(pixel_at(frame, 400, 440), 255, 0, 0));  // the tall one reaches 150..449
}

// --- text -------------------------------------------------------------------

TEST(GlText, CentredCaptionSitsInsideItsButton)
{
    renderer_session session;
    ASSERT_TRUE(session.load());
    const uint32_t group = session.text_group(k_font_path, 9);
    EXPECT_EQ(group, 1u);
    // The characters have to be loaded before the texts are made, since a text looks its glyphs up
    // when it is created.
    session.load_character_set(group, nullptr);
    // The position is the top left corner of a text that is not centred: the checks below expect
    // the ink to start at column 100 and to stay at or below row 560.
    const uint32_t plain = session.text(group, false, edge_x(100), edge_y(560), L"Tarrow");
    EXPECT_EQ(plain, 1u);
    const pixel_rect button = {260, 250, 539, 349};
    // Halfway between the outermost rows of the button, (250 + 349) / 2 = row 299.5, in window
    // units.
    const float centre_y = (pixel_y(button.y0) + pixel_y(button.y1)) * 0.5f;
    // The text hangs down from its position, so it starts above the middle of the button: 0.02
    // units are 0.02 * 300 = 6 pixels. For a centred text x is the middle of the line, and 0.0 the
    // middle of the window.
    const uint32_t centred = session.text(group, true, 0.0f, centre_y + 0.02f, L"Tarrow");
    EXPECT_EQ(centred, 2u);
    pixel_box(session, button, 0x0000FFFFu); // blue: not taken for ink
    const std::vector<rgba> frame = session.frame();

    // The rectangle starts well above the button, so only the plain text is measured.
    const extent line = find(frame, {0, 450, 799, 599}, is_ink);
    // Fatal, since the bounds tested below mean nothing without ink.
    ASSERT_GT(line.count, 100);
    EXPECT_NEAR(line.x0, 100, 1);
    EXPECT_LE(line.y1, 560);
    EXPECT_GT(line.y0, 500);
    // The same word drawn at the left serves as the measure for the centred one, so no glyph width
    // has to be written down here.
    const int width = line.x1 - line.x0 + 1;

    // Every caption pixel lies inside the button, centred on 400. Glyphs are
    // drawn at half their atlas size, and the line's measure includes a gap
    // of 3 atlas pixels (1.5 window pixels) after the last glyph.
    const extent caption = find(frame, {0, 150, 799, 449}, is_ink);
    // Counts again within the button alone; the two counts can agree only if no ink lies in the
    // larger area outside it.
    const extent inside = find(frame, button, is_ink);
    EXPECT_EQ(inside.count, caption.count);
    // Leaves at least one free column between the ink and the outline: the outline is at 260, so
    // ink may start at 262. The next three lines ask the same of the other sides.
    EXPECT_GT(inside.x0, button.x0 + 1);
    EXPECT_LT(inside.x1, button.x1 - 1);
    EXPECT_GT(inside.y0, button.y0 + 1);
    EXPECT_LT(inside.y1, button.y1 - 1);
    EXPECT_NEAR(inside.x1 - inside.x0 + 1, width, 1);
    // The gap after the last glyph is part of the centred width, so the ink sits a little to the
    // left. For a width of 60 the line measures 61.5 and the ink should start at 400 - 30.75 =
    // 369.25, give or take 1.5.
    EXPECT_NEAR(inside.x0, 400.0 - (width + 1.5) / 2.0, 1.5);
}

TEST(GlText, HiddenTextIsAbsentAndDestroyedTextGone)
{
    renderer_session session;
    ASSERT_TRUE(session.load());
    const uint32_t group = session.text_group(k_font_path, 9);
    session.load_character_set(group, L"Hi");
    // Both texts start at the same column and lie a whole number of rows apart, so their glyphs
    // fall on the pixels alike and their ink can be compared exactly.
    const uint32_t first = session.text(group, false, pixel_x(100), pixel_y(500), L"Hi");
    const uint32_t second = session.text(group, false, pixel_x(100), pixel_y(200), L"Hi");
    const pixel_rect upper = {0, 300, 799, 599};
    const pixel_rect lower = {0, 0, 799, 299};
    std::vector<rgba> frame = session.frame();
    // The measure for the rest of the test: a text that comes back must show this very number of
    // pixels.
    const int ink = find(frame, upper, is_ink).count;
    ASSERT_GT(ink, 50);
    EXPECT_EQ(find(frame, lower, is_ink).count, ink);

    session.by_id("renderer_gl.text_hide", first);
    // Ids 0 and 99 name no text. Neither call may disturb the others, so the first must stay
    // hidden and the second visible.
    session.by_id("renderer_gl.text_hide", 0);
    session.by_id("renderer_gl.text_show", 99);
    frame = session.frame();
    EXPECT_EQ(find(frame, upper, is_ink).count, 0);
    EXPECT_EQ(find(frame, lower, is_ink).count, ink);

    session.by_id("renderer_gl.text_show", first);
    frame = session.frame();
    EXPECT_EQ(find(frame, upper, is_ink).count, ink);

    // Unlike hide and show, destroying a text takes its group's id as well, and takes it first.
    uint32_t ids[2] = {group, second};
    session.call("renderer_gl.text_destroy", {&ids[0], &ids[1]});
    session.call("renderer_gl.text_destroy", {&ids[0], &ids[1]}); // gone already
    // Showing a destroyed text must not bring it back.
    session.by_id("renderer_gl.text_show", second);
    frame = session.frame();
    EXPECT_EQ(find(frame, lower, is_ink).count, 0);
    EXPECT_EQ(find(frame, upper, is_ink).count, ink);

    // Destroying the group takes its texts and their ids with it.
    session.by_id("renderer_gl.text_group_destroy", group);
    session.by_id("renderer_gl.text_show", first);
    session.by_id("renderer_gl.text_hide", first);
    // The flag is registered as a char, so the variable its address is taken from has to be one
    // too.
    char centred = 1;
    uint32_t id = first;
    session.call("renderer_gl.text_set_centered", {&id, &centred});
    frame = session.frame();
    EXPECT_EQ(find(frame, upper, is_ink).count, 0);
    EXPECT_EQ(session.text(group, false, 0.0f, 0.0f, L"Hi"), 3u); // handed out, names nothing
    // Groups count separately from texts, and the id of the destroyed group is not given to the
    // new one.
    EXPECT_EQ(session.text_group(k_font_path, 9), 2u);
}

// A character set adds to the group's set; a null one adds the 86 default
// characters. What a text finds shows in its look-up errors, one per line.
TEST(GlText, CharacterSetsAddUp)
{
    renderer_session session;
    ASSERT_TRUE(session.load());
    const uint32_t group = session.text_group(k_font_path, 9);
    // 26 small letters, 26 capitals, 10 digits, the space and 23 signs make 86.
    const wchar_t* all_default =
        L"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890 +-*/!?'^\"$%&()[]{}#@~,.";
    struct step {
        // Whether a character set is loaded before the text is made.
        bool load;
        const wchar_t* characters; // null: the default set
        const wchar_t* text;
        long missing; // look-up errors for the text
    };
    // The steps share one group and build on each other, so their order matters. In the fourth,
    // the 86 characters less the space, H and i leave 83 that are not found.
    const step steps[] = {
        {true, L"H", L"Hi", 1},
        {true, L"i", L"Hi", 0}, // the second set joins the first
        {true, L"H", L"Hi", 0}, // known characters again: nothing lost
        {false, nullptr, all_default, 83}, // 85 characters looked up (not the space), H and i known
        {true, nullptr, all_default, 0},
        {false, nullptr, L"\u00e9Hi", 1}, // not in the default set
        {true, L"\u00e9", L"\u00e9Hi", 0},
    };
    for (const step& s : steps) {
        if (s.load) {
            session.load_character_set(group, s.characters);
        }
        // Capturing starts after the set is loaded, so that whatever the loading logs is not
        // counted as a failed look-up.
        testing::internal::CaptureStderr();
        // Characters that cannot be found do not prevent the text from being created.
        EXPECT_NE(session.text(group, false, 0.0f, 0.0f, s.text), 0u);
        const std::string log = testing::internal::GetCapturedStderr();
        // Counts every line of output, so an unrelated message would also break the expected
        // number.
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), s.missing) << log;
        // Ties the counted lines to look-ups: the message must be there when characters are
        // missing and absent when none are.
        EXPECT_EQ(log.find("Failed to look up character") == std::string::npos, s.missing == 0) << log;
    }
}

TEST(GlText, FontFailuresAreLogged)
{
    renderer_session session;
    ASSERT_TRUE(session.load());
    // An existing file that is not a font, which has to fail in another way than a missing one.
    run("echo 'not a font' > notes.txt");
    testing::internal::CaptureStderr();
    EXPECT_EQ(session.text_group("ttf/missing.ttf", 9), 0u);
    EXPECT_EQ(session.text_group("notes.txt", 9), 0u);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_THAT(log, HasSubstr("Failed to open font file \"ttf/missing.ttf\""));
    EXPECT_THAT(log, HasSubstr("The font file \"notes.txt\" could be opened and read, but it appears that its font "
                               "format is unsupported"));
    // The two failed calls used up no id.
    EXPECT_EQ(session.text_group(k_font_path, 9), 1u);

    // A result-less call still creates its object.
    uint32_t size = 9;
    service* svc = service_get(session.the_game(), "renderer_gl.text_group_create");
    // The temporary vector lives until the end of the whole statement, so the pointer from data()
    // stays valid during the call.
    svc->exec(svc, nullptr, std::vector<void*>{const_cast<char*>(k_font_path), &size}.data());
    // The answer 3 shows that the call without a result did create group 2.
    EXPECT_EQ(session.text_group(k_font_path, 9), 3u);
}

// --- the whole frame --------------------------------------------------------

TEST(GlFrame, TextOverSpritesOverShapes)
{
    renderer_session session;
    ASSERT_TRUE(session.load());
    // Keeps the ids of the objects that are hidden and shown again below.
    const test_scene scene = build_test_scene(session);
    std::vector<rgba> frame = session.frame();

    // The hidden box's edges lie under the sprite.
    EXPECT_TRUE(is(pixel_at(frame, 250, 250), 0, 0, 255));
    // In the sprite's lower right quarter, which is white in the image.
    EXPECT_TRUE(is(pixel_at(frame, 549, 250), 255, 255, 255));
    EXPECT_TRUE(is(pixel_at(frame, 450, 399), 0, 255, 0));
    // Outside the sprite the frame box shows and the rest is clear.
    EXPECT_TRUE(pixel_is(frame, 20, 300, is_white, "white"));
    EXPECT_TRUE(pixel_is(frame, 100, 300, is_clear, "the clear colour"));
    EXPECT_TRUE(pixel_is(frame, 5, 5, is_clear, "the clear colour"));
    // "Play" is white over the red quarter: green appears only where text is.
    auto over_red = [](rgba p) { return p.r >= 250 && p.g > 150 && p.b > 150; };
    // Widened by one at the left and the top to make up for the edges find leaves out. The right
    // edge at 399 keeps the search within the left half of the sprite, where the upper quarter is
    // red.
    const pixel_rect play = {k_play_x - 1, k_play_top - 40, 399, k_play_top + 1};
    const int ink = find(frame, play, over_red).count;
    EXPECT_GT(ink, 50);
    // The captions are inside their buttons.
    EXPECT_GT(find(frame, k_title_rect, is_ink).count, 50);
    EXPECT_GT(find(frame, k_quit_rect, is_ink).count, 30);

    session.by_id("renderer_gl.text_hide", scene.play_text);
    session.by_id("renderer_gl.shapes_2d_hide", scene.frame_box);
    frame = session.frame();
    EXPECT_EQ(find(frame, play, over_red).count, 0);
    EXPECT_TRUE(pixel_is(frame, 20, 300, is_clear, "the clear colour (frame hidden)"));
    // Hiding one text must leave the others as they were.
    EXPECT_GT(find(frame, k_title_rect, is_ink).count, 50);

    session.by_id("renderer_gl.text_show", scene.play_text);
    session.by_id("renderer_gl.shapes_2d_show", scene.frame_box);
    frame = session.frame();
    // The frame comes back exactly, down to the partly covered pixels at the glyph edges that pass
    // the check.
    EXPECT_EQ(find(frame, play, over_red).count, ink);
    EXPECT_TRUE(pixel_is(frame, 20, 300, is_white, "white (shown again)"));
}

// Frames are drawn with 4 samples: a line along the border between two pixel
// rows covers half the samples of each row, where a single-sampled frame
// would fill one row and leave the other clear.
TEST(GlFrame, EdgesBetweenPixelsAreMultisampled)
{
    renderer_session session;
    ASSERT_TRUE(session.load());
    // While pixel_y gives the middle of a row, edge_y(300) is the border between rows 299 and 300.
    ASSERT_EQ(session.line(pixel_x(100), edge_y(300), pixel_x(700), edge_y(300)), 1u);
    const std::vector<rgba> frame = session.frame();

    // White over half the samples of (0, 0, 102) gives about 128 in red and green. A quarter would
    // give about 64 and three quarters about 191, both outside the range, so 96 to 160 accepts two
    // samples of four and nothing else.
    auto half_white = [](rgba p) { return p.r >= 96 && p.r <= 160 && p.g == p.r; };
    for (int x : {150, 400, 650}) {
        EXPECT_TRUE(pixel_is(frame, x, 299, half_white, "half white"));
        EXPECT_TRUE(pixel_is(frame, x, 300, half_white, "half white"));
        EXPECT_TRUE(pixel_is(frame, x, 298, is_clear, "the clear colour"));
        EXPECT_TRUE(pixel_is(frame, x, 301, is_clear, "the clear colour"));
    }
}

// Checks the saved file against the frame read back, and then that frame against what the X server
// holds for the window.
TEST(GlFrame, ScreenshotHelperSavesTheFrame)
{
    renderer_session session;
    ASSERT_TRUE(session.load());
    build_test_scene(session);
    const std::vector<rgba> frame = session.frame();
    ASSERT_TRUE(screenshot_save_png("scene.png", 800, 600));
    int w = 0;
    int h = 0;
    int channels = 0;
    // The last argument asks for four channels per pixel whatever the file holds; channels
    // receives the file's own number and is not used.
    stbi_uc* png = stbi_load("scene.png", &w, &h, &channels, 4);
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
    int differences = 0;
    for (int y = 0; y < 600; ++y) {
        for (int x = 0; x < 800; ++x) {
            const rgba p = pixel_at(frame, x, y);
            // Turns a row counted from the bottom into one from the top: the pixel (0, 0) is found
            // in the last row of the file, at byte (599 * 800 + 0) * 4.
            const stbi_uc* q = png + ((599 - y) * 800 + x) * 4; // PNG rows run top down
            // The file must be opaque throughout, so its alpha is compared with 255 and not with
            // the alpha of the frame.
            differences += (q[0] != p.r || q[1] != p.g || q[2] != p.b || q[3] != 255) ? 1 : 0;
        }
    }
    // The buffer belongs to the caller and is released before the result is judged.
    stbi_image_free(png);
    EXPECT_EQ(differences, 0);

    // The frame read back is the one the window shows. The two resolve the
    // 4 samples of anti-aliased edges differently, so only pixels inside
    // evenly coloured areas must agree exactly.
    const std::vector<rgba> shown = x11_window_pixels(x11_find_window("Tarrow").id, 800, 600);
    // Fatal, because the loop below reads both pictures at the same positions.
    ASSERT_EQ(shown.size(), frame.size());
    auto same = [](rgba a, rgba b) { return a.r == b.r && a.g == b.g && a.b == b.b; };
    int compared = 0;
    int mismatches = 0;
    // Leaves out the outermost pixels so that each one compared has all eight neighbours within
    // the frame.
    for (int y = 1; y < 599; ++y) {
        for (int x = 1; x < 799; ++x) {
            const rgba p = pixel_at(frame, x, y);
            // Stays true only if the whole block of 3 by 3 pixels has one colour; both loops stop
            // at the first difference.
            bool even = true;
            for (int dy = -1; dy <= 1 && even; ++dy) {
                for (int dx = -1; dx <= 1 && even; ++dx) {
                    even = same(pixel_at(frame, x + dx, y + dy), p);
                }
            }
            if (even) {
                ++compared;
                mismatches += same(pixel_at(shown, x, y), p) ? 0 : 1;
            }
        }
    }
    // Guards against a comparison that passes because it looked at little: 798 * 598 = 477204
    // pixels are candidates, and well over half of them must lie in even areas.
    EXPECT_GT(compared, 300000);
    EXPECT_EQ(mismatches, 0);
}

// --- start, stop and failures -----------------------------------------------

TEST(GlLifecycle, SecondStartAfterStopKeepsCountingAndDrawsAfresh)
{
    // Uses one object of each kind before the stop, so that the ids after the second start show
    // whether the counting went on.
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

    // With RTLD_NOLOAD this hands out the module that is already loaded and fails if there is
    // none, so the functions found below belong to the running renderer and not to a fresh copy.
    void* module = dlopen(module_path().c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(module, nullptr);
    auto stop = reinterpret_cast<void (*)(game*)>(dlsym(module, "plugin_stop"));
    auto start = reinterpret_cast<int (*)(game*)>(dlsym(module, "plugin_start"));
    ASSERT_NE(stop, nullptr);
    ASSERT_NE(start, nullptr);
    // Called directly and not through the framework, so the game keeps its services and listeners
    // while the renderer itself is stopped.
    stop(session.the_game());
    session.render(); // the listener stays registered; a stopped renderer draws nothing
    ASSERT_EQ(start(session.the_game()), 1);
    // Gives back the reference that dlopen took above; the framework's own one keeps the module
    // loaded.
    dlclose(module);

    // The objects of the first run are gone; their ids are not handed out again.
    session.by_id("renderer_gl.text_show", text);
    // A new place, so that the old box, had it survived, would still be seen at its own.
    EXPECT_EQ(pixel_box(session, {620, 460, 719, 559}), 2u);
    const uint32_t new_group = session.text_group(k_font_path, 9);
    EXPECT_EQ(new_group, 2u);
    session.load_character_set(new_group, L"A");
    EXPECT_EQ(session.text(new_group, false, 0.0f, 0.0f, L"A"), 2u);
    EXPECT_EQ(session.sprite_from_memory(std::vector<rgba>(4, rgba{0, 255, 0, 255}), 2, 2), 4u); // 3: join.png
    const std::vector<rgba> frame = session.frame();
    EXPECT_TRUE(pixel_is(frame, 620, 500, is_white, "white (the new box)"));
    EXPECT_TRUE(pixel_is(frame, 100, 150, is_clear, "the clear colour (the old box)"));
    // Below the letter, which hangs from the middle of the window, and inside the sprite: the old
    // sprite there was red.
    EXPECT_TRUE(is(pixel_at(frame, 400, 250), 0, 255, 0));
}

// A missing file is logged; an empty one is read (its buffer released) and
// compiled. Either way the program fails to link and the start goes on.
TEST(GlLifecycle, BrokenShaderFileIsLoggedAndStartStillSucceeds)
{
    struct broken_case {
        bool empty; // else missing
        // Text that must appear in the log of the start.
        const char* logged;
        // Text that must be absent, which keeps the two cases apart: a missing file is not
        // compiled, and an empty one does not count as failed to load.
        const char* not_logged;
    };
    const broken_case cases[] = {
        {false, "failed to load file \"fx/sprite.fsh\"", "compiling shader: \"fx/sprite.fsh\""},
        {true, "compiling shader: \"fx/sprite.fsh\"", "failed to load file"},
    };
    for (const broken_case& c : cases) {
        SCOPED_TRACE(c.empty ? "empty" : "missing");
        session_options options;
        (c.empty ? options.empty_fx : options.omit_fx) = {"sprite.fsh"};
        // Made anew for each case and destroyed at the end of the round, so the second start is
        // not affected by the first.
        renderer_session session(options);
        testing::internal::CaptureStderr();
        ASSERT_TRUE(session.load());
        const std::string log = testing::internal::GetCapturedStderr();
        // The vertex shader is intact in both cases and is still compiled.
        EXPECT_THAT(log, HasSubstr("compiling shader: \"fx/sprite.vsh\""));
        EXPECT_THAT(log, HasSubstr(c.logged));
        EXPECT_THAT(log, Not(HasSubstr(c.not_logged)));
        EXPECT_THAT(log, HasSubstr("================= Vertex Shader Dump ================="));
        EXPECT_THAT(log, HasSubstr("uniform vec2 spritePosition;")); // the dumped source
        // The sprite pass draws nothing; the other passes still work.
        session.sprite_from_memory(std::vector<rgba>(4, rgba{255, 0, 0, 255}), 2, 2);
        // The outline lies where the sprite would be drawn. As sprites cover shapes, a working
        // sprite pass would hide the white edge and fill the middle with red.
        pixel_box(session, {200, 150, 599, 449});
        const std::vector<rgba> frame = session.frame();
        EXPECT_TRUE(pixel_is(frame, 200, 300, is_white, "white"));
        EXPECT_TRUE(pixel_is(frame, 400, 300, is_clear, "the clear colour"));
    }
}

TEST(GlLifecycle, MissingImagesAreLoggedAndStartStillSucceeds)
{
    session_options options;
    // Without this image no sprite is made at the start, which is why the first sprite below gets
    // 1 here and 2 in the other tests.
    options.join_image = false;
    renderer_session session(options);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(session.load());
    EXPECT_EQ(session.sprite_from_file("menu/none.png"), 0u);
    // A file that can be opened but not decoded, next to the one above that does not exist.
    run("echo 'not an image' > notes.png");
    EXPECT_EQ(session.sprite_from_file("notes.png"), 0u);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_THAT(log, HasSubstr("Failed to load image: \"menu/join/join.png\""));
    EXPECT_THAT(log, HasSubstr("Failed to load image: \"menu/none.png\""));
    EXPECT_THAT(log, HasSubstr("Failed to load image: \"notes.png\""));

    // A file that decodes, then the next unused id.
    ASSERT_TRUE(write_png("red.png", std::vector<rgba>(2 * 2, rgba{255, 0, 0, 255}), 2, 2));
    EXPECT_EQ(session.sprite_from_file("red.png"), 1u);
    EXPECT_EQ(session.sprite_from_memory(std::vector<rgba>(1, rgba{0, 0, 255, 255}), 1, 1), 2u);
    // The one-pixel image is square and covers the red one of the same shape, being the later
    // sprite.
    EXPECT_TRUE(is(pixel_at(session.frame(), 400, 300), 0, 0, 255));
}

TEST(GlLifecycle, NoDisplayFailsTheStart)
{
    // A copy, since the text that getenv points to need not outlast the unsetenv below.
    const std::string display = getenv("DISPLAY");
    unsetenv("DISPLAY");
    renderer_session session;
    testing::internal::CaptureStderr();
    // Not fatal on purpose: the lines after it must run, or the tests that follow in this process
    // would have no display either.
    EXPECT_FALSE(session.load());
    const std::string log = testing::internal::GetCapturedStderr();
    setenv("DISPLAY", display.c_str(), 1);
    EXPECT_THAT(log, HasSubstr("Failed to initialise glfw"));
    EXPECT_EQ(service_get(session.the_game(), "renderer_gl.box_2d"), nullptr); // rolled back
}

// --- input --------------------------------------------------------------------

class GlInput : public testing::Test {
protected:
    // Each test gets its own fixture, and with it a renderer and a game of its own.
    renderer_session session;
    // Zero until SetUp has found the window; an id of 0 means that there is none.
    x11_window window{};

    // GLFW reports a position only when it differs from the last one it
    // saw, so the window opens with the pointer outside it.
    void SetUp() override
    {
        leave();
        ASSERT_TRUE(session.load());
        session.frame(2);
        window = x11_find_window("Tarrow");
        ASSERT_NE(window.id, 0u);
        // Recording starts once the renderer is loaded, as its events have to be registered before
        // anything can listen to them.
        session.record_events();
        // Gives the tests a known starting point, so that a later move to another position is sure
        // to be a change.
        point_at(700, 500);
    }
    // Puts the pointer outside the window (the screen is larger).
    void leave() { ASSERT_TRUE(run("xdotool mousemove 1000 760")); }
    // Puts the pointer at pixel (x, y) of the client area (y down).
    void move_to(int x, int y)
    {
        // The pointer is placed in screen coordinates, hence the window's own origin is added.
        ASSERT_TRUE(run("xdotool mousemove " + std::to_string(window.root_x + x) + " " +
                        std::to_string(window.root_y + y)));
    }
    // Moves the pointer and waits for the renderer to report it, then
    // forgets what was recorded.
    void point_at(int x, int y)
    {
        move_to(x, y);
        // Pixels become window units from -1 to 1, with y turned upwards: (700, 500) gives 1400 /
        // 800 - 1 = 0.75 and 1 - 1000 / 600, about -0.667. The values are matched with ==, so the
        // sums must be done in a way that rounds as the renderer's own do.
        const double wx = (x + x) / 800.0 - 1.0;
        const double wy = 1.0 - (y + y) / 600.0;
        // Input reaches the game while frames are drawn, so waiting means drawing until the report
        // is there.
        ASSERT_TRUE(session.frames_until([&] {
            for (const recorded_event& e : session.events_named("renderer_gl.mouse_move")) {
                if (e.values == std::vector<double>{wx, wy}) {
                    return true;
                }
            }
            return false;
        }));
        // Lets events that are still on their way arrive, so that they are forgotten here and do
        // not turn up in the test's own steps.
        session.frame(2);
        session.clear_events();
    }
    // Waits until at least count events of this name have been recorded since the last clear, and
    // answers false if they do not come.
    bool seen(const char* name, size_t count = 1)
    {
        return session.frames_until([&] { return session.events_named(name).size() >= count; });
    }
    // The names of all recorded events in the order they arrived, for tests that must also rule
    // out extra ones.
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (const recorded_event& e : session.all_events()) {
            out.push_back(e.name);
        }
        return out;
    }
};

struct move_case {
    // In pixels of the window with y down, as the pointer is placed, unlike the rows of a frame.
    int x, y;
    bool enter; // comes in from outside the window
    // The position expected in the event, in window units with y up.
    double wx, wy;
};

// GLFW takes a motion to exactly (0, 0) inside the window for its own
// pointer warp and drops it; entering the window there is reported.
TEST_F(GlInput, PointerPositionsArriveInWindowSpace)
{
    // Each position differs from the one before it, as GLFW would not report it otherwise. (200,
    // 450) gives 400 / 800 - 1 = -0.5 and 1 - 900 / 600 = -0.5; the last pixel, 799, gives 1598 /
    // 800 - 1 = 0.9975 and so stops short of 1.
    const move_case cases[] = {
        {400, 300, false, 0.0, 0.0},   {0, 0, true, -1.0, 1.0},
        {200, 450, false, -0.5, -0.5}, {799, 599, false, 0.9975, 1.0 - 1198.0 / 600.0},
        {400, 300, true, 0.0, 0.0},
    };
    for (const move_case& c : cases) {
        if (c.enter) {
            leave();
        }
        // After leaving, so that what was recorded up to then cannot be taken for the move that
        // follows.
        session.clear_events();
        move_to(c.x, c.y);
        ASSERT_TRUE(seen("renderer_gl.mouse_move")) << c.x << ", " << c.y;
        // The latest report, in case the pointer was also seen on its way.
        const recorded_event e = session.events_named("renderer_gl.mouse_move").back();
        ASSERT_EQ(e.values.size(), 2u);
        EXPECT_DOUBLE_EQ(e.values[0], c.wx) << c.x;
        EXPECT_DOUBLE_EQ(e.values[1], c.wy) << c.y;
    }
}

struct click_case {
    int x_button;
    // The number GLFW uses for the same button, which differs from the X server's.
    uint32_t glfw_button;
};

TEST_F(GlInput, ClicksPressThenRelease)
{
    point_at(400, 300);
    // X counts left, middle, right as 1, 2, 3 while GLFW has left 0, right 1, middle 2, so the
    // last two change places.
    const click_case cases[] = {{1, 0}, {3, 1}, {2, 2}};
    for (const click_case& c : cases) {
        session.clear_events();
        ASSERT_TRUE(run("xdotool click " + std::to_string(c.x_button)));
        // The release comes last, so once it is seen the press must have been recorded too.
        ASSERT_TRUE(seen("renderer_gl.mouse_button_release"));
        EXPECT_THAT(names(), testing::ElementsAre("renderer_gl.mouse_button_press", "renderer_gl.mouse_button_release"));
        for (const recorded_event& e : session.all_events()) {
            // Values are recorded as doubles whatever their type in the event, hence the
            // conversion.
            EXPECT_EQ(e.values, std::vector<double>{double(c.glfw_button)}) << e.name;
        }
    }
}

struct scroll_case {
    int x_button;
    // The steps are unsigned in the event, so one step back arrives as 0xFFFFFFFF, which is -1
    // wrapped round.
    uint32_t x, y;
};

TEST_F(GlInput, ScrollWheelGivesWholeSteps)
{
    point_at(400, 300);
    // The X server has no wheel as such: it sends buttons 4 and 5 for up and down, and 6 and 7 for
    // left and right.
    const scroll_case cases[] = {{4, 0, 1}, {5, 0, 0xFFFFFFFFu}, {6, 1, 0}, {7, 0xFFFFFFFFu, 0}};
    for (const scroll_case& c : cases) {
        session.clear_events();
        ASSERT_TRUE(run("xdotool click " + std::to_string(c.x_button)));
        ASSERT_TRUE(seen("renderer_gl.mouse_scroll")) << c.x_button;
        // A few more frames give a stray second scroll or a button event time to appear before the
        // names are checked.
        session.frame(3);
        EXPECT_THAT(names(), testing::ElementsAre("renderer_gl.mouse_scroll")) << c.x_button;
        // The brackets round the vector keep the macro from splitting its arguments at the comma
        // inside the braces.
        EXPECT_EQ(session.all_events()[0].values, (std::vector<double>{double(c.x), double(c.y)}));
    }
}

TEST_F(GlInput, KeysPressAndReleaseWithoutRepeats)
{
    point_at(400, 300); // no window manager: the key focus follows the pointer
    ASSERT_TRUE(run("xdotool key a"));
    // Waiting for the release covers the press as well, which comes before it.
    ASSERT_TRUE(seen("renderer_gl.key_release"));
    EXPECT_THAT(names(), testing::ElementsAre("renderer_gl.key_press", "renderer_gl.key_release"));
    EXPECT_EQ(session.all_events()[0].values, std::vector<double>{65}); // GLFW_KEY_A
    EXPECT_EQ(session.all_events()[1].values, std::vector<double>{65});

    // Held down, the server repeats the key; the renderer reports it once.
    session.clear_events();
    // Has to be in place before the key goes down, since it counts the presses the server sends to
    // the window.
    x11_key_watch watch(window.id);
    ASSERT_TRUE(run("xdotool keydown b"));
    // The outcome is kept and judged only after the key is up again; failing at once would leave
    // the key held down on the server for the tests that follow.
    const bool repeated = session.frames_until([&] { return watch.presses() >= 4; }, 2000);
    ASSERT_TRUE(run("xdotool keyup b"));
    // Without repeats from the server the check below would pass and prove nothing.
    ASSERT_TRUE(repeated) << "the X server sent " << watch.presses() << " presses";
    ASSERT_TRUE(seen("renderer_gl.key_release"));
    session.frame(3);
    EXPECT_THAT(names(), testing::ElementsAre("renderer_gl.key_press", "renderer_gl.key_release"));
    EXPECT_EQ(session.all_events()[0].values, std::vector<double>{66}); // GLFW_KEY_B
}

TEST_F(GlInput, CloseRequestFiresAfterEveryFrame)
{
    // No close event may come before anyone has asked for it.
    session.frame(3);
    EXPECT_TRUE(session.events_named("renderer_gl.close_window").empty());
    ASSERT_TRUE(x11_request_close(window.id));
    ASSERT_TRUE(seen("renderer_gl.close_window"));
    // The request stays in force, so by now one or more events may have come; counting goes on
    // from here.
    const size_t before = session.events_named("renderer_gl.close_window").size();
    session.frame(5);
    // Exactly one event for each frame drawn, so a game that misses the first still learns of the
    // request.
    EXPECT_EQ(session.events_named("renderer_gl.close_window").size(), before + 5);
    EXPECT_NE(x11_find_window("Tarrow").id, 0u); // the window stays open
    EXPECT_TRUE(session.events_named("renderer_gl.close_window")[0].values.empty());
}

TEST_F(GlInput, SecondGameCannotTakeTheWindow)
{
    game* other = game_create("second", 2);
    ASSERT_NE(other, nullptr);
    // The same settings file the working directory holds for the first game, so both ask for the
    // same plugins.
    ptree* settings = yaml_load("settings.yml");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(load_plugins_from_yaml(other, yaml_get_node(settings, "plugins")));
    const std::string log = testing::internal::GetCapturedStderr();
    // Only after the load, which reads a node that belongs to this tree.
    yaml_destroy(settings);
    EXPECT_THAT(log, HasSubstr("The renderer is already running for another game"));
    // Destroyed before the checks below, so that they also show that taking down the second game
    // leaves the first one's renderer alone.
    game_destroy(other);
    // Its record went with it; the first game's record stays filed.
    EXPECT_EQ(session.text_group(k_font_path, 9), 1u);

    // The first game's window still reports to the first game.
    session.clear_events();
    // The pointer has been at (700, 500) since SetUp, so this is a change and will be reported.
    move_to(400, 300);
    ASSERT_TRUE(seen("renderer_gl.mouse_move"));
    EXPECT_EQ(session.events_named("renderer_gl.mouse_move").back().values, (std::vector<double>{0.0, 0.0}));
}

}
