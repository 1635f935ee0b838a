// The property tree: nodes keyed by the hash of their key segment, addressed
// by dotted paths, with all-or-nothing copies and pruning of valueless leaves.
// Allocation failures are silent: operations yield null or 0 and roll back.
#include "tarrow/ptree.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <time.h>

#include <algorithm>

#include "ptree_fill.h"
#include "tarrow/hash.h"
#include "tarrow/memory.h" // memory_malloc

struct ptree_fill {
    uint32_t capacity; // slots, a power of two; 0 while the node is small enough to scan
    uint32_t* slots;   // a child's position + 1, or 0 for a free slot
};

namespace {

// The shared mark of a node being filled that has no table yet.
ptree_fill g_small_fill{0, nullptr};
// A filled node gets its table once it has more children than this.
constexpr uint32_t k_scan_limit = 16;
constexpr uint32_t k_none = UINT32_MAX;
// The children storage stays below 4 GiB, as the containers' does.
constexpr uint32_t k_max_children = UINT32_MAX / sizeof(map_entry) / 2;

// One key segment: its text (not zero-terminated) and its hash.
struct segment {
    const char* text;
    size_t length;
    uint32_t hash;
};

// Walks the segments of a dotted path. A segment runs up to the next '.' or
// the end; an empty segment ends the walk, and so does the end of the path.
struct segments {
    const char* cursor;

    // Yields the next segment in *key, or false when the walk is over.
    bool next(segment* key)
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
        *key = segment{cursor, length, hash_jenkins_oaat(cursor, static_cast<int32_t>(length))};
        cursor = dot != nullptr ? dot + 1 : nullptr;
        return true;
    }
};

segment whole(const char* key)
{
    const size_t length = strlen(key);
    return segment{key, length, hash_jenkins_oaat(key, static_cast<int32_t>(length))};
}

ptree* child_at(const ptree* node, uint32_t index) { return static_cast<ptree*>(node->children.data[index].value); }

// Orders a child's key text against a segment: <0, 0 or >0 as the text sorts
// before, equals or sorts after it, bytes compared unsigned (as strcmp).
int compare_key(const char* key, const segment& with)
{
    if (key == nullptr) {
        key = "";
    }
    const int order = strncmp(key, with.text, with.length);
    if (order != 0) {
        return order;
    }
    return key[with.length] != '\0' ? 1 : 0;
}

bool entry_before(const map_entry& left, const map_entry& right)
{
    if (left.hash != right.hash) {
        return left.hash < right.hash;
    }
    const char* left_key = static_cast<const ptree*>(left.value)->key;
    const char* right_key = static_cast<const ptree*>(right.value)->key;
    return strcmp(left_key != nullptr ? left_key : "", right_key != nullptr ? right_key : "") < 0;
}

bool matches(const map_entry& entry, const segment& key)
{
    return entry.hash == key.hash && compare_key(static_cast<const ptree*>(entry.value)->key, key) == 0;
}

// The side table's hash of a key text: seeded once per process, so keys made
// to share one hash_jenkins_oaat do not pile up in one probe run.
uint64_t mix(uint64_t h)
{
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ull;
    h ^= h >> 33;
    return h;
}

uint64_t table_seed()
{
    static const uint64_t seed = [] {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        const uint64_t stack = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(&now));
        return mix(static_cast<uint64_t>(now.tv_nsec) ^ (static_cast<uint64_t>(now.tv_sec) << 30) ^ stack);
    }();
    return seed;
}

uint32_t table_home(const ptree_fill* fill, const char* text, size_t length)
{
    uint64_t h = table_seed();
    for (size_t i = 0; i < length; ++i) {
        h = (h ^ static_cast<unsigned char>(text[i])) * 0x100000001b3ull;
    }
    return static_cast<uint32_t>(mix(h ^ length)) & (fill->capacity - 1);
}

