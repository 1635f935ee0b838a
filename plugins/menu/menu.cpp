/* Menu documents: the loader that turns a YAML menu file into screens of
 * buttons bound to services, and the set of loaded menus. */
#include "menu.h"

#include <math.h> /* isfinite */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <initializer_list> /* the pieces of a message, walked */

#include "button.h"
#include "decor.h"
#include "reload.h"
#include "tarrow/dynamic_call.h"
#include "tarrow/hash.h"
#include "tarrow/memory.h" /* memory_calloc */
#include "tarrow/ordered_vector.h"
#include "plugin_assets.h"
#include "tarrow/platform.h" /* free_file */
#include "tarrow/string.h"
#include "tarrow/yaml.h"
#include "tarrow_cxx/scope_guard.h"

namespace {

const char* const k_plugin_name = "menu";

uint32_t name_hash(const char* name) { return hash_jenkins_oaat(name, static_cast<int32_t>(strlen(name))); }

void report_no_memory() { plugin_report_no_memory(k_plugin_name, "menu_load"); }

/* One load of a menu file: where its messages go. */
struct load_run {
    glob* record;
    const char* file;
    menu_load_report* report; /* null: aloud */
};

/* The place of a node as "line L, column C" into text; false for a node without one. */
bool place_text(const ptree* node, char* text, size_t size)
{
    uint32_t line = 0;
    uint32_t column = 0;
    if (yaml_get_mark(node, &line, &column) == 0) {
        return false;
    }
    snprintf(text, size, "line %u, column %u", line, column);
    return true;
}

/* Logs the pieces (aloud) and then the line naming the file and the node's
 * place, or (quietly) counts a fault and keeps the first with its place. A
 * warning that is no fault (fault false, an unknown key) is logged either
 * way: a reload is not refused for it, but the typo is worth seeing. */
template <typename... Pieces>
void say(const load_run& run, uint32_t level, const ptree* node, bool fault, Pieces... pieces)
{
    char place[48];
    const bool placed = node != nullptr && place_text(node, place, sizeof place);
    if (run.report == nullptr || !fault) {
        llog(level, run.record->game, k_plugin_name, static_cast<uint32_t>(sizeof...(pieces)), pieces...);
        if (placed) {
            LLOG(level, run.record->game, k_plugin_name, "at \"", run.file, "\" ", place);
        } else {
            LLOG(level, run.record->game, k_plugin_name, "in \"", run.file, "\"");
        }
        return;
    }
    if (run.report->faults++ > 0) {
        return;
    }
    char* out = run.report->first;
    size_t room = sizeof run.report->first;
    const int lead = placed ? snprintf(out, room, "%s: ", place) : 0;
    size_t used = lead > 0 ? static_cast<size_t>(lead) : 0;
    for (const char* piece : {static_cast<const char*>(pieces)...}) {
        if (used + 1 >= room) {
            break;
        }
        const int n = snprintf(out + used, room - used, "%s", piece != nullptr ? piece : "(null)");
        used += n > 0 ? static_cast<size_t>(n) : 0;
    }
    if (used >= room) {
        out[room - 1] = '\0';
    }
}

/* Warns about each child of node whose key is not one of known: the file
 * still loads without it (what holds the keys is named in the warning). */
template <size_t N>
void warn_unknown_keys(const load_run& run, const ptree* node, const char* const (&known)[N], const char* holder)
{
    for (uint32_t i = 0; i < node->children.count; ++i) {
        const ptree* child = static_cast<const ptree*>(node->children.data[i].value);
        const char* key = child->key != nullptr ? child->key : "";
        bool found = false;
        for (const char* k : known) {
            found = found || strcmp(k, key) == 0;
        }
        if (!found) {
            say(run, LLOG_WARNING, child, false, "Unknown key \"", key, "\" in ", holder, " is ignored");
        }
    }
}

const char* const k_menu_keys[] = {"name", "screens", "start_screen"};
const char* const k_screen_keys[] = {"name", "buttons", "back", "focus", "cancel", "style", "labels", "images"};
const char* const k_label_keys[] = {"text", "position", "size", "align", "colour"};
const char* const k_image_keys[] = {"file", "position", "size"};
const char* const k_button_keys[] = {"text", "position", "size", "action", "name", "style"};
const char* const k_pair_keys[] = {"x", "y"};
const char* const k_action_keys[] = {"service", "argv"};

/* Whether an argument vector can be built from strings for the signature
 * at all: it refuses unknown and void argument types. */
bool takes_strings(const call_type_info* info)
{
    for (uint32_t i = 0; i < info->argument_count; ++i) {
        if (info->argument_types[i] == TYPE_UNKNOWN || info->argument_types[i] == TYPE_VOID) {
            return false;
        }
    }
    return true;
}

/* Where a binding is made, for the messages about it. */
struct binding_place {
    const char* file;
    const char* screen;
    const char* caption; /* the button's text; null for none */
    bool cancel = false; /* the screen's cancel binding, not a button's */
};

/* The button in a message: "The button \"Go\"", or "A button without
 * text", as three pieces. */
struct button_words {
    const char* lead;
    const char* caption;
    const char* close;
};

button_words words_for(const binding_place& place, bool capital)
{
    if (place.cancel) {
        return {capital ? "The cancel binding" : "the cancel binding", "", ""};
    }
    if (place.caption != nullptr) {
        return {capital ? "The button \"" : "the button \"", place.caption, "\""};
    }
    return {capital ? "A button without text" : "a button without text", "", ""};
}

/* Whether a string-typed argument is a string of text: "char*" or
 * "wchar_t*", const or not. Any other pointer the type system reads as a
 * string ("unsigned char*" pixels) is a raw buffer, whose length the
 * service takes from its other arguments: text from a file cannot honour
 * that. */
bool is_text_type(const char* type_name)
{
    char bare[32];
    size_t n = 0;
    for (const char* c = type_name; *c != '\0'; ++c) {
        if (strncmp(c, "const", 5) == 0) {
            c += 4;
        } else if (*c != ' ' && *c != '\t') {
            if (n + 1 >= sizeof bare) {
                return false;
            }
            bare[n++] = *c;
        }
    }
    bare[n] = '\0';
    return strcmp(bare, "char*") == 0 || strcmp(bare, "wchar_t*") == 0;
}

/* The first raw buffer among the service's arguments, or -1. */
int32_t raw_buffer_argument(const call_type_info* info)
{
    for (uint32_t i = 0; i < info->argument_count; ++i) {
        const int32_t type = info->argument_types[i];
        if ((type == TYPE_STRING || type == TYPE_WSTRING) && !is_text_type(info->argument_type_strs[i])) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

bool is_numeric_type(int32_t type) { return type >= TYPE_INT8 && type <= TYPE_DOUBLE; }

/* Whether text begins with a number as atoi (integers) or atof (floating
 * point) reads it; text that does not would silently become 0. */
bool reads_as_number(const char* text, int32_t type)
{
    char* end = nullptr;
    if (type == TYPE_FLOAT || type == TYPE_DOUBLE) {
        (void)strtod(text, &end);
    } else {
        (void)strtol(text, &end, 10);
    }
    return end != text;
}

void report_unbound(const load_run& run, const ptree* node, const binding_place& place, const char* service_name,
                    const char* why)
{
    const button_words button = words_for(place, true);
    say(run, LLOG_WARNING, node, true, button.lead, button.caption, button.close, " of screen \"", place.screen,
        "\" in \"", place.file, "\" is not bound to service \"", service_name, "\": ", why);
}

/* Binds the button to the action's service when it exists and the "argv"
 * strings build an argument vector for it; otherwise the button stays
 * unbound (the cause is reported here or by the vector builder, with a line
 * naming the button, its screen and file). False only when memory ran out
 * (reported). */
bool bind_action(const load_run& run, service** bound_service, void*** bound_arguments, ptree* action,
                 const binding_place& place)
{
    glob* record = run.record;
    warn_unknown_keys(run, action, k_action_keys, "an action");
    const ptree* service_node = yaml_get_node(action, "service");
    const char* service_name = yaml_get_value(action, "service");
    if (service_name == nullptr) {
        return true;
    }
    service* svc = service_get(record->game, service_name);
    if (svc == nullptr && place.cancel) {
        report_unbound(run, service_node, place, service_name, "no plugin offers it");
        return true;
    }
    if (svc == nullptr) {
        say(run, LLOG_WARNING, service_node, true, "Tried to bind button to service \"", service_name,
            "\", but the service was not found.");
        return true;
    }
    const call_type_info* info = svc->type_info;
    if (info == nullptr) {
        return true;
    }
    const int32_t raw = raw_buffer_argument(info);
    if (raw >= 0) {
        char index[16];
        snprintf(index, sizeof index, "%d", raw);
        const button_words button = words_for(place, false);
        say(run, LLOG_WARNING, service_node, true, "Refused to bind ", button.lead, button.caption, button.close,
            " of screen \"", place.screen, "\" in \"", place.file, "\" to service \"", service_name,
            "\": its argument ", index, " (\"", info->argument_type_strs[raw],
            "\") is a raw buffer, which a menu file cannot give.");
        return true;
    }

    ordered_vector strings;
    ordered_vector_init_vector(&strings, sizeof(const char*));
    const tarrow::scope_guard release_strings([&strings] { ordered_vector_clear_free(&strings); });
    ptree* argv_node = yaml_get_node(action, "argv");
    for (uint32_t n = 0; argv_node != nullptr; ++n) {
        char key[16];
        snprintf(key, sizeof key, "%u", n);
        ptree* item = ptree_get_node_no_depth(argv_node, key);
        if (item == nullptr) {
            break;
        }
        const char* value = static_cast<const char*>(item->value);
        if (value == nullptr) {
            say(run, LLOG_WARNING, item, true, "Argument ", key, " for service \"", service_name,
                "\" has no value. The button will not be bound.");
            if (run.report == nullptr) {
                report_unbound(run, item, place, service_name, "an argument has no value");
            }
            return true;
        }
        if (n < info->argument_count && is_numeric_type(info->argument_types[n]) &&
            !reads_as_number(value, info->argument_types[n])) {
            const button_words button = words_for(place, false);
            say(run, LLOG_WARNING, item, true, "Argument ", key, " (\"", value, "\") for service \"", service_name,
                "\" is not a number (", info->argument_type_strs[n], "): ", button.lead, button.caption,
                button.close, " of screen \"", place.screen, "\" in \"", place.file, "\" will not be bound.");
            return true;
        }
        if (ordered_vector_push(&strings, &value) == 0) {
            report_no_memory();
            return false;
        }
    }
    const ptree* strings_node = argv_node != nullptr ? argv_node : action;
    if (run.report != nullptr && strings.count != info->argument_count) {
        /* Quietly: the vector builder would write its own lines. */
        char counts[48];
        snprintf(counts, sizeof counts, "it takes %u arguments, the file gives %u", info->argument_count,
                 strings.count);
        report_unbound(run, strings_node, place, service_name, counts);
        return true;
    }
    void** arguments = dynamic_call_create_argument_vector_from_strings(info, &strings);
    if (arguments == nullptr) {
        /* Refused for the strings (reported by the builder), or short of
         * memory: a button the file binds is not left unbound for that. */
        if (strings.count == info->argument_count && takes_strings(info)) {
            report_no_memory();
            return false;
        }
        char counts[48];
        snprintf(counts, sizeof counts, "it takes %u arguments, the file gives %u", info->argument_count,
                 strings.count);
        report_unbound(run, strings_node, place, service_name,
                       strings.count != info->argument_count ? counts : "an argument type cannot be given as text");
        return true;
    }
    *bound_service = svc;
    *bound_arguments = arguments;
    return true;
}

/* The file order of a child: its index in a sequence, after those the
 * children of a mapping in tree order. */
uint32_t file_order(const ptree* entry, uint32_t tree_index)
{
    const char* key = entry->key;
    if (key != nullptr && *key >= '0' && *key <= '9') {
        char* end = nullptr;
        const unsigned long index = strtoul(key, &end, 10);
        if (*end == '\0' && index < 0x80000000ul) {
            return static_cast<uint32_t>(index);
        }
    }
    return 0x80000000u + tree_index;
}

/* Makes the buttons of one screen entry, in tree order; false when memory
 * ran out (reported). */
bool load_buttons(const load_run& run, screen* s, ptree* buttons, const char* screen_name,
                  const button_style& screen_style)
{
    glob* record = run.record;
    const char* const file = run.file;
    const char* const number_paths[] = {"position.x", "position.y", "size.x", "size.y"};
    for (uint32_t i = 0; i < buttons->children.count; ++i) {
        ptree* entry = static_cast<ptree*>(buttons->children.data[i].value);
        warn_unknown_keys(run, entry, k_button_keys, "a button");
        for (const char* pair : {"position", "size"}) {
            const ptree* holder = ptree_get_node_no_depth(entry, pair);
            if (holder != nullptr) {
                warn_unknown_keys(run, holder, k_pair_keys, pair[0] == 'p' ? "a button's position" : "a button's size");
            }
        }
        const char* text = yaml_get_value(entry, "text");
        const char* x = yaml_get_value(entry, "position.x");
        const char* y = yaml_get_value(entry, "position.y");
        const char* width = yaml_get_value(entry, "size.x");
        const char* height = yaml_get_value(entry, "size.y");
        ptree* action = yaml_get_node(entry, "action");
        if (x == nullptr || y == nullptr || width == nullptr || height == nullptr) {
            say(run, LLOG_WARNING, entry, true, "Not enough data to create button. Need at least position and size.");
            continue;
        }
        for (const char* path : number_paths) {
            const char* value = yaml_get_value(entry, path);
            if (!reads_as_number(value, TYPE_FLOAT)) {
                say(run, LLOG_WARNING, yaml_get_node(entry, path), true, "The button's ", path, " \"", value,
                    "\" is not a number; it is read as 0");
            }
        }
        const char* name = yaml_get_value(entry, "name");
        button_style style = screen_style;
        style_read(record, yaml_get_node(entry, "style"), &style,
                   style_place{file, screen_name, name != nullptr ? name : (text != nullptr ? text : "")});
        button* b = button_create_styled(record, text, static_cast<float>(atof(x)), static_cast<float>(atof(y)),
                                         static_cast<float>(atof(width)), static_cast<float>(atof(height)), style);
        if (b == nullptr) {
            return false;
        }
        b->order = file_order(entry, i);
        if (name != nullptr && (b->name = malloc_string(name)) == nullptr) {
            report_no_memory();
            button_destroy(b);
            return false;
        }
        if (screen_add_element(s, &b->base) == 0) {
            report_no_memory();
            button_destroy(b);
            return false;
        }
        if (action != nullptr && !bind_action(run, &b->base.action_service, &b->base.action_arguments, action,
                                              binding_place{file, screen_name, text})) {
            return false;
        }
    }
    return true;
}

void info_destroy(glob* record, screen_info* info)
{
    free_string(info->name);
    free_string(info->back);
    free_string(info->focus);
    binding_release(record, info->cancel_service, info->cancel_arguments);
    free(info);
}

/* A copy of the value at key, or null without one; false when memory ran
 * out (reported). */
bool copy_value(ptree* entry, const char* key, char** out)
{
    const char* value = yaml_get_value(entry, key);
    if (value != nullptr && (*out = malloc_string(value)) == nullptr) {
        report_no_memory();
        return false;
    }
    return true;
}

/* The screen entry's own keys ("back", "focus", "cancel", "style"), filed
 * in the menu's infos under hash; null when memory ran out (reported). */
screen_info* info_create(const load_run& run, menu* m, uint32_t hash, ptree* entry, const char* name)
{
    glob* record = m->record;
    const char* const file = run.file;
    screen_info* info = static_cast<screen_info*>(memory_calloc(1, sizeof(screen_info)));
    if (info == nullptr) {
        report_no_memory();
        return nullptr;
    }
    info->style = k_default_style;
    if ((info->name = malloc_string(name)) == nullptr || map_insert(&m->infos, hash, info) == 0) {
        report_no_memory();
        info_destroy(record, info);
        return nullptr;
    }
    if (!copy_value(entry, "back", &info->back) || !copy_value(entry, "focus", &info->focus)) {
        return nullptr;
    }
    style_read(record, yaml_get_node(entry, "style"), &info->style, style_place{file, name, nullptr});
    ptree* cancel = yaml_get_node(entry, "cancel");
    if (cancel != nullptr &&
        !bind_action(run, &info->cancel_service, &info->cancel_arguments, cancel,
                     binding_place{file, name, nullptr, true})) {
        return nullptr;
    }
    return info;
}

/* A "back" naming a screen the menu lacks is warned and dropped. */
void check_back_targets(menu* m, const char* file)
{
    for (uint32_t i = 0; i < m->infos.count; ++i) {
        screen_info* info = static_cast<screen_info*>(m->infos.data[i].value);
        if (info->back != nullptr && map_find(&m->screens, name_hash(info->back)) == nullptr) {
            LLOG(LLOG_WARNING, m->record->game, k_plugin_name, "Screen \"", info->name, "\" in \"", file,
                 "\" names \"", info->back, "\" as its back screen, which the menu does not have; it is ignored.");
            free_string(info->back);
            info->back = nullptr;
        }
    }
}

/* Makes the screens of the document, skipping unnamed and duplicate ones;
 * false when memory ran out (reported). */
bool load_screens(const load_run& run, menu* m, ptree* screens)
{
    map seen;
    map_init_map(&seen);
    const tarrow::scope_guard release_seen([&seen] { map_clear_free(&seen); });
    for (uint32_t i = 0; i < screens->children.count; ++i) {
        ptree* entry = static_cast<ptree*>(screens->children.data[i].value);
        warn_unknown_keys(run, entry, k_screen_keys, "a screen");
        const char* name = yaml_get_value(entry, "name");
        if (name == nullptr) {
            say(run, LLOG_WARNING, entry, true, "Screen missing the \"name\" property. Skipping.");
            continue;
        }
        const uint32_t hash = name_hash(name);
        if (map_key_exists(&seen, hash)) {
            const ptree* name_node = ptree_get_node_no_depth(entry, "name");
            if (run.report == nullptr) {
                LLOG(LLOG_WARNING, run.record->game, k_plugin_name, "Screen with duplicate name found: ", name);
            }
            say(run, LLOG_WARNING, name_node, true, run.report == nullptr ? "Screen will not be created"
                                                                          : "Screen with duplicate name found: ",
                run.report == nullptr ? "" : name);
            continue;
        }
        if (hash == MAP_INVALID_KEY) {
            continue; /* the one hash a map cannot hold: the screen cannot be filed */
        }
        if (map_insert(&seen, hash, nullptr) == 0) {
            report_no_memory();
            return false;
        }
        screen* s = screen_create();
        if (s == nullptr) {
            return false;
        }
        if (map_insert(&m->screens, hash, s) == 0) {
            report_no_memory();
            screen_destroy(s);
            return false;
        }
        screen_info* info = info_create(run, m, hash, entry, name);
        if (info == nullptr) {
            return false;
        }
        ptree* buttons = yaml_get_node(entry, "buttons");
        if (buttons != nullptr && !load_buttons(run, s, buttons, name, info->style)) {
            return false;
        }
        screen_hide(s);
    }
    return true;
}

/* The number at path under entry into out: false (warned as a fault with
 * its place, out untouched) when it is missing, no number, not finite or
 * not within [low, high]. what names the element for the warning. */
bool read_number(const load_run& run, ptree* entry, const char* path, const char* what, float low, float high,
                 float* out)
{
    const char* text = yaml_get_value(entry, path);
    const ptree* node = yaml_get_node(entry, path);
    if (text == nullptr) {
        say(run, LLOG_WARNING, node != nullptr ? node : entry, true, "The ", what, " has no ", path);
        return false;
    }
    char* end = nullptr;
    const double value = strtod(text, &end);
    if (end == text || *end != '\0' || !isfinite(value) || value < low || value > high) {
        char range[64];
        snprintf(range, sizeof range, "%g to %g", static_cast<double>(low), static_cast<double>(high));
        say(run, LLOG_WARNING, node, true, "The ", what, "'s ", path, " \"", text, "\" is not a number from ", range);
        return false;
    }
    *out = static_cast<float>(value);
    return true;
}

/* Positions may reach past the window a little; sizes are at most a few windows wide. */
constexpr float k_position_limit = 16.0f;
constexpr float k_size_limit = 8.0f;

void warn_pair_keys(const load_run& run, ptree* entry, const char* what)
{
    for (const char* pair : {"position", "size"}) {
        const ptree* holder = ptree_get_node_no_depth(entry, pair);
        if (holder != nullptr && holder->children.count > 0) {
            warn_unknown_keys(run, holder, k_pair_keys, what);
        }
    }
}

/* Files a new element in s, hidden until its screen is shown; false when
 * memory ran out (reported; the element is gone). */
bool file_hidden(screen* s, element* e)
{
    if (screen_add_element(s, e) == 0) {
        report_no_memory();
        element_destroy(e);
        return false;
    }
    element_hide(e);
    return true;
}

/* Makes the labels of one screen entry; false when memory ran out
 * (reported). A label without text or position is skipped; a bad size,
 * alignment or colour is warned and left at its default. */
bool load_labels(const load_run& run, screen* s, ptree* labels)
{
    for (uint32_t i = 0; i < labels->children.count; ++i) {
        ptree* entry = static_cast<ptree*>(labels->children.data[i].value);
        warn_unknown_keys(run, entry, k_label_keys, "a label");
        warn_pair_keys(run, entry, "a label's position");
        label_spec spec{};
        spec.align = ALIGN_CENTRE;
        spec.text = yaml_get_value(entry, "text");
        if (spec.text == nullptr) {
            say(run, LLOG_WARNING, entry, true, "A label needs a text; it is skipped");
            continue;
        }
        if (!read_number(run, entry, "position.x", "label", -k_position_limit, k_position_limit, &spec.x) ||
            !read_number(run, entry, "position.y", "label", -k_position_limit, k_position_limit, &spec.y)) {
            continue;
        }
        if (yaml_get_node(entry, "size") != nullptr &&
            !read_number(run, entry, "size", "label", k_label_min_points, k_label_max_points, &spec.points)) {
            spec.points = 0.0f; /* the font's own size */
        }
        const char* align = yaml_get_value(entry, "align");
        if (align != nullptr && !decor_parse_align(align, &spec.align)) {
            say(run, LLOG_WARNING, yaml_get_node(entry, "align"), true, "The label's align \"", align,
                "\" is not left or centre; it is centred");
        }
        const char* colour = yaml_get_value(entry, "colour");
        if (colour != nullptr) {
            spec.coloured = style_parse_colour(colour, &spec.colour);
            if (!spec.coloured) {
                say(run, LLOG_WARNING, yaml_get_node(entry, "colour"), true, "The label's colour \"", colour,
                    "\" is not #RRGGBB, #RRGGBBAA or a colour word; the font's colour is used");
            }
        }
        element* e = label_create(run.record, spec);
        if (e == nullptr || !file_hidden(s, e)) {
            return false;
        }
    }
    return true;
}

/* Makes the images of one screen entry, each file noted for watching;
 * false when memory ran out (reported). An image without a readable file
 * (names the asset folders refuse included) or with a bad position or size
 * is skipped. Without the renderer's sprite services the screen's images are
 * skipped with one warning. */
bool load_images(const load_run& run, menu* m, screen* s, ptree* images, const char* screen_name)
{
    if (images->children.count == 0) {
        return true;
    }
    if (!decor_images_supported(run.record)) {
        const ptree* first = static_cast<const ptree*>(images->children.data[0].value);
        const char* file = yaml_get_value(const_cast<ptree*>(first), "file");
        say(run, LLOG_WARNING, images, false, "The renderer cannot draw images: the images of screen \"",
            screen_name, "\" (\"", file != nullptr ? file : "", "\" first) are skipped");
        return true;
    }
    for (uint32_t i = 0; i < images->children.count; ++i) {
        ptree* entry = static_cast<ptree*>(images->children.data[i].value);
        warn_unknown_keys(run, entry, k_image_keys, "an image");
        warn_pair_keys(run, entry, "an image's position or size");
        image_spec spec{};
        spec.file = yaml_get_value(entry, "file");
        if (spec.file == nullptr) {
            say(run, LLOG_WARNING, entry, true, "An image needs a file; it is skipped");
            continue;
        }
        if (!read_number(run, entry, "position.x", "image", -k_position_limit, k_position_limit, &spec.x) ||
            !read_number(run, entry, "position.y", "image", -k_position_limit, k_position_limit, &spec.y) ||
            !read_number(run, entry, "size.x", "image", 1e-4f, k_size_limit, &spec.width) ||
            !read_number(run, entry, "size.y", "image", 1e-4f, k_size_limit, &spec.height)) {
            continue;
        }
        if (!asset_exists(run.record->game, k_plugin_name, spec.file)) {
            say(run, LLOG_WARNING, yaml_get_node(entry, "file"), true, "The image \"", spec.file, "\" of screen \"",
                screen_name, "\" cannot be read; it is skipped");
            continue;
        }
        if (menu_note_asset(m, spec.file) == 0) {
            report_no_memory();
            return false;
        }
        element* e = image_create(run.record, spec);
        if (e == nullptr) {
            say(run, LLOG_WARNING, yaml_get_node(entry, "file"), true, "The image \"", spec.file, "\" of screen \"",
                screen_name, "\" was not made by the renderer; it is skipped");
            continue;
        }
        if (!file_hidden(s, e)) {
            return false;
        }
    }
    return true;
}

/* The labels and images of every screen the first pass made, after all the
 * buttons (so buttons are numbered as in a file without them); false when
 * memory ran out (reported). */
bool load_decor(const load_run& run, menu* m, ptree* screens)
{
    map seen;
    map_init_map(&seen);
    const tarrow::scope_guard release_seen([&seen] { map_clear_free(&seen); });
    for (uint32_t i = 0; i < screens->children.count; ++i) {
        ptree* entry = static_cast<ptree*>(screens->children.data[i].value);
        const char* name = yaml_get_value(entry, "name");
        if (name == nullptr) {
            continue;
        }
        const uint32_t hash = name_hash(name);
        screen* s = static_cast<screen*>(map_find(&m->screens, hash));
        if (s == nullptr || map_key_exists(&seen, hash)) {
            continue; /* not made, or a duplicate the first pass skipped */
        }
        if (map_insert(&seen, hash, nullptr) == 0) {
            report_no_memory();
            return false;
        }
        ptree* labels = yaml_get_node(entry, "labels");
        if (labels != nullptr && !load_labels(run, s, labels)) {
            return false;
        }
        ptree* images = yaml_get_node(entry, "images");
        if (images != nullptr && !load_images(run, m, s, images, name)) {
            return false;
        }
    }
    return true;
}

/* Reads the menu file from the asset folders and parses it from memory;
 * null when the name is refused, the file cannot be read (reported as
 * the YAML layer does for a file it cannot open, after the reader's own
 * line) or is no YAML document (reported by the YAML layer). */
ptree* load_document(const load_run& run, const char* file_name)
{
    glob* record = run.record;
    void* text = nullptr;
    bool refused = false;
    const uint32_t size = asset_load(record->game, k_plugin_name, file_name, &text, FILE_LOAD_BINARY, &refused);
    if (text == nullptr) {
        if (!refused && run.report == nullptr) {
            fprintf(stderr, "Failed to open file \"%s\"\n", file_name);
        }
        if (run.report != nullptr) {
            ++run.report->faults;
            snprintf(run.report->first, sizeof run.report->first, "%s",
                     refused ? "the asset folders refuse the name" : "the file cannot be read");
        }
        return nullptr;
    }
    const tarrow::scope_guard release_text([text] { free_file(text); });
    FILE* stream = fmemopen(text, size, "rb");
    if (stream == nullptr) {
        report_no_memory();
        return nullptr;
    }
    /* Quietly, the YAML layer's cause goes into the one line of the reload. */
    ptree* document = run.report != nullptr ? yaml_load_from_stream_quietly(stream) : yaml_load_from_stream(stream);
    fclose(stream);
    if (document == nullptr) {
        const char* why = yaml_last_error() != nullptr ? yaml_last_error() : "not a YAML document";
        if (run.report != nullptr) {
            ++run.report->faults;
            snprintf(run.report->first, sizeof run.report->first, "%s", why);
        } else {
            LLOG(LLOG_ERROR, record->game, k_plugin_name, "Cannot load menu file \"", file_name, "\": ", why);
        }
    }
    return document;
}

void report_screen_not_found(const menu* m, const char* screen_name)
{
    LLOG(LLOG_ERROR, m->record->game, k_plugin_name, "Failed to set the active screen to \"", screen_name,
         "\": Screen name not found");
}

/* The screen filed under the name's key, or null. */
screen* find_screen(const menu* m, const char* screen_name)
{
    return screen_name != nullptr ? static_cast<screen*>(map_find(&m->screens, name_hash(screen_name))) : nullptr;
}

void release_assets(menu* m)
{
    for (uint32_t i = 0; i < m->assets.count; ++i) {
        free_string(static_cast<char**>(m->assets.data)[i]);
    }
    ordered_vector_clear_free(&m->assets);
    ordered_vector_init_vector(&m->assets, sizeof(char*));
}

/* What the menu's file made: its screens with their buttons, the screen
 * entries, the name and the noted assets. */
void release_contents(menu* m)
{
    for (uint32_t i = 0; i < m->screens.count; ++i) {
        screen_destroy(static_cast<screen*>(m->screens.data[i].value));
    }
    map_clear_free(&m->screens);
    for (uint32_t i = 0; i < m->infos.count; ++i) {
        info_destroy(m->record, static_cast<screen_info*>(m->infos.data[i].value));
    }
    map_clear_free(&m->infos);
    free_string(m->name);
    release_assets(m);
}

}

void menu_init(glob* record) { map_init_map(&record->menus); }

void menu_deinit(glob* record)
{
    while (record->menus.count > 0) {
        menu_destroy(static_cast<menu*>(map_get_any(&record->menus)));
    }
    map_clear_free(&record->menus);
    menu_watch_deinit(record);
}

menu* menu_build(glob* record, const char* file_name, const menu* same_id, menu_load_report* report)
{
    const load_run run{record, file_name, report};
    ptree* document = load_document(run, file_name);
    if (document == nullptr) {
        return nullptr;
    }
    const tarrow::scope_guard release_document([document] { yaml_destroy(document); });
    ptree* screens = yaml_get_node(document, "screens");
    if (screens == nullptr) {
        say(run, LLOG_ERROR, document, true, "Failed to find \"screens\" node");
        return nullptr;
    }
    const char* name = yaml_get_value(document, "name");
    if (name == nullptr) {
        say(run, LLOG_ERROR, document, true, "Failed to find \"name\" node");
        return nullptr;
    }
    warn_unknown_keys(run, document, k_menu_keys, "the menu");

    menu* m = static_cast<menu*>(memory_calloc(1, sizeof(menu)));
    if (m == nullptr) {
        report_no_memory();
        return nullptr;
    }
    map_init_map(&m->screens);
    map_init_map(&m->infos);
    ordered_vector_init_vector(&m->assets, sizeof(char*));
    m->id = same_id != nullptr ? same_id->id : ++record->last_menu_id;
    m->record = record;
    m->active_screen = nullptr;
    /* From here faulty screens and buttons are skipped, but a menu that ran
     * out of memory is not kept half-made: it goes as every menu goes. */
    tarrow::scope_guard discard([m] { menu_destroy(m); });
    m->name = malloc_string(name);
    m->file_name = malloc_string(file_name);
    if (m->name == nullptr || m->file_name == nullptr) {
        report_no_memory();
        return nullptr;
    }
    if (!load_screens(run, m, screens) || !load_decor(run, m, screens)) {
        return nullptr;
    }
    check_back_targets(m, file_name);

    const char* start_screen = yaml_get_value(document, "start_screen");
    if (start_screen == nullptr) {
        say(run, LLOG_WARNING, document, true,
            "You didn't specify start_screen: \"name\" in your YAML file. Don't know which screen to begin with.");
    } else if (find_screen(m, start_screen) != nullptr) {
        menu_show_screen(m, name_hash(start_screen));
    } else {
        say(run, LLOG_ERROR, yaml_get_node(document, "start_screen"), true, "Failed to set the active screen to \"",
            start_screen, "\": Screen name not found");
    }
    discard.dismiss();
    return m;
}

menu* menu_load(glob* record, const char* file_name)
{
    LLOG(LLOG_PROGRESS, record->game, k_plugin_name, "Loading menu from file \"", file_name, "\"");
    if (file_name == nullptr) {
        return nullptr;
    }
    menu* m = menu_build(record, file_name, nullptr, nullptr);
    if (m == nullptr) {
        return nullptr;
    }
    if (map_insert(&record->menus, m->id, m) == 0) {
        report_no_memory();
        menu_destroy(m);
        return nullptr;
    }
    menu_watch_start(m);
    return m;
}

void menu_take_over(menu* m, menu* fresh)
{
    release_contents(m);
    m->name = fresh->name;
    m->screens = fresh->screens;
    m->infos = fresh->infos;
    m->active_screen = fresh->active_screen;
    m->active_hash = fresh->active_hash;
    m->focus_id = fresh->focus_id;
    memcpy(m->back, fresh->back, sizeof m->back);
    m->back_count = fresh->back_count;
    m->assets = fresh->assets;
    free_string(fresh->file_name);
    free(fresh);
}

uint32_t menu_active_key(const menu* m)
{
    for (uint32_t i = 0; i < m->screens.count; ++i) {
        if (m->screens.data[i].value == m->active_screen) {
            return m->screens.data[i].hash;
        }
    }
    return 0;
}

int menu_note_asset(menu* m, const char* name)
{
    char* copy = malloc_string(name);
    if (copy == nullptr || ordered_vector_push(&m->assets, &copy) == 0) {
        free_string(copy);
        return 0;
    }
    return 1;
}

void menu_destroy(menu* m)
{
    release_contents(m);
    if (map_find(&m->record->menus, m->id) == m) {
        menu_watch_stop(m);
        map_erase(&m->record->menus, m->id);
    }
    free_string(m->file_name);
    free(m);
}

void menu_set_active_screen(menu* m, const char* screen_name)
{
    const uint32_t hash = screen_name != nullptr ? name_hash(screen_name) : 0;
    screen* found = find_screen(m, screen_name);
    if (found == nullptr) {
        report_screen_not_found(m, screen_name);
        return;
    }
    if (m->active_screen != nullptr && m->active_screen != found) {
        nav_back_push(m, m->active_hash);
    }
    menu_show_screen(m, hash);
}

bool menu_show_screen(menu* m, uint32_t screen_hash)
{
    screen* found = static_cast<screen*>(map_find(&m->screens, screen_hash));
    if (found == nullptr) {
        return false;
    }
    nav_focus(m, 0);
    if (m->active_screen != nullptr) {
        screen_hide(m->active_screen);
    }
    screen_show(found);
    m->active_screen = found;
    m->active_hash = screen_hash;
    nav_screen_changed(m);
    return true;
}

screen_info* menu_active_info(const menu* m)
{
    return m->active_screen != nullptr ? static_cast<screen_info*>(map_find(&m->infos, m->active_hash)) : nullptr;
}

menu* menu_of_screen(glob* record, const map* s)
{
    for (uint32_t i = 0; s != nullptr && i < record->menus.count; ++i) {
        menu* m = static_cast<menu*>(record->menus.data[i].value);
        if (m->active_screen == s) {
            return m;
        }
    }
    return nullptr;
}

uint32_t menu_name_hash(const char* name) { return name_hash(name); }
