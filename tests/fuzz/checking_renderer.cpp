// The checking stand-in renderer: the promises an argument vector makes
// for a signature, checked one argument at a time.
#include "checking_renderer.h"

#include <string.h>
#include <wchar.h>

#include "plugin_rows.h"
#include "service_table.h"
#include "tarrow/dynamic_call.h"

namespace tarrow_test {

namespace {

game* g_recording_game = nullptr;

// The longest text the renderer is ever given; a longer one is taken for
// one that never ends.
constexpr size_t k_text_limit = size_t(1) << 20;

void promise(bool kept)
{
    if (!kept) {
        __builtin_trap();
    }
}

size_t width_of(int32_t type)
{
    switch (type) {
    case TYPE_INT8:
    case TYPE_UINT8:
        return 1;
    case TYPE_INT16:
    case TYPE_UINT16:
        return 2;
    case TYPE_INT32:
    case TYPE_UINT32:
    case TYPE_FLOAT:
        return 4;
    default:
        return 8;
    }
}

// A scalar argument points to a value as wide as its type, all of it
// readable (the address sanitizer stops a short one here).
void check_scalar(int32_t type, const void* value)
{
    promise(value != nullptr);
    unsigned char bytes[8];
    memcpy(bytes, value, width_of(type));
    (void)bytes;
}

uint16_t word_at(void** argv, uint32_t index)
{
    uint16_t value = 0;
    memcpy(&value, argv[index], sizeof value);
    return value;
}

// The pixels of sprite_create_from_memory: width by height RGBA bytes, all
// of them readable (under the address sanitizer a short buffer stops here).
void check_pixels(void** argv)
{
    const size_t size = size_t(word_at(argv, 1)) * word_at(argv, 2) * 4;
    const volatile unsigned char* pixels = static_cast<const unsigned char*>(argv[0]);
    unsigned sum = 0;
    for (size_t i = 0; i < size; ++i) {
        sum += pixels[i];
    }
    (void)sum;
}

void check_call(service* svc, void* result, void** argv)
{
    const call_type_info* info = svc->type_info;
    promise(info != nullptr);
    promise(info->argument_count == 0 || argv != nullptr);
    promise(info->return_type != TYPE_VOID || result == nullptr);
    for (uint32_t i = 0; i < info->argument_count; ++i) {
        const int32_t type = info->argument_types[i];
        if (type == TYPE_STRING) {
            promise(argv[i] != nullptr);
            if (strcmp(info->argument_type_strs[i], "unsigned char*") != 0) {
                promise(strnlen(static_cast<const char*>(argv[i]), k_text_limit) < k_text_limit);
            }
        } else if (type == TYPE_WSTRING) {
            if (argv[i] == nullptr) {
                // The one null the renderer takes: the default character set.
                promise(strcmp(svc->name, "renderer_gl.text_group_load_character_set") == 0);
                continue;
            }
            promise(wcsnlen(static_cast<const wchar_t*>(argv[i]), k_text_limit) < k_text_limit);
        } else {
            promise(type >= TYPE_INT8 && type <= TYPE_DOUBLE);
            check_scalar(type, argv[i]);
        }
    }
    if (strcmp(svc->name, "renderer_gl.sprite_create_from_memory") == 0) {
        check_pixels(argv);
    }
    service* recording = service_get(g_recording_game, svc->name);
    if (recording != nullptr) {
        recording->exec(recording, result, argv);
    } else if (result != nullptr) {
        const uint32_t none = 0;
        memcpy(result, &none, sizeof none);
    }
}

#define CHECKING_ROW(name, return_type, wrapper, ...) {name, return_type, {__VA_ARGS__}, check_call},
const service_row k_checking_services[] = {RENDERER_GL_SERVICES(CHECKING_ROW)};
#undef CHECKING_ROW

}

void checking_renderer_register(plugin* p, game* recording_game)
{
    g_recording_game = recording_game;
    service_rows_register(p, k_checking_services);
}

} // namespace tarrow_test
