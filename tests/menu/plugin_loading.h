/* Loading plugin modules through the real loader from a given directory,
 * and firing events by name: what the tests of loaded modules share. */
#ifndef TESTS_PLUGIN_LOADING_H
#define TESTS_PLUGIN_LOADING_H

#include <gtest/gtest.h>
#include <stdint.h>

#include <initializer_list>
#include <string>

#include "quenby/quenby.h"
#include "tarrow/yaml.h"

namespace tarrow_test {

/* Loads the named modules of the directory (then of also, when given) into
 * the game, as a settings file's plugin list would. */
inline bool load_modules(game* g, const char* directory, std::initializer_list<const char*> names,
                         const char* also = nullptr)
{
    plugins_set_directory(directory);
    if (also != nullptr) {
        plugins_add_directory(also);
    }
    ptree* list = yaml_create();
    uint32_t index = 0;
    for (const char* name : names) {
        yaml_set_value(list, std::to_string(index++).c_str(), name);
    }
    const bool loaded = load_plugins_from_yaml(g, list);
    yaml_destroy(list);
    return loaded;
}

inline void fire_event(game* g, const char* name, void** argv)
{
    event* e = event_get(g, name);
    ASSERT_NE(e, nullptr) << name;
    event_fire(e, argv);
}

} // namespace tarrow_test

#endif