uint32_t child_home(const ptree_fill* fill, const ptree* child)
{
    const char* key = child->key != nullptr ? child->key : "";
    return table_home(fill, key, strlen(key));
}

bool filling(const ptree* node) { return node->fill != nullptr; }

// The position of the child filed under key, or k_none.
uint32_t find_index(const ptree* node, const segment& key)
{
    const map& children = node->children;
    const ptree_fill* fill = node->fill;
    if (fill != nullptr && fill->capacity == 0) {
        for (uint32_t i = 0; i < children.count; ++i) {
            if (matches(children.data[i], key)) {
                return i;
            }
        }
        return k_none;
    }
    if (fill != nullptr) {
        const uint32_t mask = fill->capacity - 1;
        for (uint32_t slot = table_home(fill, key.text, key.length); fill->slots[slot] != 0;
             slot = (slot + 1) & mask) {
            if (matches(children.data[fill->slots[slot] - 1], key)) {
                return fill->slots[slot] - 1;
            }
        }
        return k_none;
    }
    // In order: the first entry not before key.
    uint32_t first = 0;
    uint32_t length = children.count;
    while (length > 0) {
        const uint32_t half = length / 2;
        const map_entry& entry = children.data[first + half];
        if (entry.hash < key.hash ||
            (entry.hash == key.hash && compare_key(static_cast<const ptree*>(entry.value)->key, key) < 0)) {
            first += half + 1;
            length -= half + 1;
        } else {
            length = half;
        }
    }
    return first < children.count && matches(children.data[first], key) ? first : k_none;
}

ptree* find_child(const ptree* node, const segment& key)
{
    const uint32_t at = find_index(node, key);
    return at != k_none ? child_at(node, at) : nullptr;
}

// Files the child at position index in a table with a free slot.
void table_insert(ptree_fill* fill, const ptree* child, uint32_t index)
{
    const uint32_t mask = fill->capacity - 1;
    uint32_t slot = child_home(fill, child);
    while (fill->slots[slot] != 0) {
        slot = (slot + 1) & mask;
    }
    fill->slots[slot] = index + 1;
}

// The slot holding position index, whose child is child.
uint32_t table_slot(const ptree_fill* fill, const ptree* child, uint32_t index)
{
    const uint32_t mask = fill->capacity - 1;
    uint32_t slot = child_home(fill, child);
    while (fill->slots[slot] != index + 1) {
        slot = (slot + 1) & mask;
    }
    return slot;
}

// Empties a slot, moving later entries of its probe run back so that every
// entry stays reachable from its home slot.
void table_remove(ptree_fill* fill, const map& children, uint32_t slot)
{
    const uint32_t mask = fill->capacity - 1;
    uint32_t hole = slot;
    for (uint32_t next = (hole + 1) & mask; fill->slots[next] != 0; next = (next + 1) & mask) {
        const uint32_t home =
            child_home(fill, static_cast<const ptree*>(children.data[fill->slots[next] - 1].value));
        // The entry may move into the hole unless its home lies after the hole, up to next.
        const bool stays = hole <= next ? (hole < home && home <= next) : (hole < home || home <= next);
        if (!stays) {
            fill->slots[hole] = fill->slots[next];
            hole = next;
        }
    }
    fill->slots[hole] = 0;
}

void release_table(ptree* node)
{
    if (node->fill != nullptr && node->fill != &g_small_fill) {
        free(node->fill);
    }
    node->fill = nullptr;
}

// Gives a filled node a table of capacity slots over its children; false
// without memory, the old table kept.
bool rebuild_table(ptree* node, uint32_t capacity)
{
    const size_t bytes = sizeof(ptree_fill) + static_cast<size_t>(capacity) * sizeof(uint32_t);
    ptree_fill* fill = static_cast<ptree_fill*>(memory_calloc(1, bytes));
    if (fill == nullptr) {
        return false;
    }
    fill->capacity = capacity;
    fill->slots = reinterpret_cast<uint32_t*>(fill + 1);
    for (uint32_t i = 0; i < node->children.count; ++i) {
        table_insert(fill, child_at(node, i), i);
    }
    release_table(node);
    node->fill = fill;
    return true;
}

