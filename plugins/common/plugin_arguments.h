/* Typed reading of the argument vector a service or listener is called with,
 * checked against its type information, so a wrapper never reads what its
 * caller did not pass; a refused wrapper does nothing and answers 0 or null. */
#ifndef PLUGIN_COMMON_PLUGIN_ARGUMENTS_H
#define PLUGIN_COMMON_PLUGIN_ARGUMENTS_H

#include <stdint.h>
#include <string.h>

#include <type_traits>

#include "quenby/quenby.h"

/* Whether argument index can be read as a T. A string type (any pointer) is
 * the entry itself and may be null; any other type is the value the entry
 * points to, so a null entry is refused. */
template <typename T> bool argument_readable(const call_type_info* info, void** argv, uint32_t index)
{
    static_assert(std::is_arithmetic_v<T> || std::is_pointer_v<T>, "arguments are numbers or strings");
    if (info == nullptr || argv == nullptr || index >= info->argument_count) {
        return false;
    }
    return std::is_pointer_v<T> || argv[index] != nullptr;
}

/* Reads argument index into out; false, out untouched, when refused.
 * Values are copied byte-wise: an entry need not be aligned for T. */
template <typename T> bool argument_read(const call_type_info* info, void** argv, uint32_t index, T& out)
{
    if (!argument_readable<T>(info, argv, index)) {
        return false;
    }
    if constexpr (std::is_pointer_v<T>) {
        out = static_cast<T>(argv[index]);
    } else {
        memcpy(&out, argv[index], sizeof out);
    }
    return true;
}

/* Reads arguments 0, 1, ... into the outs, all or nothing: false, every out
 * untouched, when any one is refused. */
template <typename... T> bool arguments_read(const call_type_info* info, void** argv, T&... out)
{
    uint32_t index = 0;
    if (!(argument_readable<T>(info, argv, index++) && ...)) {
        return false;
    }
    index = 0;
    (argument_read(info, argv, index++, out), ...);
    return true;
}

/* The same, by the type information of the service or event called. */
template <typename T> bool argument_read(const service* svc, void** argv, uint32_t index, T& out)
{
    return argument_read(svc != nullptr ? svc->type_info : nullptr, argv, index, out);
}
template <typename T> bool argument_read(const event* evt, void** argv, uint32_t index, T& out)
{
    return argument_read(evt != nullptr ? evt->type_info : nullptr, argv, index, out);
}
template <typename... T> bool arguments_read(const service* svc, void** argv, T&... out)
{
    return arguments_read(svc != nullptr ? svc->type_info : nullptr, argv, out...);
}
template <typename... T> bool arguments_read(const event* evt, void** argv, T&... out)
{
    return arguments_read(evt != nullptr ? evt->type_info : nullptr, argv, out...);
}

/* Stores a result into the caller's slot; nothing without one (a service
 * with a result may be called without a slot). */
template <typename T> void result_store(void* result, T value)
{
    if (result != nullptr) {
        memcpy(result, &value, sizeof value);
    }
}

#endif
