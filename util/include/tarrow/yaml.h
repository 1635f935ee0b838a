/* YAML documents: a YAML file loaded into a property tree whose values are
 * all strings owned by the document. Sequence items are keyed "0", "1", ... */
#ifndef TARROW_YAML_H
#define TARROW_YAML_H

#include <stdint.h>
#include <stdio.h> /* FILE, for yaml_load_from_stream */

#include "tarrow/export.h"
#include "tarrow/ptree.h"

TARROW_BEGIN_C

/* A document is the root ptree of the tree (it has no value). Scalars are
 * stored as copies of their text, never converted; every node a load or
 * yaml_set_value makes gets the two value functions below. A mapping key is
 * used as a path, so a key "p.q" makes node q below node p. Children are
 * visited in key-hash order, not document order: reach sequence items by
 * asking for "0", "1", ... in turn. An alias *name copies the children of the
 * node at the dotted path name from the root; anchors (&name) are not
 * recorded (deliberately), so an alias works when its name is the path of an
 * earlier node. Only the first document of a stream is read. Every message of
 * this layer goes to standard error. */

/* The list of loaded documents */
/* Starts the process-wide list of loaded documents empty; call it once before the first load. */
TARROW_API void yaml_init(void);
/* Empties that list without destroying the documents (deliberately): each stays the caller's. */
TARROW_API void yaml_deinit(void);

/* Documents (each released with yaml_destroy; pointers into one die with it) */
/* A new empty document (root without value or functions), not put in the list; null without memory. */
TARROW_API ptree* yaml_create(void);
/* Loads the file (opened "rb") into a new document put in the list; null on failure, after
 * "Failed to open file \"<path>\"" or the parser's messages and "Syntax error: Failed to parse YAML.".
 * Anything but a regular file (a FIFO, a device, a directory) is refused before it is opened for
 * reading, as a file that failed to open, with the added line "[yaml] Not a regular file". */
TARROW_API ptree* yaml_load(const char* path);
/* As yaml_load, from a file open for reading, which stays open. An empty stream gives an empty
 * document; a top-level sequence, a sequence directly in a sequence, a bad alias, nesting deeper
 * than 256 levels, or aliases copying more than 16384 nodes plus one per byte read so far, fails.
 * When libyaml itself fails, its problem and position follow its message on an added line. */
TARROW_API ptree* yaml_load_from_stream(FILE* file);
/* As yaml_load_from_stream, but writes no message of this layer: why a load failed is only in
 * yaml_last_error (for a caller that reports it its own way, such as a reload). */
TARROW_API ptree* yaml_load_from_stream_quietly(FILE* file);
/* Removes the document from the list and destroys it with all its strings; null does nothing. */
TARROW_API void yaml_destroy(ptree* document);
/* Why the last yaml_load or yaml_load_from_stream on this thread failed: libyaml's problem text or
 * this layer's refusal, as "line L, column C: <why>" (1-based) where a position is known, or
 * "byte N: <why>" for undecodable input; null after a load that succeeded, or before any. The text is
 * owned by the library (per thread): valid until the next load on the same thread; do not free it. */
TARROW_API const char* yaml_last_error(void);

/* Queries and changes by path (paths as in ptree.h) */
/* ptree_get_node: the node at path, or null. */
TARROW_API ptree* yaml_get_node(ptree* node, const char* path);
/* The value string of the node at path, or null when there is no such node or it has no value.
 * The string stays owned by the document: valid until that node is removed or destroyed. */
TARROW_API const char* yaml_get_value(ptree* node, const char* path);
/* Where a load found the node's text (1-based): its scalar, mapping or sequence, or for a level a dotted key
 * made, the key; 1 with *line and *column set (either may be null), or 0, both untouched, for a null node or one
 * no load placed (yaml_create, yaml_set_value). Copies made by an alias keep the places of what they copy. */
TARROW_API int yaml_get_mark(const ptree* node, uint32_t* line, uint32_t* column);
/* The key hash under which node is filed in its parent, or 0 for a node without parent. */
TARROW_API uint32_t yaml_get_hash(const ptree* node);
/* Adds a new node at path holding a copy of value (no value when null) and both value functions; null
 * when the path exists (it never replaces a value), is empty or starts with '.', or memory runs out. */
TARROW_API ptree* yaml_set_value(ptree* node, const char* path, const char* value);
/* ptree_remove_node: 1 when a node was removed (valueless leaves are pruned too), else 0. */
TARROW_API int yaml_remove_value(ptree* node, const char* path);

/* Value functions of document nodes */
/* A malloc_string copy of the string value; null without memory. */
TARROW_API void* yaml_dup_node_value_func(void* value);
/* Releases a string value with free_string. */
TARROW_API void yaml_free_node_value_func(void* value);

TARROW_END_C

#endif