// Makes room for one more child: storage, and in a filled node a table with
// a free slot at most half full. False without memory, nothing changed.
bool reserve_one(ptree* node)
{
    map& children = node->children;
    if (children.count >= k_max_children) {
        return false;
    }
    if (children.count == children.capacity) {
        const uint32_t capacity = children.capacity != 0 ? children.capacity * 2 : 4;
        map_entry* data = static_cast<map_entry*>(memory_malloc(capacity * sizeof(map_entry)));
        if (data == nullptr) {
            return false;
        }
        if (children.count != 0) {
            memcpy(data, children.data, children.count * sizeof(map_entry));
        }
        free(children.data);
        children.data = data;
        children.capacity = capacity;
    }
    const uint32_t wanted = children.count + 1;
    if (filling(node) && wanted > k_scan_limit && 2 * wanted > node->fill->capacity) {
        uint32_t capacity = 64;
        while (capacity < 4 * wanted) {
            capacity *= 2;
        }
        return rebuild_table(node, capacity);
    }
    return true;
}

// Files the child under hash after reserve_one: in key order, or last in a
// filled node.
void attach_reserved(ptree* node, ptree* child, uint32_t hash)
{
    map& children = node->children;
    uint32_t at = children.count;
    if (!filling(node)) {
        at = 0;
        uint32_t length = children.count;
        const map_entry entry{child, hash};
        while (length > 0) {
            const uint32_t half = length / 2;
            if (entry_before(children.data[at + half], entry)) {
                at += half + 1;
                length -= half + 1;
            } else {
                length = half;
            }
        }
        memmove(children.data + at + 1, children.data + at, (children.count - at) * sizeof(map_entry));
    }
    children.data[at] = map_entry{child, hash};
    ++children.count;
    if (filling(node) && node->fill->capacity != 0) {
        table_insert(node->fill, child, at);
    }
    child->parent = node;
}

// Takes the entry at index out of the children; in a filled node the last
// entry moves into its place.
void erase_at(ptree* node, uint32_t index)
{
    map& children = node->children;
    const uint32_t last = children.count - 1;
    ptree_fill* fill = node->fill;
    if (fill == nullptr) {
        memmove(children.data + index, children.data + index + 1, (last - index) * sizeof(map_entry));
        children.count = last;
        return;
    }
    if (fill->capacity != 0) {
        table_remove(fill, children, table_slot(fill, child_at(node, index), index));
        if (index != last) {
            fill->slots[table_slot(fill, child_at(node, last), last)] = index + 1;
        }
    }
    children.data[index] = children.data[last];
    children.count = last;
}

// Where a node made by new_node keeps its key text: right after the record,
// in the same block. A key anywhere else has a block of its own.
char* inline_key(ptree* node) { return reinterpret_cast<char*>(node + 1); }

void release_key(ptree* node)
{
    if (node->key != inline_key(node)) {
        free(node->key);
    }
    node->key = nullptr;
}

// A new node holding value and a copy of the key text, marked as being filled
// when filled is set; null without memory.
ptree* new_node(void* value, const char* text, size_t length, bool filled)
{
    ptree* node = static_cast<ptree*>(memory_malloc(sizeof(ptree) + length + 1));
    if (node == nullptr) {
        return nullptr;
    }
    ptree_init_ptree(node, value);
    node->key = inline_key(node);
    memcpy(node->key, text, length);
    node->key[length] = '\0';
    node->fill = filled ? &g_small_fill : nullptr;
    return node;
}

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

