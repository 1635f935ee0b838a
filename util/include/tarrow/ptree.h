/* The property tree: nodes keyed by the hash of their key segment, each with
 * an optional value it owns through its free function. Paths are dotted. */
#ifndef TARROW_PTREE_H
#define TARROW_PTREE_H

#include <stdint.h>

#include "tarrow/export.h"
#include "tarrow/map.h"

TARROW_BEGIN_C

typedef void* (*ptree_dup_func)(void* value);
typedef void (*ptree_free_func)(void* value);

typedef struct ptree {
    void* value;
    struct ptree* parent;
    ptree_dup_func dup_func;
    ptree_free_func free_func;
    map children; /* key: hash of the child's key segment; value: ptree* */
} ptree;

TARROW_API ptree* ptree_create(void* value);
TARROW_API void ptree_init_ptree(ptree* node, void* value);
TARROW_API void ptree_destroy(ptree* node);
/* As ptree_destroy, but the node record itself stays with the caller. */
TARROW_API void ptree_destroy_keep_root(ptree* node);
/* The new node, or null; on failure the value stays the caller's. */
TARROW_API ptree* ptree_add_node(ptree* node, const char* path, void* value);
TARROW_API ptree* ptree_get_node(ptree* node, const char* path);
TARROW_API ptree* ptree_get_node_no_depth(ptree* node, const char* key);
TARROW_API int ptree_remove_node(ptree* node, const char* path);
TARROW_API uint32_t ptree_clean(ptree* node);
TARROW_API ptree* ptree_get_root(ptree* node);
TARROW_API void ptree_set_dup_func(ptree* node, ptree_dup_func func);
TARROW_API void ptree_set_free_func(ptree* node, ptree_free_func func);
TARROW_API ptree* ptree_duplicate_tree(const ptree* node);
/* All or nothing: 1, or 0 with the destination as before. */
TARROW_API int ptree_duplicate_children_into_existing_node(ptree* destination, const ptree* source);
TARROW_API int ptree_node_is_child_of(const ptree* node, const ptree* ancestor);
TARROW_API int ptree_set_parent(ptree* node, ptree* new_parent, const char* key);
TARROW_API void ptree_print(const ptree* node);

TARROW_END_C

#endif
