/* Menu documents: the loader that turns a YAML menu file into screens of
 * buttons bound to services, and the set of loaded menus. */
#include "menu.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "button.h"
#include "tarrow/dynamic_call.h"
#include "tarrow/hash.h"
#include "tarrow/memory.h" /* memory_calloc */
#include "tarrow/ordered_vector.h"
#include "tarrow/string.h"
#include "tarrow/yaml.h"
#include "tarrow_cxx/scope_guard.h"

namespace {

const char* const k_plugin_name = "menu";

uint32_t name_hash(const char* name) { return hash_jenkins_oaat(name, static_cast<int32_t>(strlen(name))); }

void report_no_memory() { plugin_report_no_memory(k_plugin_name, "menu_load"); }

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

/* Binds the button to the action's service when it exists and the "argv"
 * strings build an argument vector for it; otherwise the button stays
 * unbound (the cause is reported here or by the vector builder). False
 * only when memory ran out (reported). */
bool bind_action(glob* record, button* b, ptree* action)
{
    const char* service_name = yaml_get_value(action, "service");
    if (service_name == nullptr) {
        return true;
    }
    service* svc = service_get(record->game, service_name);
    if (svc == nullptr) {
        LLOG(LLOG_WARNING, record->game, k_plugin_name, "Tried to bind button to service \"", service_name,
             "\", but the service was not found.");
        return true;
    }
    if (svc->type_info == nullptr) {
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
            LLOG(LLOG_WARNING, record->game, k_plugin_name, "Argument ", key, " for service \"", service_name,
                 "\" has no value. The button will not be bound.");
            return true;
        }
        if (ordered_vector_push(&strings, &value) == 0) {
            report_no_memory();
            return false;
        }
    }
    void** arguments = dynamic_call_create_argument_vector_from_strings(svc->type_info, &strings);
    if (arguments == nullptr) {
        /* Refused for the strings (reported by the builder), or short of
         * memory: a button the file binds is not left unbound for that. */
        if (strings.count == svc->type_info->argument_count && takes_strings(svc->type_info)) {
            report_no_memory();
            return false;
        }
        return true;
    }
    b->base.action_service = svc;
    b->base.action_arguments = arguments;
    return true;
}

/* Makes the buttons of one screen entry, in tree order; false when memory
 * ran out (reported). */
bool load_buttons(glob* record, screen* s, ptree* buttons)
{
    for (uint32_t i = 0; i < buttons->children.count; ++i) {
        ptree* entry = static_cast<ptree*>(buttons->children.data[i].value);
        const char* text = yaml_get_value(entry, "text");
        const char* x = yaml_get_value(entry, "position.x");
        const char* y = yaml_get_value(entry, "position.y");
        const char* width = yaml_get_value(entry, "size.x");
        const char* height = yaml_get_value(entry, "size.y");
        ptree* action = yaml_get_node(entry, "action");
        if (x == nullptr || y == nullptr || width == nullptr || height == nullptr) {
            LLOG(LLOG_WARNING, record->game, k_plugin_name,
                 "Not enough data to create button. Need at least position and size.");
            continue;
        }
        button* b = button_create(record, text, static_cast<float>(atof(x)), static_cast<float>(atof(y)),
                                  static_cast<float>(atof(width)), static_cast<float>(atof(height)));
        if (b == nullptr) {
            return false;
        }
        if (screen_add_element(s, &b->base) == 0) {
            report_no_memory();
            button_destroy(b);
            return false;
        }
        if (action != nullptr && !bind_action(record, b, action)) {
            return false;
        }
    }
    return true;
}

/* Makes the screens of the document, skipping unnamed and duplicate ones;
 * false when memory ran out (reported). */