// Releases the node's subtree, its children storage, its table, key and
// value; the node record stays.
void destroy_recurse(ptree* node)
{
    for (uint32_t i = 0; i < node->children.count; ++i) {
        ptree* child = child_at(node, i);
        destroy_recurse(child);
        free(child);
    }
    map_clear_free(&node->children);
    release_table(node);
    release_key(node);
    release_value(node);
}

void detach(ptree* node)
{
    ptree* parent = node->parent;
    if (parent == nullptr) {
        return;
    }
    uint32_t at = node->key != nullptr ? find_index(parent, whole(node->key)) : k_none;
    if (at == k_none || child_at(parent, at) != node) {
        // Filed by hand under some other key: look for the pointer.
        at = 0;
        while (at < parent->children.count && child_at(parent, at) != node) {
            ++at;
        }
    }
    if (at < parent->children.count) {
        erase_at(parent, at);
    }
    node->parent = nullptr;
}

// Releases a subtree whose root has been taken out of its parent's children.
void destroy_detached(ptree* node)
{
    destroy_recurse(node);
    free(node);
}

// Adds a child under key holding value; null when the key is the reserved one
// or memory runs out (the value stays the caller's). The key must be free.
ptree* add_child(ptree* parent, const segment& key, void* value)
{
    if (key.hash == MAP_INVALID_KEY || !reserve_one(parent)) {
        return nullptr;
    }
    ptree* child = new_node(value, key.text, key.length, filling(parent));
    if (child != nullptr) {
        attach_reserved(parent, child, key.hash);
    }
    return child;
}

// Descends along the path from the node whose first segment is key, creating
// valueless nodes where missing, and adds the last segment's node with the
// value. Null when a node cannot be made or the last key is taken; nodes made
// on the way stay, the first-level one made (if any) in *made_first.
ptree* add_path(ptree* node, segments walk, segment key, void* value, ptree** made_first)
{
    segment next{};
    bool first_level = true;
    while (walk.next(&next)) {
        ptree* child = find_child(node, key);
        if (child == nullptr) {
            child = add_child(node, key, nullptr);
            if (child == nullptr) {
                return nullptr;
            }
            if (first_level) {
                *made_first = child;
            }
        }
        first_level = false;
        node = child;
        key = next;
    }
    return find_child(node, key) == nullptr ? add_child(node, key, value) : nullptr;
}

bool in_order(const map& children)
{
    for (uint32_t i = 1; i < children.count; ++i) {
        if (!entry_before(children.data[i - 1], children.data[i])) {
            return false;
        }
    }
    return true;
}

void sort_children(map& children)
{
    if (!in_order(children)) {
        std::sort(children.data, children.data + children.count, entry_before);
    }
}

