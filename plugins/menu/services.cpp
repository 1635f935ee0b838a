/* The menu plugin's services: thin wrappers that unpack an argument vector
 * and call the button and menu operations of the caller's game. */
#include "services.h"

#include <string.h>
#include <wchar.h>

#include "button.h"
#include "glob.h"
#include "menu.h"
#include "plugin_arguments.h"
#include "plugin_rows.h"

namespace {

const service_row k_services[] = {
    {"menu.button_create", "uint32_t", {"const char*", "float", "float", "float", "float"}, button_create_wrapper},
    {"menu.button_destroy", "void", {"uint32_t"}, button_destroy_wrapper},
    {"menu.button_get_text", "wchar_t*", {"uint32_t"}, button_get_text_wrapper},
    {"menu.load", "uint32_t", {"const char*"}, menu_load_wrapper},
    {"menu.destroy", "void", {"uint32_t"}, menu_destroy_wrapper},
    {"menu.set_active_screen", "void", {"const char*", "const char*"}, menu_set_active_screen_wrapper},
};

/* The started record of the game the service belongs to, or null (a call
 * while the plugin is not started is logged). */
glob* started_record(const service* svc)
{
    glob* record = glob_get(svc->owner->game);
    const bool started = record != nullptr && record->started != 0;
    return service_owner_started(svc, started, MENU_NAME) ? record : nullptr;
}

/* The value filed under argument 0's id in a map of the started record, or null. */
void* find_by_id(const service* svc, void** argv, map glob::*objects)
{
    glob* record = started_record(svc);
    uint32_t id = 0;
    if (record == nullptr || !argument_read(svc, argv, 0, id)) {
        return nullptr;
    }
    return map_find(&(record->*objects), id);
}

}

bool register_services(plugin* p) { return service_rows_register(p, k_services); }

void button_create_wrapper(service* svc, void* result, void** argv)
{
    glob* record = started_record(svc);
    const char* text = nullptr; /* may be null: a button without a caption */
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
    const button* b = nullptr;
    if (record != nullptr && arguments_read(svc, argv, text, x, y, width, height)) {
        b = button_create(record, text, x, y, width, height);
    }
    result_store<uint32_t>(result, b != nullptr ? b->base.id : 0);
}

void button_destroy_wrapper(service* svc, void*, void** argv)
{
    button* b = static_cast<button*>(find_by_id(svc, argv, &glob::buttons));
    if (b != nullptr) {
        button_destroy(b);
    }
}

void button_get_text_wrapper(service* svc, void* result, void** argv)
{
    const button* b = static_cast<const button*>(find_by_id(svc, argv, &glob::buttons));
    result_store<wchar_t*>(result, b != nullptr ? b->text : nullptr);
}

void menu_load_wrapper(service* svc, void* result, void** argv)
{
    glob* record = started_record(svc);
    const char* file_name = nullptr;
    const menu* m = nullptr;
    if (record != nullptr && argument_read(svc, argv, 0, file_name)) {
        m = menu_load(record, file_name);
    }
    result_store<uint32_t>(result, m != nullptr ? m->id : 0);
}

void menu_destroy_wrapper(service* svc, void*, void** argv)
{
    menu* m = static_cast<menu*>(find_by_id(svc, argv, &glob::menus));
    if (m != nullptr) {
        menu_destroy(m);
    }
}

void menu_set_active_screen_wrapper(service* svc, void*, void** argv)
{
    glob* record = started_record(svc);
    const char* menu_name = nullptr;
    const char* screen_name = nullptr;
    if (record == nullptr || !arguments_read(svc, argv, menu_name, screen_name) || menu_name == nullptr) {
        return;
    }
    /* Only the first menu of that name (the smallest id) is asked, even when a
     * later one has the screen: deliberate. */
    for (uint32_t i = 0; i < record->menus.count; ++i) {
        menu* m = static_cast<menu*>(record->menus.data[i].value);
        if (strcmp(m->name, menu_name) == 0) {
            menu_set_active_screen(m, screen_name);
            return;
        }
    }
    LLOG(LLOG_WARNING, record->game, MENU_NAME, "Failed to set the active screen to \"", screen_name,
         "\" in menu \"", menu_name, "\" -- menu was not found.");
}
