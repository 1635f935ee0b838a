/* YAML documents: a YAML file loaded into a property tree whose values are
 * all strings owned by the document. Sequence items are keyed "0", "1", ... */
#ifndef TARROW_YAML_H
#define TARROW_YAML_H

#include <stdint.h>
#include <stdio.h> /* FILE, for yaml_load_from_stream */

#include "tarrow/export.h"
#include "tarrow/ptree.h"

TARROW_BEGIN_C

TARROW_API void yaml_init(void);
TARROW_API void yaml_deinit(void);
TARROW_API ptree* yaml_create(void);
TARROW_API ptree* yaml_load(const char* path);
/* The file stays open. */
TARROW_API ptree* yaml_load_from_stream(FILE* file);
TARROW_API void yaml_destroy(ptree* document);
TARROW_API ptree* yaml_get_node(ptree* node, const char* path);
/* The string stays owned by the document. */
TARROW_API const char* yaml_get_value(ptree* node, const char* path);
TARROW_API uint32_t yaml_get_hash(const ptree* node);
TARROW_API ptree* yaml_set_value(ptree* node, const char* path, const char* value);
TARROW_API int yaml_remove_value(ptree* node, const char* path);
TARROW_API void* yaml_dup_node_value_func(void* value);
TARROW_API void yaml_free_node_value_func(void* value);

TARROW_END_C

#endif