// Copies the source's functions, value and subtree into a fresh node. On
// failure the destination may hold part of the copy; the caller releases it.
bool copy_into(ptree* destination, const ptree* source)
{
    destination->dup_func = source->dup_func;
    destination->free_func = source->free_func;
    destination->line = source->line;
    destination->column = source->column;
    if (source->value != nullptr) {
        if (source->dup_func == nullptr || source->free_func == nullptr) {
            return false;
        }
        destination->value = source->dup_func(source->value);
        if (destination->value == nullptr) {
            return false;
        }
    }
    const bool filled = filling(destination);
    for (uint32_t i = 0; i < source->children.count; ++i) {
        const ptree* from = child_at(source, i);
        const char* key = from->key != nullptr ? from->key : "";
        if (!reserve_one(destination)) {
            return false;
        }
        ptree* copy = new_node(nullptr, key, strlen(key), filled);
        if (copy == nullptr) {
            return false;
        }
        const uint32_t hash = source->children.data[i].hash;
        if (filled) {
            attach_reserved(destination, copy, hash);
        } else {
            // In the source's order; sorted once at the end if that was not key order.
            destination->children.data[destination->children.count++] = map_entry{copy, hash};
            copy->parent = destination;
        }
        if (!copy_into(copy, from)) {
            return false;
        }
    }
    if (!filled) {
        sort_children(destination->children);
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

void ptree_fill_begin(ptree* node)
{
    if (node->fill == nullptr) {
        node->fill = &g_small_fill;
    }
}

void ptree_fill_finish(ptree* node)
{
    if (node->fill != nullptr) {
        sort_children(node->children);
        release_table(node);
    }
    for (uint32_t i = 0; i < node->children.count; ++i) {
        ptree_fill_finish(child_at(node, i));
    }
}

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
    node->key = nullptr;
    node->fill = nullptr;
    node->line = 0;
    node->column = 0;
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
    segment first_key{};
    if (!walk.next(&first_key)) {
        return nullptr;
    }
    ptree* made_first = nullptr;
    ptree* leaf = add_path(node, walk, first_key, value, &made_first);
    // Only a first-segment node made by this call is taken back; the value
    // stays the caller's.
    if (leaf == nullptr && made_first != nullptr) {
        detach(made_first);
        destroy_detached(made_first);
    }
    return leaf;
}

TARROW_API ptree* ptree_get_node(ptree* node, const char* path)
{
    segments walk{path};
    segment key{};
    while (node != nullptr && walk.next(&key)) {
        node = find_child(node, key);
    }
    return node;
}

TARROW_API ptree* ptree_get_node_no_depth(ptree* node, const char* key)
{
    return find_child(node, whole(key));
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
            erase_at(node, i);
            destroy_detached(child);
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
    const uint32_t count = source->children.count;
    if (count == 0) {
        return 1;
    }
    // Every copy is made before the first is attached: the destination may
    // lie inside the source.
    map_entry* staged = static_cast<map_entry*>(memory_malloc(count * sizeof(map_entry)));
    if (staged == nullptr) {
        return 0;
    }
    uint32_t made = 0;
    bool ok = true;
    while (ok && made < count) {
        const ptree* from = child_at(source, made);
        const char* key = from->key != nullptr ? from->key : "";
        ptree* copy = new_node(nullptr, key, strlen(key), filling(destination));
        if (copy == nullptr) {
            ok = false;
            break;
        }
        staged[made] = map_entry{copy, source->children.data[made].hash};
        ++made;
        ok = copy_into(copy, from);
    }
    uint32_t attached = 0;
    for (; ok && attached < made; ++attached) {
        ptree* copy = static_cast<ptree*>(staged[attached].value);
        const segment key{copy->key, strlen(copy->key), staged[attached].hash};
        if (find_index(destination, key) != k_none || !reserve_one(destination)) {
            ok = false;
            break;
        }
        attach_reserved(destination, copy, key.hash);
    }

    if (!ok) {
        // Last attached first: in a node being filled each is then the last entry.
        while (attached > 0) {
            detach(static_cast<ptree*>(staged[--attached].value));
        }
        for (uint32_t i = 0; i < made; ++i) {
            destroy_detached(static_cast<ptree*>(staged[i].value));
        }
    }
    free(staged);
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
        release_key(node);
        return 1;
    }
    if (key == nullptr || new_parent == node || in_subtree(new_parent, node)) {
        return 0;
    }
    const segment new_key = whole(key);
    if (new_key.hash == MAP_INVALID_KEY || find_index(new_parent, new_key) != k_none) {
        return 0;
    }
    char* text = static_cast<char*>(memory_malloc(new_key.length + 1));
    if (text == nullptr) {
        return 0;
    }
    memcpy(text, key, new_key.length + 1);
    // Room is made first, so that nothing can fail once the node has left its
    // old place (which may be under the same parent).
    if (!reserve_one(new_parent)) {
        free(text);
        return 0;
    }
    detach(node);
    release_key(node);
    node->key = text;
    attach_reserved(new_parent, node, new_key.hash);
    return 1;
}

TARROW_API void ptree_print(const ptree* node) { print_recurse(node, 1); }

} // extern "C"
