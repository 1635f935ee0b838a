// The property tree: nodes keyed by the hash of their key segment, addressed
// by dotted paths, with all-or-nothing copies and pruning of valueless leaves.
// Allocation failures are silent: operations yield null or 0 and roll back.
#include "tarrow/ptree.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "tarrow/memory.h" // memory_malloc
#include "tarrow/hash.h"

namespace {

// Walks the segments of a dotted path. A segment runs up to the next '.' or
// the end; an empty segment ends the walk, and so does the end of the path.
struct segments {
    const char* cursor;

    // Yields the next segment's hash in *key, or false when the walk is over.
    bool next(uint32_t* key)
    {
        if (cursor == nullptr) {
            return false;
        }
        const char* dot = strchr(cursor, '.');
        size_t length = dot != nullptr ? static_cast<size_t>(dot - cursor) : strlen(cursor);
        if (length == 0) {
            cursor = nullptr;
            return false;
        }
        *key = hash_jenkins_oaat(cursor, static_cast<int32_t>(length));
        cursor = dot != nullptr ? dot + 1 : nullptr;
        return true;
    }
};

uint32_t hash_whole(const char* key) { return hash_jenkins_oaat(key, static_cast<int32_t>(strlen(key))); }

ptree* child_at(const ptree* node, uint32_t index) { return static_cast<ptree*>(node->children.data[index].value); }

void release_value(ptree* node)
{
    if (node->value == nullptr) {
        return;
    }
    if (node->free_func != nullptr) {
        node->free_func(node->value);
        return;
    }
    fputs("ptree_destroy_recurse(): Unable to de-allocate value! No free() function was specified!", stderr);
    fputs("\nThe node will be de-allocated, the value will not.\n", stderr);
}

// Releases the node's subtree, its children storage and its value; the node
// record stays.
void destroy_recurse(ptree* node)
{
    for (uint32_t i = 0; i < node->children.count; ++i) {
        ptree* child = child_at(node, i);
        destroy_recurse(child);
        free(child);
    }
    map_clear_free(&node->children);
    release_value(node);
}

void detach(ptree* node)
{
    if (node->parent != nullptr) {
        map_erase_element(&node->parent->children, node);
        node->parent = nullptr;
    }
}

// Releases a subtree whose root has been taken out of its parent's children.
void destroy_detached(ptree* node)
{
    destroy_recurse(node);
    free(node);
}

ptree* create_child(ptree* parent, void* value)
{
    ptree* node = ptree_create(value);
    if (node != nullptr) {
        node->parent = parent;
    }
    return node;
}

// Descends along the path from the node whose first segment's hash is key,
// creating valueless nodes where missing, and adds the last segment's node
// with the value. Null when a node cannot be made or the last key is taken;
// nodes made on the way stay.
ptree* add_path(ptree* node, segments walk, uint32_t key, void* value)
{
    uint32_t next_key = 0;
    while (walk.next(&next_key)) {
        ptree* child = static_cast<ptree*>(map_find(&node->children, key));
        if (child == nullptr) {
            child = create_child(node, nullptr);
            if (child == nullptr) {
                return nullptr;
            }
            if (!map_insert(&node->children, key, child)) {
                free(child);
                return nullptr;
            }
        }
        node = child;
        key = next_key;
    }
    ptree* leaf = create_child(node, value);
    if (leaf != nullptr && !map_insert(&node->children, key, leaf)) {
        free(leaf);
        leaf = nullptr;
    }
    return leaf;
}

// Copies the source's functions, value and subtree into a fresh node. On
// failure the destination may hold part of the copy; the caller releases it.
bool copy_into(ptree* destination, const ptree* source)
{
    destination->dup_func = source->dup_func;
    destination->free_func = source->free_func;
    if (source->value != nullptr) {
        if (source->dup_func == nullptr || source->free_func == nullptr) {
            return false;
        }
        destination->value = source->dup_func(source->value);
        if (destination->value == nullptr) {
            return false;
        }
    }
    for (uint32_t i = 0; i < source->children.count; ++i) {
        ptree* copy = create_child(destination, nullptr);
        if (copy == nullptr) {
            return false;
        }
        if (!map_insert(&destination->children, source->children.data[i].hash, copy)) {
            free(copy);
            return false;
        }
        if (!copy_into(copy, child_at(source, i))) {
            return false;
        }
    }
    return true;
}

bool in_subtree(const ptree* node, const ptree* ancestor)
{
    for (uint32_t i = 0; i < ancestor->children.count; ++i) {
        const ptree* child = child_at(ancestor, i);
        if (child == node || in_subtree(node, child)) {
            return true;
        }
    }
    return false;
}

// Only the indentation of each node is written, without keys, values or line
// breaks: the required output, which shows the tree's shape and no more.
void print_recurse(const ptree* node, uint32_t depth)
{
    for (uint32_t i = 0; i < node->children.count; ++i) {
        for (uint32_t level = 0; level < depth; ++level) {
            fputs("    ", stdout);
        }
        print_recurse(child_at(node, i), depth + 1);
    }
}

} // namespace

