/* The recording stand-in renderer: services record their arguments and
 * answer with fresh ids the way the real renderer numbers its objects. */
#include "stand_in_renderer.h"

#include <string.h>
#include <wchar.h>

#include "plugin_rows.h"
#include "tarrow/dynamic_call.h"
#include "utf8.h" /* utf8_encode */

namespace tarrow_test {

namespace {

// Imitates a renderer by recording what it is asked to do. Each service is a recorded<...>
// wrapper: record() decodes the arguments into a recorded_call and appends it, then an effect
// function updates the live shapes, groups, texts or sprites and may answer with an id. All of
// this lives in one g_recording shared by the whole process, so it has to be cleared before a new
// game uses it. Ids that are not live are noted in unknown_ids instead of failing the call.
stand_in_recording g_recording;

/* The wide string as UTF-8, so that a test reads code points as it writes
 * them; ASCII stays as it is. */
std::string narrow(const wchar_t* text)
{
    std::string out;
    for (; *text != 0; ++text) {
        // Four bytes hold the longest UTF-8 sequence. The encoder fills them and its result is the
        // length to append, so U+00E9 adds two bytes and a plain letter one.
        char bytes[4];
        out.append(bytes, utf8_encode(static_cast<uint32_t>(*text), bytes));
    }
    return out;
}

/* Records a call, decoding the arguments by the service's own type info. */
recorded_call& record(service* svc, void* result, void** argv)
{
    recorded_call call;
    // Drops the plugin prefix: "renderer_gl.box_2d" is recorded as "box_2d". The name must contain
    // a dot.
    call.name = strchr(svc->name, '.') + 1;
    call.result_slot = result != nullptr;
    const call_type_info* info = svc->type_info;
    // Arguments are sorted by kind, so an index in words, numbers or texts counts only arguments
    // of that kind. For text_create, with uint32_t, char, float, float and a string, words holds
    // the group and the centred flag, numbers holds x and y, and texts holds the caption.
    for (uint32_t i = 0; i < info->argument_count; ++i) {
        switch (info->argument_types[i]) {
        case TYPE_UINT32:
            call.words.push_back(*static_cast<const uint32_t*>(argv[i]));
            break;
        case TYPE_INT8:
            call.words.push_back(static_cast<uint32_t>(*static_cast<const char*>(argv[i])));
            break;
        case TYPE_UINT16:
            call.words.push_back(*static_cast<const uint16_t*>(argv[i]));
            break;
        case TYPE_FLOAT:
            call.numbers.push_back(*static_cast<const float*>(argv[i]));
            break;
        case TYPE_STRING:
            // A null string still takes a slot, so effects can read texts[0] without checking the
            // size.
            call.texts.push_back(argv[i] != nullptr ? static_cast<const char*>(argv[i]) : "<null>");
            break;
        case TYPE_WSTRING:
            call.texts.push_back(argv[i] != nullptr ? narrow(static_cast<const wchar_t*>(argv[i])) : "<null>");
            break;
        default:
            break;
        }
    }
    g_recording.calls.push_back(call);
    // The reference points into the calls vector and is valid only until the next call is
    // recorded; the effect uses it straight away.
    return g_recording.calls.back();
}

void answer(void* result, uint32_t id)
{
    // A caller may pass no result slot. The object is still created and its id used up.
    if (result != nullptr) {
        memcpy(result, &id, sizeof id);
    }
}

void unknown(const recorded_call& call, uint32_t id)
{
    // Entries read as name and id, such as "text_show 12".
    g_recording.unknown_ids.push_back(call.name + " " + std::to_string(id));
}

/* Destroying, showing and hiding by id; an id not live is noted. */
template <typename Objects>
void forget(Objects& objects, const recorded_call& call, uint32_t id)
{
    // erase returns 0 when the key is absent, so destroying the same id twice is noted the second
    // time.
    if (objects.erase(id) == 0) {
        unknown(call, id);
    }
}

template <typename Objects>
void set_visible(Objects& objects, const recorded_call& call, uint32_t id, bool visible)
{
    // find is used because operator[] would create an object for an unknown id.
    auto found = objects.find(id);
    if (found == objects.end()) {
        unknown(call, id);
        return;
    }
    found->second.visible = visible;
}

/* What a service does once its call is recorded. */
using effect = void (*)(const recorded_call& call, void* result);

// The effect is a template argument, so each instantiation is a plain function with the service
// signature and fits a service_row. The call is recorded before the effect runs, so it stays in
// the log even if the effect does nothing.
template <effect Effect> void recorded(service* svc, void* result, void** argv)
{
    Effect(record(svc, result, argv), result);
}

void nothing(const recorded_call&, void*) {}

void shapes_2d_begin(const recorded_call&, void*)
{
    // A begin while a collection is open changes nothing: begin, box, begin, box, end gives one
    // collection with two boxes.
    if (!g_recording.open) {
        g_recording.open = true;
        g_recording.pending = stand_in_shapes{};
    }
}

void shapes_2d_end(const recorded_call&, void* result)
{
    // An end without a begin answers 0 and takes no id from the counter.
    uint32_t id = 0;
    if (g_recording.open) {
        id = g_recording.next_shapes_id++;
        g_recording.shapes[id] = g_recording.pending;
        g_recording.open = false;
    }
    answer(result, id);
}

void box_2d(const recorded_call& call, void*)
{
    // Outside a begin and end pair the box is only logged as a call. Inside, boxes and colours
    // grow together, so the same index describes one box.
    if (g_recording.open) {
        g_recording.pending.boxes.push_back(call.numbers);
        g_recording.pending.colours.push_back(call.words[0]);
    }
}

// Serves both fill services. The plain box leaves four numbers and the rounded one five, so the
// length of an entry tells them apart.
void fill(const recorded_call& call, void*)
{
    if (g_recording.open) {
        g_recording.pending.fills.push_back(call.numbers);
        g_recording.pending.fill_colours.push_back(call.words[0]);
    }
}

void shapes_2d_destroy(const recorded_call& call, void*) { forget(g_recording.shapes, call, call.words[0]); }
void shapes_2d_show(const recorded_call& call, void*) { set_visible(g_recording.shapes, call, call.words[0], true); }
void shapes_2d_hide(const recorded_call& call, void*) { set_visible(g_recording.shapes, call, call.words[0], false); }

void text_group_create(const recorded_call& call, void* result)
{
    const uint32_t id = g_recording.next_group_id++;
    // Only the string is kept for the group; the uint32_t argument can be read from the recorded
    // call's words.
    g_recording.groups[id] = call.texts[0];
    answer(result, id);
}

void text_group_destroy(const recorded_call& call, void*)
{
    const uint32_t group = call.words[0];
    forget(g_recording.groups, call, group);
    /* Like the renderer: the group's texts go with it. */
    for (auto it = g_recording.texts.begin(); it != g_recording.texts.end();) {
        // erase returns the next iterator, so the loop advances by hand only when the text is
        // kept. A text removed here counts as unknown if it is later destroyed by its own id.
        it = it->second.group == group ? g_recording.texts.erase(it) : std::next(it);
    }
}

// Serves the wide and the UTF-8 service alike, since record() puts either string in texts[0]. The
// group id is stored without checking that the group is live.
void text_create(const recorded_call& call, void* result)
{
    const uint32_t id = g_recording.next_text_id++;
    stand_in_text text{call.words[0], call.texts[0], true};
    text.centred = call.words[1] != 0;
    text.x = call.numbers[0];
    text.y = call.numbers[1];
    g_recording.texts[id] = text;
    answer(result, id);
}

/* Changes the live object named by the call's first word; an id not live is noted. */
template <typename Objects, typename Change>
void change(Objects& objects, const recorded_call& call, Change what)
{
    // The services routed here all take the object's id as their first uint32_t; the new values
    // follow it in words or numbers.
    auto found = objects.find(call.words[0]);
    if (found == objects.end()) {
        unknown(call, call.words[0]);
        return;
    }
    what(found->second);
}

void text_set_colour(const recorded_call& call, void*)
{
    // words[0] is the text's id, so the colour is words[1].
    change(g_recording.texts, call, [&call](stand_in_text& t) { t.colour = call.words[1]; });
}

void text_set_size(const recorded_call& call, void*)
{
    // The size is the only float argument, so it is numbers[0] although it comes second in the
    // signature.
    change(g_recording.texts, call, [&call](stand_in_text& t) { t.points = call.numbers[0]; });
}

void sprite_create(const recorded_call& call, void* result)
{
    uint32_t id = 0;
    // A path containing "broken" lets a test provoke a failed load: "broken.png" answers 0,
    // creates no sprite and leaves the id counter where it was.
    if (call.texts[0].find("broken") == std::string::npos) {
        id = g_recording.next_sprite_id++;
        // A new sprite starts visible at 0, 0 with size 1 by 1 until the set services change it.
        g_recording.sprites[id] = stand_in_sprite{call.texts[0], 0.0f, 0.0f, 1.0f, 1.0f, true};
    }
    answer(result, id);
}

void sprite_set_position(const recorded_call& call, void*)
{
    change(g_recording.sprites, call, [&call](stand_in_sprite& s) {
        s.x = call.numbers[0];
        s.y = call.numbers[1];
    });
}

void sprite_set_size(const recorded_call& call, void*)
{
    change(g_recording.sprites, call, [&call](stand_in_sprite& s) {
        s.width = call.numbers[0];
        s.height = call.numbers[1];
    });
}

void sprite_show(const recorded_call& call, void*) { set_visible(g_recording.sprites, call, call.words[0], true); }
void sprite_hide(const recorded_call& call, void*) { set_visible(g_recording.sprites, call, call.words[0], false); }
void sprite_destroy(const recorded_call& call, void*) { forget(g_recording.sprites, call, call.words[0]); }

// The group comes first in this signature, so the text's id is words[1]. The group is not compared
// with the one the text belongs to.
void text_destroy(const recorded_call& call, void*) { forget(g_recording.texts, call, call.words[1]); }
// Answers 1 whatever the arguments are, and does not check that the group is live.
void text_group_set_fallback(const recorded_call&, void* result) { answer(result, 1); }
void text_show(const recorded_call& call, void*) { set_visible(g_recording.texts, call, call.words[0], true); }
void text_hide(const recorded_call& call, void*) { set_visible(g_recording.texts, call, call.words[0], false); }

// The base set, registered by stand_in_register, which can leave out one row by its full name.
// Rows with the nothing effect only show up in the call log.
const service_row k_services[] = {
    {"renderer_gl.shapes_2d_begin", "void", {}, recorded<shapes_2d_begin>},
    {"renderer_gl.shapes_2d_end", "uint32_t", {}, recorded<shapes_2d_end>},
    {"renderer_gl.line_2d", "void", {"float", "float", "float", "float", "uint32_t"}, recorded<nothing>},
    {"renderer_gl.box_2d", "void", {"float", "float", "float", "float", "uint32_t"}, recorded<box_2d>},
    {"renderer_gl.shapes_2d_destroy", "void", {"uint32_t"}, recorded<shapes_2d_destroy>},
    {"renderer_gl.shapes_2d_show", "void", {"uint32_t"}, recorded<shapes_2d_show>},
    {"renderer_gl.shapes_2d_hide", "void", {"uint32_t"}, recorded<shapes_2d_hide>},
    {"renderer_gl.text_group_create", "uint32_t", {"const char*", "uint32_t"}, recorded<text_group_create>},
    {"renderer_gl.text_group_destroy", "void", {"uint32_t"}, recorded<text_group_destroy>},
    {"renderer_gl.text_group_load_character_set", "void", {"uint32_t", "const wchar_t*"}, recorded<nothing>},
    {"renderer_gl.text_create",
     "uint32_t",
     {"uint32_t", "char", "float", "float", "const wchar_t*"},
     recorded<text_create>},
    {"renderer_gl.text_destroy", "void", {"uint32_t", "uint32_t"}, recorded<text_destroy>},
    {"renderer_gl.text_show", "void", {"uint32_t"}, recorded<text_show>},
    {"renderer_gl.text_hide", "void", {"uint32_t"}, recorded<text_hide>},
    {"renderer_gl.text_group_set_fallback", "uint32_t", {"uint32_t", "const char*"},
     recorded<text_group_set_fallback>},
};

// Kept apart from the base set so that a test can also run against a renderer without fills.
const service_row k_fill_services[] = {
    {"renderer_gl.fill_box_2d", "void", {"float", "float", "float", "float", "uint32_t"}, recorded<fill>},
    {"renderer_gl.fill_rounded_box_2d",
     "void",
     {"float", "float", "float", "float", "float", "uint32_t"},
     recorded<fill>},
};

// text_create_utf8 shares its effect with text_create but is logged under its own name, so
// calls_of("text_create") does not return it.
const service_row k_label_services[] = {
    {"renderer_gl.text_create_utf8",
     "uint32_t",
     {"uint32_t", "char", "float", "float", "const char*"},
     recorded<text_create>},
    {"renderer_gl.text_set_colour", "void", {"uint32_t", "uint32_t"}, recorded<text_set_colour>},
    {"renderer_gl.text_set_size", "void", {"uint32_t", "float"}, recorded<text_set_size>},
};

const service_row k_sprite_services[] = {
    {"renderer_gl.sprite_create", "uint32_t", {"char*", "uint16_t", "uint16_t", "uint16_t"}, recorded<sprite_create>},
    {"renderer_gl.sprite_set_position", "void", {"uint32_t", "float", "float"}, recorded<sprite_set_position>},
    {"renderer_gl.sprite_set_size", "void", {"uint32_t", "float", "float"}, recorded<sprite_set_size>},
    {"renderer_gl.sprite_show", "void", {"uint32_t"}, recorded<sprite_show>},
    {"renderer_gl.sprite_hide", "void", {"uint32_t"}, recorded<sprite_hide>},
    {"renderer_gl.sprite_destroy", "void", {"uint32_t"}, recorded<sprite_destroy>},
};

// These events carry no arguments and are created in a loop. "input.mouse_clicked" is not listed
// because it has a signature and its handle is returned to the caller.
const char* const k_input_events[] = {"input.mouse_press", "input.mouse_release", "input.mouse_move",
                                      "input.up",          "input.down",          "input.left",
                                      "input.right",       "input.action",        "input.cancel"};

const event_row<> k_events[] = {
    {"renderer_gl.close_window", {}, nullptr},
    {"renderer_gl.key_press", {"uint32_t"}, nullptr},
    {"renderer_gl.key_release", {"uint32_t"}, nullptr},
    {"renderer_gl.mouse_move", {"double", "double"}, nullptr},
    {"renderer_gl.mouse_button_press", {"uint32_t"}, nullptr},
    {"renderer_gl.mouse_button_release", {"uint32_t"}, nullptr},
    {"renderer_gl.mouse_scroll", {"uint32_t", "uint32_t"}, nullptr},
};

}

// Assigns in place, so references from stand_in_recorder stay valid, while references to single
// calls or objects do not. The id counters return to their initial values too.
void stand_in_recording::clear() { *this = stand_in_recording{}; }

// Takes the name without the plugin prefix and returns copies in call order.
std::vector<recorded_call> stand_in_recording::calls_of(const std::string& name) const
{
    std::vector<recorded_call> out;
    for (const recorded_call& call : calls) {
        if (call.name == name) {
            out.push_back(call);
        }
    }
    return out;
}

std::vector<std::string> stand_in_recording::visible_texts() const
{
    std::vector<std::string> out;
    for (const auto& [id, text] : texts) {
        if (text.visible) {
            out.push_back(text.text);
        }
    }
    return out;
}

// Joins the boxes of the visible collections into one list, each entry holding the four floats of
// one box. Fills are not included, nor is a collection that has not been ended.
std::vector<std::vector<float>> stand_in_recording::visible_boxes() const
{
    std::vector<std::vector<float>> out;
    for (const auto& [id, collection] : shapes) {
        if (collection.visible) {
            out.insert(out.end(), collection.boxes.begin(), collection.boxes.end());
        }
    }
    return out;
}

stand_in_recording& stand_in_recorder() { return g_recording; }

void stand_in_register(plugin* p, const char* skipped)
{
    for (const service_row& row : k_services) {
        // skipped is compared with the full name, such as "renderer_gl.text_show"; null registers
        // every row. The events are registered either way.
        if (skipped == nullptr || strcmp(skipped, row.name) != 0) {
            service_row_register(p, row);
        }
    }
    event_rows_register(p, k_events);
}

void stand_in_register_fills(plugin* p)
{
    for (const service_row& row : k_fill_services) {
        service_row_register(p, row);
    }
}

void stand_in_register_labels(plugin* p)
{
    for (const service_row& row : k_label_services) {
        service_row_register(p, row);
    }
}

void stand_in_register_sprites(plugin* p)
{
    for (const service_row& row : k_sprite_services) {
        service_row_register(p, row);
    }
}

event* stand_in_add_peers(game* g)
{
    plugin* renderer_plugin = plugin_create(g, "renderer_gl", "graphics", "tests", "stand-in", "");
    plugin* input_plugin = plugin_create(g, "input", "input", "tests", "stand-in", "");
    if (renderer_plugin == nullptr || input_plugin == nullptr) {
        return nullptr;
    }
    // Cleared before registration, so each game starts with an empty recording and fresh ids.
    g_recording.clear();
    stand_in_register(renderer_plugin, nullptr);
    for (const char* name : k_input_events) {
        if (event_create_with_signature(input_plugin, name, 0, nullptr) == nullptr) {
            return nullptr;
        }
    }
    const char* const clicked_types[] = {"char", "double", "double"};
    // MenuGame::click builds its argument vector in this order, so the two must change together.
    return event_create_with_signature(input_plugin, "input.mouse_clicked", 3, clicked_types);
}

} // namespace tarrow_test
