/* The menu plugin's services: thin wrappers that unpack an argument vector
 * and call the button and menu operations of the caller's game. */
#include "services.h"

#include <string.h>
#include <wchar.h>

#include "button.h"
#include "glob.h"
#include "menu.h"

namespace {

struct service_row {
    const char* name;
    const char* return_type;
    int32_t argument_count;
    const char* argument_types[5];
    service_func wrapper;
};

const service_row k_services[] = {
    {"menu.button_create",
     "uint32_t",
     5,
     {"const char*", "float", "float", "float", "float"},
     button_create_wrapper},
    {"menu.button_destroy", "void", 1, {"uint32_t"}, button_destroy_wrapper},
    {"menu.button_get_text", "wchar_t*", 1, {"uint32_t"}, button_get_text_wrapper},
    {"menu.load", "uint32_t", 1, {"const char*"}, menu_load_wrapper},
    {"menu.destroy", "void", 1, {"uint32_t"}, menu_destroy_wrapper},
    {"menu.set_active_screen", "void", 2, {"const char*", "const char*"}, menu_set_active_screen_wrapper},
};

/* The started record of the game the service belongs to, or null. */
glob* started_record(const service* svc)
{
    glob* record = glob_get(svc->owner->game);
    return record != nullptr && record->started != 0 ? record : nullptr;
}

template <typename T>
T argument(void** argv, int index)
{
    return *static_cast<const T*>(argv[index]);
}

template <typename T>
void store(void* result, T value)
{
    if (result != nullptr) {
        memcpy(result, &value, sizeof value);
    }
}

}

void register_services(plugin* p)
{
    for (const service_row& row : k_services) {
        service_create_with_signature(p, row.name, row.wrapper, row.return_type, row.argument_count,
                                      row.argument_types);
    }
}

void button_create_wrapper(service* svc, void* result, void** argv)
{
    glob* record = started_record(svc);
    const button* b = nullptr;
    if (record != nullptr) {
        b = button_create(record, static_cast<const char*>(argv[0]), argument<float>(argv, 1),
                          argument<float>(argv, 2), argument<float>(argv, 3), argument<float>(argv, 4));
    }
    store<uint32_t>(result, b != nullptr ? b->base.id : 0);
}

void button_destroy_wrapper(service* svc, void*, void** argv)
{
    glob* record = started_record(svc);
    if (record == nullptr) {
        return;
    }
    button* b = static_cast<button*>(map_find(&record->buttons, argument<uint32_t>(argv, 0)));
    if (b != nullptr) {
        button_destroy(b);
    }
}

void button_get_text_wrapper(service* svc, void* result, void** argv)
{
    glob* record = started_record(svc);
    const button* b =
        record != nullptr ? static_cast<const button*>(map_find(&record->buttons, argument<uint32_t>(argv, 0))) : nullptr;
    store<wchar_t*>(result, b != nullptr ? b->text : nullptr);
}

void menu_load_wrapper(service* svc, void* result, void** argv)
{
    glob* record = started_record(svc);
    const menu* m = record != nullptr ? menu_load(record, static_cast<const char*>(argv[0])) : nullptr;
    store<uint32_t>(result, m != nullptr ? m->id : 0);
}

void menu_destroy_wrapper(service* svc, void*, void** argv)
{
    glob* record = started_record(svc);
    if (record == nullptr) {
        return;
    }
    menu* m = static_cast<menu*>(map_find(&record->menus, argument<uint32_t>(argv, 0)));
    if (m != nullptr) {
        menu_destroy(m);
    }
}

void menu_set_active_screen_wrapper(service* svc, void*, void** argv)
{
    glob* record = started_record(svc);
    if (record == nullptr) {
        return;
    }
    const char* menu_name = static_cast<const char*>(argv[0]);
    const char* screen_name = static_cast<const char*>(argv[1]);
    if (menu_name == nullptr) {
        return;
    }
    for (uint32_t i = 0; i < record->menus.count; ++i) {
        menu* m = static_cast<menu*>(record->menus.data[i].value);
        if (strcmp(m->name, menu_name) == 0) {
            menu_set_active_screen(m, screen_name);
            return;
        }
    }
    LLOG(LLOG_WARNING, record->game, "menu", "Failed to set the active screen to \"", screen_name,
         "\" in menu \"", menu_name, "\" -- menu was not found.");
}
