// Fuzzes the YAML loader with arbitrary bytes from an in-memory stream, then
// walks, queries, copies and edits what it built, and destroys it.
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <initializer_list>

#include "tarrow/ptree.h"
#include "tarrow/yaml.h"

namespace {

// The size of the input being loaded.
size_t g_size = 0;

// Reads every value string and key of the subtree, so the sanitizers see
// any dangling or unterminated one, and counts its nodes in *nodes. Traps
// unless every child is found again by its own key text, the children are
// in key order (hash, then text) and each has a place in the text, 1-based,
// no further down than a line per byte.
size_t walk(ptree* node, size_t* nodes)
{
    size_t total = node->value != nullptr ? strlen(static_cast<const char*>(node->value)) : 0;
    for (uint32_t i = 0; i < node->children.count; ++i) {
        ptree* child = static_cast<ptree*>(node->children.data[i].value);
        if (child->parent != node || yaml_get_hash(child) != node->children.data[i].hash || child->key == nullptr ||
            ptree_get_node_no_depth(node, child->key) != child) {
            __builtin_trap();
        }
        uint32_t line = 0;
        uint32_t column = 0;
        if (yaml_get_mark(child, &line, &column) != 1 || line == 0 || column == 0 || line > g_size + 1 ||
            column > g_size + 1) {
            __builtin_trap();
        }
        if (i > 0) {
            const map_entry& before = node->children.data[i - 1];
            if (before.hash > node->children.data[i].hash ||
                (before.hash == node->children.data[i].hash &&
                 strcmp(static_cast<const ptree*>(before.value)->key, child->key) >= 0)) {
                __builtin_trap();
            }
        }
        ++*nodes;
        total += walk(child, nodes);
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
    g_size = size;
    ptree* document = yaml_load_from_stream(in);
    fclose(in);
    if (document == nullptr) {
        return 0;
    }

    // Each byte makes at most one node, and aliases copy at most 16384 nodes
    // plus one per byte: a few bytes may not grow into millions of nodes.
    size_t nodes = 0;
    volatile size_t sink = walk(document, &nodes);
    if (nodes > 16384 + 2 * size) {
        __builtin_trap();
    }
    for (const char* path : {"0", "a", "a.b", "a.0", "name", "screens.0.name", "plugins"}) {
        const char* value = yaml_get_value(document, path);
        sink = sink + (value != nullptr ? strlen(value) : 0);
    }
    ptree* copy = ptree_duplicate_tree(document);
    if (copy != nullptr) {
        size_t copied = 0;
        sink = sink + walk(copy, &copied);
        if (copied != nodes) {
            __builtin_trap();
        }
        ptree_destroy(copy);
    }
    yaml_set_value(document, "a.b", "x");
    yaml_remove_value(document, "a");
    yaml_remove_value(document, "0");
    ptree_clean(document);
    nodes = 0;
    sink = sink + walk(document, &nodes);
    yaml_destroy(document);
    return 0;
}
