/* Service functions: each unpacks its argument vector (scalars by address,
 * strings as themselves; a null or short vector does nothing and answers 0),
 * calls one operation and writes a uint32_t result only when the caller
 * passed a result slot. Renderer objects cross as ids. */
#include "services.h"

#include <wchar.h>

#include <tuple>
#include <type_traits> /* is_same_v */

#include "2d.h"
#include "frame_change.h"
#include "glob.h"
#include "plugin_arguments.h"
#include "plugin_rows.h"
#include "service_table.h"
#include "sprite.h"
#include "text.h"
#include "text_manager.h"
#include "tarrow/string.h" /* free_string */
#include "text_wrapper.h"
#include "utf8.h"
#include "window.h"

// Turns untyped service calls into typed calls on shapes, sprites, texts and the window. A call
// enters through a table row, usually by way of changing, which runs the wrapper and then notes
// that the frame must be redrawn. The wrapper reads its arguments through shared helpers, looks up
// the object an id names and stores a result, where it has one. Many wrappers first test this
// flag, which is false until the renderer has started. The text calls that take an existing text's
// id, and the size and counter queries, do not test it.
bool g_renderer_running = false;

namespace {

// The lookup goes by the game that owns the service. Callers test the answer for null before they
// pass the record on.
glob* record_of(const service* svc) { return glob_get(svc->owner->game); }

/* Whether the renderer runs; a call while it does not is logged. */
bool running(const service* svc) { return service_owner_started(svc, g_renderer_running, RENDERER_GL_NAME); }

/* Calls operation with the uint32_t id in argument 0, once started. */
void with_id(const service* svc, void** argv, void (*operation)(uint32_t))
{
    // The running test comes first, so a call made too early is logged and its argument vector is
    // never read. The id goes on unchecked, so operation itself has to cope with one it does not
    // know.
    uint32_t id = 0;
    if (running(svc) && argument_read(svc, argv, 0, id)) {
        operation(id);
    }
}

/* Calls operation on the text whose id is argument 0; unknown ids: nothing. */
void with_text(const service* svc, void** argv, void (*operation)(text*))
{
    // There is no running test here, so a call while the renderer is stopped logs nothing from
    // this helper. Only the id lookup decides whether operation runs.
    uint32_t id = 0;
    text* t = argument_read(svc, argv, 0, id) ? text_wrapper_get(id) : nullptr;
    if (t != nullptr) {
        operation(t);
    }
}

// The template argument fixes the width of the write to the result slot, whatever integer type the
// window function returns.
void window_width_wrapper(service*, void* result, void**) { result_store<uint32_t>(result, window_pixel_width()); }

void window_height_wrapper(service*, void* result, void**) { result_store<uint32_t>(result, window_pixel_height()); }

void shapes_2d_begin_wrapper(service* svc, void*, void**)
{
    if (running(svc)) {
        shapes_2d_begin();
    }
}

void shapes_2d_end_wrapper(service* svc, void* result, void**)
{
    // The slot is written even when the renderer is stopped, so the caller reads 0 and not
    // whatever the slot held before.
    result_store<uint32_t>(result, running(svc) ? shapes_2d_end() : 0);
}

/* Lines, outlines and filled boxes: four floats and the colour word. */
void with_shape(const service* svc, void** argv, void (*operation)(float, float, float, float, uint32_t))
{
    // The types of these locals decide how each untyped slot is read: arguments 0 to 3 as floats,
    // argument 4 as the colour. Changing a type here changes how many bytes are taken from the
    // caller's address.
    float x1 = 0.0f, y1 = 0.0f, x2 = 0.0f, y2 = 0.0f;
    uint32_t colour = 0;
    if (running(svc) && arguments_read(svc, argv, x1, y1, x2, y2, colour)) {
        operation(x1, y1, x2, y2, colour);
    }
}

void line_2d_wrapper(service* svc, void*, void** argv) { with_shape(svc, argv, line_2d); }

void box_2d_wrapper(service* svc, void*, void** argv) { with_shape(svc, argv, box_2d); }

void fill_box_2d_wrapper(service* svc, void*, void** argv) { with_shape(svc, argv, fill_box_2d); }

void fill_rounded_box_2d_wrapper(service* svc, void*, void** argv)
{
    // The radius sits between the box and the colour, as argument 4, which moves the colour to
    // argument 5. That is why this call cannot go through with_shape.
    float x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f, radius = 0.0f;
    uint32_t colour = 0;
    if (running(svc) && arguments_read(svc, argv, x, y, w, h, radius, colour)) {
        fill_rounded_box_2d(x, y, w, h, radius, colour);
    }
}

void shapes_2d_destroy_wrapper(service* svc, void*, void** argv) { with_id(svc, argv, shapes_2d_destroy); }

void shapes_2d_show_wrapper(service* svc, void*, void** argv) { with_id(svc, argv, shapes_show); }

void shapes_2d_hide_wrapper(service* svc, void*, void** argv) { with_id(svc, argv, shapes_hide); }

void sprite_create_wrapper(service* svc, void* result, void** argv)
{
    // This stays 0 unless a sprite is made. When the image cannot be loaded or decoded,
    // sprite_create returns without touching it, so 0 reaches the caller as the failure answer.
    uint32_t id = 0;
    glob* record = record_of(svc);
    const char* file_name = nullptr;
    uint16_t frames[3] = {0, 0, 0};
    if (running(svc) && record != nullptr &&
        arguments_read(svc, argv, file_name, frames[0], frames[1], frames[2])) {
        sprite_create(record, file_name, frames[0], frames[1], frames[2], &id);
    }
    result_store(result, id);
}

void sprite_create_from_memory_wrapper(service* svc, void* result, void** argv)
{
    uint32_t id = 0;
    glob* record = record_of(svc);
    // No length comes with the pointer. The upload reads four bytes per pixel (RGBA), so the
    // caller must supply width * height * 4 bytes: a 16 by 16 image needs 1024.
    const unsigned char* pixels = nullptr;
    uint16_t width = 0, height = 0;
    uint16_t frames[3] = {0, 0, 0};
    if (running(svc) && record != nullptr &&
        arguments_read(svc, argv, pixels, width, height, frames[0], frames[1], frames[2])) {
        sprite_create_from_memory(record, pixels, width, height, frames[0], frames[1], frames[2], &id);
    }
    result_store(result, id);
}

// Bridges the id that with_id hands over and the pointer that sprite_destroy takes; an unknown id
// is ignored.
void destroy_sprite(uint32_t id)
{
    sprite* s = sprite_find(id);
    if (s != nullptr) {
        sprite_destroy(s);
    }
}

void sprite_destroy_wrapper(service* svc, void*, void** argv) { with_id(svc, argv, destroy_sprite); }

/* The sprite whose id is argument 0, once started; null for an unknown id. */
sprite* sprite_of(const service* svc, void** argv)
{
    uint32_t id = 0;
    // The conditional operator binds more loosely than &&, so both tests must pass before
    // sprite_find is called.
    return running(svc) && argument_read(svc, argv, 0, id) ? sprite_find(id) : nullptr;
}

/* Calls operation on the sprite of argument 0 with arguments 1, 2, ... read
 * as Values; nothing for an unknown id or a short vector. */
template <typename... Values, typename Operation> void with_sprite(const service* svc, void** argv, Operation operation)
{
    // The sprite is resolved first, so a stopped renderer or an unknown id ends the call before
    // the remaining arguments are read.
    sprite* s = sprite_of(svc, argv);
    // arguments_read starts at argument 0, so the tuple needs a place for the id ahead of the
    // values. Its members start as zero.
    std::tuple<uint32_t, Values...> values; /* the id again, then the values */
    // The tuple is unpacked as references so that the read fills it in place. For
    // with_sprite<float, float> this reads the id, x and y from arguments 0, 1 and 2.
    if (s != nullptr && std::apply([&](auto&... v) { return arguments_read(svc, argv, v...); }, values)) {
        // The unnamed first parameter drops the id, since s already stands for it; with two floats
        // the call becomes operation(s, x, y).
        std::apply([&](uint32_t, Values... v) { operation(s, v...); }, values);
    }
}

// The slots carry no type, so the list in angle brackets must match, in order and in size, what
// callers pass after the id. The same holds for each with_sprite call below.
void sprite_set_position_wrapper(service* svc, void*, void** argv) { with_sprite<float, float>(svc, argv, sprite_set_position); }

void sprite_set_size_wrapper(service* svc, void*, void** argv) { with_sprite<float, float>(svc, argv, sprite_set_size); }

void sprite_scale_wrapper(service* svc, void*, void** argv) { with_sprite<float>(svc, argv, sprite_scale); }

void sprite_set_rotation_wrapper(service* svc, void*, void** argv) { with_sprite<float>(svc, argv, sprite_set_rotation); }

void sprite_set_tint_wrapper(service* svc, void*, void** argv) { with_sprite<uint32_t>(svc, argv, sprite_set_tint); }

void sprite_set_alpha_wrapper(service* svc, void*, void** argv) { with_sprite<float>(svc, argv, sprite_set_alpha); }

void sprite_set_z_wrapper(service* svc, void*, void** argv) { with_sprite<int32_t>(svc, argv, sprite_set_z); }

void sprite_show_wrapper(service* svc, void*, void** argv)
{
    // The empty list means that only the id is read. The lambda supplies the flag that operation's
    // one-parameter form has no room for.
    with_sprite<>(svc, argv, [](sprite* s) { sprite_show_hide(s, 1); });
}

void sprite_hide_wrapper(service* svc, void*, void** argv)
{
    with_sprite<>(svc, argv, [](sprite* s) { sprite_show_hide(s, 0); });
}

void sprite_set_loop_a_b_wrapper(service* svc, void*, void** argv)
{
    // The time comes from the sprite clock, which can be paused and stepped, and not from real
    // time. Drawing reads the same clock, so the start of an animation and the frame shown are
    // measured on one scale.
    with_sprite<uint16_t, uint16_t>(svc, argv,
                                    [](sprite* s, uint16_t a, uint16_t b) { sprite_set_loop_a_b(s, a, b, sprite_clock_now()); });
}

void sprite_play_wrapper(service* svc, void*, void** argv)
{
    with_sprite<>(svc, argv, [](sprite* s) { sprite_play(s, sprite_clock_now()); });
}

void sprite_loop_wrapper(service* svc, void*, void** argv)
{
    with_sprite<>(svc, argv, [](sprite* s) { sprite_loop(s, sprite_clock_now()); });
}

void sprite_stop_wrapper(service* svc, void*, void** argv)
{
    with_sprite<>(svc, argv, [](sprite* s) { sprite_stop(s, sprite_clock_now()); });
}

void sprite_set_fps_wrapper(service* svc, void*, void** argv)
{
    with_sprite<float>(svc, argv, [](sprite* s, float fps) { sprite_set_fps(s, fps, sprite_clock_now()); });
}

void sprite_set_frame_wrapper(service* svc, void*, void** argv) { with_sprite<uint16_t>(svc, argv, sprite_set_frame); }

void sprite_clone_wrapper(service* svc, void* result, void** argv)
{
    uint32_t id = 0;
    // sprite_of already includes the running test, so a null source covers a stopped renderer, a
    // short vector and an unknown id alike.
    const sprite* source = sprite_of(svc, argv);
    if (source != nullptr) {
        sprite_clone(source, &id);
    }
    result_store(result, id);
}

void sprite_clock_pause_wrapper(service* svc, void*, void** argv)
{
    int8_t paused = 0;
    if (running(svc) && argument_read(svc, argv, 0, paused)) {
        // Any nonzero byte counts as paused and is reduced to 1; passed on directly, -1 would
        // arrive as 255.
        sprite_clock_set_paused(paused != 0 ? 1 : 0);
    }
}

void sprite_clock_advance_wrapper(service* svc, void*, void** argv)
{
    float seconds = 0.0f;
    if (running(svc) && argument_read(svc, argv, 0, seconds)) {
        sprite_clock_step(seconds);
    }
}

void text_group_create_wrapper(service* svc, void* result, void** argv)
{
    uint32_t id = 0;
    glob* record = record_of(svc);
    const char* font = nullptr;
    // The size is a whole number here, while text_set_size_wrapper reads a float; the two slots
    // are not interchangeable.
    uint32_t size = 0;
    if (running(svc) && record != nullptr && arguments_read(svc, argv, font, size)) {
        id = text_group_create(record, font, size);
    }
    result_store(result, id);
}

void text_group_destroy_wrapper(service* svc, void*, void** argv) { with_id(svc, argv, text_group_destroy); }

void text_group_load_character_set_wrapper(service* svc, void*, void** argv)
{
    glob* record = record_of(svc);
    uint32_t group = 0;
    const wchar_t* characters = nullptr;
    if (running(svc) && record != nullptr && arguments_read(svc, argv, group, characters)) {
        text_group_load_character_set(record, group, characters);
    }
}

/* Service 16 and text_create_utf8: the text's arguments, the string wide as
 * it comes or decoded from UTF-8. */
template <typename String> void create_text(service* svc, void* result, void** argv)
{
    uint32_t id = 0;
    glob* record = record_of(svc);
    uint32_t group = 0;
    int8_t centred = 0;
    float x = 0.0f, y = 0.0f;
    // String picks both how argument 4 is read and which branch below is compiled.
    String string = nullptr;
    if (running(svc) && record != nullptr && arguments_read(svc, argv, group, centred, x, y, string)) {
        // The branch must be chosen at compile time: a wide string would not compile as the
        // argument of utf8_to_wide, nor a narrow one in the other branch.
        if constexpr (std::is_same_v<String, const char*>) {
            // A null UTF-8 string becomes an empty text, whereas the wide branch passes null on as
            // it came.
            wchar_t* wide = utf8_to_wide(string != nullptr ? string : "");
            if (wide == nullptr) {
                plugin_report_no_memory(RENDERER_GL_NAME, "text_create_utf8");
            } else {
                id = text_wrapper_create(record, group, static_cast<uint8_t>(centred), x, y, wide);
                // The decoded copy belongs to this function and dies here, so text_wrapper_create
                // must not keep the pointer.
                free_string(wide);
            }
        } else {
            id = text_wrapper_create(record, group, static_cast<uint8_t>(centred), x, y, string);
        }
    }
    result_store(result, id);
}

void text_create_wrapper(service* svc, void* result, void** argv) { create_text<const wchar_t*>(svc, result, argv); }

void text_destroy_wrapper(service* svc, void*, void** argv)
{
    /* The group id (argument 0) is not needed: the text id names the text. */
    uint32_t id = 0;
    // Only argument 1 is read, so the vector must still have a slot for the group even though its
    // value is ignored.
    if (argument_read(svc, argv, 1, id)) {
        text_wrapper_destroy(id);
    }
}

void text_set_centered_wrapper(service* svc, void*, void** argv)
{
    uint32_t id = 0;
    int8_t centred = 0;
    // The lookup runs only after every argument has been read, so a short vector leaves the text
    // untouched.
    text* t = arguments_read(svc, argv, id, centred) ? text_wrapper_get(id) : nullptr;
    if (t != nullptr) {
        text_set_centered(t, static_cast<uint8_t>(centred));
    }
}

void text_set_position_wrapper(service* svc, void*, void** argv)
{
    uint32_t id = 0;
    float x = 0.0f, y = 0.0f;
    text* t = arguments_read(svc, argv, id, x, y) ? text_wrapper_get(id) : nullptr;
    if (t != nullptr) {
        text_set_position(t, x, y);
    }
}

/* Registered with its signature, which names no text: it changes nothing
 * and says once where to look ("renderer_gl.text_set_string_wide"). */
void text_set_string_wrapper(service* svc, void*, void**)
{
    // Being static, the flag is shared by every game in the process and survives a renderer
    // restart: the warning appears once per process.
    static bool warned = false;
    if (!warned) {
        warned = true;
        LLOG(LLOG_WARNING, svc->owner->game, RENDERER_GL_NAME,
             "renderer_gl.text_set_string names no text and changes none: use renderer_gl.text_set_string_wide "
             "or renderer_gl.text_set_string_utf8 with a text id");
    }
}

void text_show_wrapper(service* svc, void*, void** argv) { with_text(svc, argv, text_show); }

void text_hide_wrapper(service* svc, void*, void** argv) { with_text(svc, argv, text_hide); }

void screenshot_wrapper(service* svc, void* result, void**)
{
    result_store<uint32_t>(result, running(svc) ? window_screenshot() : 0);
}

void window_toggle_fullscreen_wrapper(service* svc, void*, void**)
{
    if (running(svc)) {
        window_toggle_fullscreen();
    }
}

void frames_drawn_wrapper(service*, void* result, void**) { result_store<uint32_t>(result, window_frames_drawn()); }

void pixels_resolved_wrapper(service*, void* result, void**)
{
    result_store<uint32_t>(result, window_pixels_resolved());
}

/* Texts that change and Unicode text. */

void text_create_utf8_wrapper(service* svc, void* result, void** argv) { create_text<const char*>(svc, result, argv); }

void text_set_string_utf8_wrapper(service* svc, void*, void** argv)
{
    uint32_t id = 0;
    const char* string = nullptr;
    if (arguments_read(svc, argv, id, string)) {
        // The id is passed on unresolved, and text_wrapper_set_string_utf8 does the lookup. The
        // wide variant resolves the text itself and calls text_set_string on it.
        text_wrapper_set_string_utf8(id, string);
    }
}

/* Calls operation on the text whose id is argument 0 with argument 1;
 * unknown ids: nothing. */
template <typename Value, typename Result>
void with_text_value(const service* svc, void** argv, Result (*operation)(text*, Value))
{
    // Result is a template parameter so that operations which return a value fit as well as those
    // which return nothing; what they return is dropped.
    uint32_t id = 0;
    Value value{};
    text* t = arguments_read(svc, argv, id, value) ? text_wrapper_get(id) : nullptr;
    if (t != nullptr) {
        operation(t, value);
    }
}

void text_set_string_wide_wrapper(service* svc, void*, void** argv)
{
    with_text_value<const wchar_t*>(svc, argv, text_set_string);
}

void text_set_colour_wrapper(service* svc, void*, void** argv) { with_text_value<uint32_t>(svc, argv, text_set_colour); }

void text_set_size_wrapper(service* svc, void*, void** argv)
{
    uint32_t id = 0;
    float points = 0.0f;
    if (arguments_read(svc, argv, id, points)) {
        text_wrapper_set_size(id, points);
    }
}

void text_group_set_fallback_wrapper(service* svc, void* result, void** argv)
{
    uint32_t done = 0;
    glob* record = record_of(svc);
    uint32_t group = 0;
    const char* font = nullptr;
    // The null test on font must follow arguments_read, which fills it in. A missing font name
    // therefore answers 0 without reaching the group.
    if (running(svc) && record != nullptr && arguments_read(svc, argv, group, font) && font != nullptr) {
        done = static_cast<uint32_t>(text_group_set_fallback(record, group, font));
    }
    result_store(result, done);
}

/* The services that only read (sizes, the screenshot of the frame shown):
 * every other call may change what is drawn, so the next frame draws. */
template <service_func Wrapper> inline constexpr bool k_reads_only = false;
// These specialisations must stand before k_services, whose rows are the first to use the values.
// A new query without a line here still works, but each call to it makes the next frame draw.
template <> inline constexpr bool k_reads_only<window_width_wrapper> = true;
template <> inline constexpr bool k_reads_only<window_height_wrapper> = true;
template <> inline constexpr bool k_reads_only<screenshot_wrapper> = true;
template <> inline constexpr bool k_reads_only<frames_drawn_wrapper> = true;
template <> inline constexpr bool k_reads_only<pixels_resolved_wrapper> = true;

// The wrapper is a template argument, so each one gets its own plain function with the signature a
// table row needs, and no state has to be carried along.
template <service_func Wrapper> void changing(service* svc, void* result, void** argv)
{
    Wrapper(svc, result, argv);
    // The note is made after the wrapper and without condition, so even a call that changed
    // nothing, such as one with an unknown id, causes a redraw.
    frame_change_note();
}

// Chosen at compile time: window_width_wrapper is entered in the table as it is,
// sprite_show_wrapper as changing<sprite_show_wrapper>.
template <service_func Wrapper> constexpr service_func row_exec() { return k_reads_only<Wrapper> ? Wrapper : changing<Wrapper>; }

// The trailing macro arguments become the row's argument types. The compiler does not compare them
// with what the wrapper reads, so the list entry and the wrapper must be changed together.
#define RENDERER_GL_SERVICE_ROW(name, return_type, wrapper, ...) {name, return_type, {__VA_ARGS__}, row_exec<wrapper>()},
// The rows stand in the order of the RENDERER_GL_SERVICES list, and that is the order they are
// handed over for registration.
const service_row k_services[] = {RENDERER_GL_SERVICES(RENDERER_GL_SERVICE_ROW)};
#undef RENDERER_GL_SERVICE_ROW

}

bool register_services(plugin* p) { return service_rows_register(p, k_services); }