bool load_screens(menu* m, ptree* screens)
{
    glob* record = m->record;
    map seen;
    map_init_map(&seen);
    const tarrow::scope_guard release_seen([&seen] { map_clear_free(&seen); });
    for (uint32_t i = 0; i < screens->children.count; ++i) {
        ptree* entry = static_cast<ptree*>(screens->children.data[i].value);
        const char* name = yaml_get_value(entry, "name");
        if (name == nullptr) {
            LLOG(LLOG_WARNING, record->game, k_plugin_name, "Screen missing the \"name\" property. Skipping.");
            continue;
        }
        const uint32_t hash = name_hash(name);
        if (map_key_exists(&seen, hash)) {
            LLOG(LLOG_WARNING, record->game, k_plugin_name, "Screen with duplicate name found: ", name);
            LLOG(LLOG_WARNING, record->game, k_plugin_name, "Screen will not be created");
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
        ptree* buttons = yaml_get_node(entry, "buttons");
        if (buttons != nullptr && !load_buttons(record, s, buttons)) {
            return false;
        }
        screen_hide(s);
    }
    return true;
}

void report_screen_not_found(const menu* m, const char* screen_name)
{
    LLOG(LLOG_ERROR, m->record->game, k_plugin_name, "Failed to set the active screen to \"", screen_name,
         "\": Screen name not found");
}

}

void menu_init(glob* record) { map_init_map(&record->menus); }

void menu_deinit(glob* record)
{
    while (record->menus.count > 0) {
        menu_destroy(static_cast<menu*>(map_get_any(&record->menus)));
    }
    map_clear_free(&record->menus);
}

menu* menu_load(glob* record, const char* file_name)
{
    LLOG(LLOG_PROGRESS, record->game, k_plugin_name, "Loading menu from file \"", file_name, "\"");
    if (file_name == nullptr) {
        return nullptr;
    }
    ptree* document = yaml_load(file_name);
    if (document == nullptr) {
        return nullptr;
    }
    const tarrow::scope_guard release_document([document] { yaml_destroy(document); });
    ptree* screens = yaml_get_node(document, "screens");
    if (screens == nullptr) {
        LLOG(LLOG_ERROR, record->game, k_plugin_name, "Failed to find \"screens\" node");
        return nullptr;
    }
    const char* name = yaml_get_value(document, "name");
    if (name == nullptr) {
        LLOG(LLOG_ERROR, record->game, k_plugin_name, "Failed to find \"name\" node");
        return nullptr;
    }

    menu* m = static_cast<menu*>(memory_calloc(1, sizeof(menu)));
    if (m == nullptr) {
        report_no_memory();
        return nullptr;
    }
    map_init_map(&m->screens);
    m->id = ++record->last_menu_id;
    m->record = record;
    m->active_screen = nullptr;
    /* From here faulty screens and buttons are skipped, but a menu that ran
     * out of memory is not kept half-made: it goes as every menu goes. */
    tarrow::scope_guard discard([m] { menu_destroy(m); });
    m->name = malloc_string(name);
    if (m->name == nullptr) {
        report_no_memory();
        return nullptr;
    }
    if (!load_screens(m, screens)) {
        return nullptr;
    }

    const char* start_screen = yaml_get_value(document, "start_screen");
    if (start_screen == nullptr) {
        LLOG(LLOG_WARNING, record->game, k_plugin_name,
             "You didn't specify start_screen: \"name\" in your YAML file. Don't know which screen to begin with.");
    } else {
        menu_set_active_screen(m, start_screen);
    }

    if (map_insert(&record->menus, m->id, m) == 0) {
        report_no_memory();
        return nullptr;
    }
    discard.dismiss();
    return m;
}

void menu_destroy(menu* m)
{
    for (uint32_t i = 0; i < m->screens.count; ++i) {
        screen_destroy(static_cast<screen*>(m->screens.data[i].value));
    }
    map_clear_free(&m->screens);
    free_string(m->name);
    map_erase(&m->record->menus, m->id);
    free(m);
}

void menu_set_active_screen(menu* m, const char* screen_name)
{
    screen* found = screen_name != nullptr ? static_cast<screen*>(map_find(&m->screens, name_hash(screen_name)))
                                           : nullptr;
    if (found == nullptr) {
        report_screen_not_found(m, screen_name);
        return;
    }
    if (m->active_screen != nullptr) {
        screen_hide(m->active_screen);
    }
    screen_show(found);
    m->active_screen = found;
}
