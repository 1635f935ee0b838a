/* The property tree: nodes keyed by the hash of their key segment, each with
 * an optional value it owns through its free function. Paths are dotted. */
#ifndef TARROW_PTREE_H
#define TARROW_PTREE_H

#include <stdint.h>

#include "tarrow/export.h"
#include "tarrow/map.h"

TARROW_BEGIN_C

/* Paths: a path is split at '.' into key segments, one per level below the
 * starting node; a segment is filed under hash_jenkins_oaat over its bytes,
 * and each child keeps its segment's text, so two different segments with
 * one hash are two keys, side by side in children. An empty segment ends the
 * path there ("a..b" and "a." name a, ".a" the starting node), and the empty
 * path names the starting node itself. Children are visited in ascending hash
 * order, equal hashes in byte order of their text, not in the order they were
 * added; because hashes may repeat, look children up with ptree_get_node or
 * ptree_get_node_no_depth rather than map_find on children. A segment whose
 * hash is the map's reserved key cannot be added.
 *
 * Ownership: a node owns its children; heap nodes come from ptree_create,
 * ptree_add_node or a copy. A node's value is released with its free_func
 * when the node goes; a value without one is left alone, after the message
 * "ptree_destroy_recurse(): Unable to de-allocate value! ..." on standard
 * error. A node pointer stays valid until the node is destroyed: by
 * ptree_destroy of it or an ancestor, or by ptree_remove_node or ptree_clean,
 * which prune valueless leaves anywhere below the node they are given. */

/* A copy of value for a duplicated node, or null when it cannot be made. */
typedef void* (*ptree_dup_func)(void* value);
/* Releases a value the node owned. */
typedef void (*ptree_free_func)(void* value);

typedef struct ptree {
    void* value;               /* or null; owned by the node when free_func is set */
    struct ptree* parent;      /* null for a root */
    ptree_dup_func dup_func;   /* null when not set */
    ptree_free_func free_func; /* null when not set */
    map children;              /* key: hash of the child's key segment; value: ptree* */
    char* key;                 /* the text of the key the node is filed under (owned), or null for a root */
    struct ptree_fill* fill;   /* the library's own: set only while a load builds the tree */
    uint32_t line;             /* 1-based line of the node's text in the file a load read it from; 0 if none */
    uint32_t column;           /* 1-based column of that text; 0 if none */
} ptree;

/* Life */
/* A new root holding value, no functions, no children (release with ptree_destroy); null without memory. */
TARROW_API ptree* ptree_create(void* value);
/* Makes a caller-provided record such a root (empty it with ptree_destroy_keep_root); frees nothing. */
TARROW_API void ptree_init_ptree(ptree* node, void* value);
/* Detaches a heap node from its parent, releases it with its subtree and their values; null does nothing. */
TARROW_API void ptree_destroy(ptree* node);
/* As ptree_destroy, but the node record itself stays with the caller, detached, with no value
 * and no children (its functions are kept). */
TARROW_API void ptree_destroy_keep_root(ptree* node);

/* Paths */
/* The new node at path, owned by the tree, without functions (missing levels are made without value).
 * Null when the path is empty or starts with '.', the last key is taken or memory runs out: the value
 * stays the caller's, a first-level node made by the call goes, deeper ones stay (deliberately). */
TARROW_API ptree* ptree_add_node(ptree* node, const char* path, void* value);
/* The node the path names, or null when a level is missing (or node is null). */
TARROW_API ptree* ptree_get_node(ptree* node, const char* path);
/* The direct child under key hashed whole, dots included, or null. */
TARROW_API ptree* ptree_get_node_no_depth(ptree* node, const char* key);
/* Destroys the node at path with its subtree, then runs ptree_clean on node, so valueless leaves
 * anywhere below node go too (deliberately); 1, or 0 when the path names nothing or node itself. */
TARROW_API int ptree_remove_node(ptree* node, const char* path);
/* Removes, depth first, every node below node left with neither value nor children; yields how many
 * went (node itself never goes). */
TARROW_API uint32_t ptree_clean(ptree* node);
/* The topmost ancestor of node, or node itself when it has no parent. */
TARROW_API ptree* ptree_get_root(ptree* node);

/* Value functions, set on one node only: children keep their own. */
/* Sets how ptree_duplicate_tree and ptree_duplicate_children_into_existing_node copy the value. */
TARROW_API void ptree_set_dup_func(ptree* node, ptree_dup_func func);
/* Sets how the value is released; from then on the node owns its value. */
TARROW_API void ptree_set_free_func(ptree* node, ptree_free_func func);

/* Copies */
/* A new root (release with ptree_destroy) copying node's functions, value (by dup_func) and subtree;
 * null, nothing left behind, when a valued node lacks a function, a dup_func fails or memory runs out. */
TARROW_API ptree* ptree_duplicate_tree(const ptree* node);
/* Copies source's children (not its value) under destination with the same keys. All or nothing:
 * 1, or 0 with the destination as before when a copy fails or a key is already taken there. */
TARROW_API int ptree_duplicate_children_into_existing_node(ptree* destination, const ptree* source);

/* Structure */
/* 1 when node lies anywhere below ancestor (ancestor itself does not count), else 0. */
TARROW_API int ptree_node_is_child_of(const ptree* node, const ptree* ancestor);
/* Moves node under new_parent with key hashed whole; 1, or 0 unchanged when new_parent is node or below
 * it, key is null or taken there, or no memory. A null new_parent detaches node into a root; 1. */
TARROW_API int ptree_set_parent(ptree* node, ptree* new_parent, const char* key);
/* Writes on standard output four spaces per level of depth for every node below node, and nothing
 * else: no keys, values or line breaks (deliberately). */
TARROW_API void ptree_print(const ptree* node);

TARROW_END_C

#endif