extern "C" {

TARROW_API ptree* ptree_create(void* value)
{
    ptree* node = static_cast<ptree*>(memory_malloc(sizeof(ptree)));
    if (node != nullptr) {
        ptree_init_ptree(node, value);
    }
    return node;
}

TARROW_API void ptree_init_ptree(ptree* node, void* value)
{
    node->value = value;
    node->parent = nullptr;
    node->dup_func = nullptr;
    node->free_func = nullptr;
    map_init_map(&node->children);
}

TARROW_API void ptree_destroy(ptree* node)
{
    if (node == nullptr) {
        return;
    }
    detach(node);
    destroy_detached(node);
}

TARROW_API void ptree_destroy_keep_root(ptree* node)
{
    if (node == nullptr) {
        return;
    }
    detach(node);
    destroy_recurse(node);
    node->value = nullptr;
}

TARROW_API ptree* ptree_add_node(ptree* node, const char* path, void* value)
{
    segments walk{path};
    uint32_t first_key = 0;
    if (!walk.next(&first_key)) {
        return nullptr;
    }
    const uint32_t children_before = node->children.count;
    ptree* leaf = add_path(node, walk, first_key, value);
    // Only a first-segment node made by this call is taken back; the value
    // stays the caller's.
    if (leaf == nullptr && node->children.count != children_before) {
        ptree* first = static_cast<ptree*>(map_erase(&node->children, first_key));
        if (first != nullptr) {
            destroy_detached(first);
        }
    }
    return leaf;
}

TARROW_API ptree* ptree_get_node(ptree* node, const char* path)
{
    segments walk{path};
    uint32_t key = 0;
    while (node != nullptr && walk.next(&key)) {
        node = static_cast<ptree*>(map_find(&node->children, key));
    }
    return node;
}

TARROW_API ptree* ptree_get_node_no_depth(ptree* node, const char* key)
{
    return static_cast<ptree*>(map_find(&node->children, hash_whole(key)));
}

TARROW_API int ptree_remove_node(ptree* node, const char* path)
{
    ptree* target = ptree_get_node(node, path);
    if (target == nullptr || target == node) {
        return 0;
    }
    detach(target);
    destroy_detached(target);
    ptree_clean(node);
    return 1;
}

TARROW_API uint32_t ptree_clean(ptree* node)
{
    uint32_t removed = 0;
    uint32_t i = 0;
    while (i < node->children.count) {
        ptree* child = child_at(node, i);
        removed += ptree_clean(child);
        if (child->children.count == 0 && child->value == nullptr) {
            map_erase(&node->children, node->children.data[i].hash);
            map_clear_free(&child->children);
            free(child);
            ++removed;
        } else {
            ++i;
        }
    }
    return removed;
}

TARROW_API ptree* ptree_get_root(ptree* node)
{
    while (node->parent != nullptr) {
        node = node->parent;
    }
    return node;
}

TARROW_API void ptree_set_dup_func(ptree* node, ptree_dup_func func) { node->dup_func = func; }

TARROW_API void ptree_set_free_func(ptree* node, ptree_free_func func) { node->free_func = func; }

TARROW_API ptree* ptree_duplicate_tree(const ptree* node)
{
    ptree* root = ptree_create(nullptr);
    if (root == nullptr) {
        return nullptr;
    }
    if (!copy_into(root, node)) {
        destroy_detached(root);
        return nullptr;
    }
    return root;
}

TARROW_API int ptree_duplicate_children_into_existing_node(ptree* destination, const ptree* source)
{
    map staged;
    map_init_map(&staged);
    uint32_t attached = 0;
    bool ok = true;

    for (uint32_t i = 0; ok && i < source->children.count; ++i) {
        ptree* copy = ptree_create(nullptr);
        if (copy == nullptr) {
            ok = false;
        } else if (!map_insert(&staged, source->children.data[i].hash, copy)) {
            free(copy);
            ok = false;
        } else {
            ok = copy_into(copy, child_at(source, i));
        }
    }
    for (; ok && attached < staged.count; ++attached) {
        ptree* copy = static_cast<ptree*>(staged.data[attached].value);
        if (!map_insert(&destination->children, staged.data[attached].hash, copy)) {
            ok = false;
            break;
        }
        copy->parent = destination;
    }

    if (!ok) {
        for (uint32_t i = 0; i < staged.count; ++i) {
            if (i < attached) {
                map_erase(&destination->children, staged.data[i].hash);
            }
            destroy_detached(static_cast<ptree*>(staged.data[i].value));
        }
    }
    map_clear_free(&staged);
    return ok ? 1 : 0;
}

TARROW_API int ptree_node_is_child_of(const ptree* node, const ptree* ancestor)
{
    return in_subtree(node, ancestor) ? 1 : 0;
}

TARROW_API int ptree_set_parent(ptree* node, ptree* new_parent, const char* key)
{
    if (new_parent == nullptr) {
        detach(node);
        return 1;
    }
    if (key == nullptr || new_parent == node || in_subtree(new_parent, node)) {
        return 0;
    }
    const uint32_t new_key = hash_whole(key);
    if (map_key_exists(&new_parent->children, new_key)) {
        return 0;
    }
    // The old key is found before inserting, so a move to another key under
    // the same parent removes the old entry and not the new one.
    ptree* old_parent = node->parent;
    const uint32_t old_key = old_parent != nullptr ? map_find_element(&old_parent->children, node) : MAP_INVALID_KEY;
    if (!map_insert(&new_parent->children, new_key, node)) {
        return 0;
    }
    if (old_parent != nullptr) {
        map_erase(&old_parent->children, old_key);
    }
    node->parent = new_parent;
    return 1;
}

TARROW_API void ptree_print(const ptree* node) { print_recurse(node, 1); }

} // extern "C"
