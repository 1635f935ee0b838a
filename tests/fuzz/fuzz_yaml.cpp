// Fuzzes the YAML loader with arbitrary bytes from an in-memory stream, then
// walks, queries, copies and edits what it built, and destroys it.
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <initializer_list>

#include "tarrow/ptree.h"
#include "tarrow/yaml.h"

namespace {

// Reads every value string and key of the subtree, so the sanitizers see
// any dangling or unterminated one.
size_t walk(ptree* node)
{
    size_t total = node->value != nullptr ? strlen(static_cast<const char*>(node->value)) : 0;
    for (uint32_t i = 0; i < node->children.count; ++i) {
        ptree* child = static_cast<ptree*>(node->children.data[i].value);
        if (child->parent != node || yaml_get_hash(child) != node->children.data[i].hash) {
            __builtin_trap();
        }
        total += walk(child);
    }
    return total;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool initialised = (yaml_init(), true);
    (void)initialised;

    static uint8_t empty[1];
    FILE* in = fmemopen(size != 0 ? const_cast<uint8_t*>(data) : empty, size, "rb");
    if (in == nullptr) {
        return 0;
    }
    ptree* document = yaml_load_from_stream(in);
    fclose(in);
    if (document == nullptr) {
        return 0;
    }

    volatile size_t sink = walk(document);
    for (const char* path : {"0", "a", "a.b", "a.0", "name", "screens.0.name", "plugins"}) {
        const char* value = yaml_get_value(document, path);
        sink = sink + (value != nullptr ? strlen(value) : 0);
    }
    ptree* copy = ptree_duplicate_tree(document);
    if (copy != nullptr) {
        sink = sink + walk(copy);
        ptree_destroy(copy);
    }
    yaml_set_value(document, "a.b", "x");
    yaml_remove_value(document, "a");
    yaml_remove_value(document, "0");
    ptree_clean(document);
    sink = sink + walk(document);
    yaml_destroy(document);
    return 0;
}
