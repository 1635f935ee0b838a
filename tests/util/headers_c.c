/* Compiles every public header of the utility library as C and pins the
 * layouts of the records that callers read directly. */
#include <stddef.h>

#include "tarrow/dynamic_call.h"
#include "tarrow/export.h"
#include "tarrow/hash.h"
#include "tarrow/linked_list.h"
#include "tarrow/map.h"
#include "tarrow/memory.h"
#include "tarrow/ordered_vector.h"
#include "tarrow/platform.h"
#include "tarrow/ptree.h"
#include "tarrow/string.h"
#include "tarrow/unordered_vector.h"
#include "tarrow/yaml.h"

/* Everything but the last function is checked at compile time: a moved field, a renumbered code or
   a changed constant stops the build before a caller can misread a record. The numbers fit a
   target with 8-byte pointers, as in list_node, where prev, next and data sit at 0, 8 and 16. The
   function at the end is the only code that runs, and it calls the hash from C. */
_Static_assert(offsetof(ordered_vector, element_size) == 0, "vector layout");
_Static_assert(offsetof(ordered_vector, capacity) == 4, "vector layout");
_Static_assert(offsetof(ordered_vector, count) == 8, "vector layout");
_Static_assert(offsetof(ordered_vector, data) == 16, "vector layout");
_Static_assert(sizeof(unordered_vector) == sizeof(ordered_vector), "vector layout");
_Static_assert(offsetof(unordered_vector, data) == offsetof(ordered_vector, data), "vector layout");
_Static_assert(offsetof(map, data) == offsetof(ordered_vector, data), "map layout");
_Static_assert(offsetof(map_entry, value) == 0 && offsetof(map_entry, hash) == 8, "map entry layout");
_Static_assert(offsetof(list, count) == 0 && offsetof(list, tail) == 8 && offsetof(list, head) == 16, "list layout");
_Static_assert(offsetof(list_node, prev) == 0 && offsetof(list_node, next) == 8 && offsetof(list_node, data) == 16,
               "list node layout");
_Static_assert(offsetof(ptree, value) == 0 && offsetof(ptree, parent) == 8 && offsetof(ptree, dup_func) == 16 &&
                   offsetof(ptree, free_func) == 24 && offsetof(ptree, children) == 32,
               "ptree layout");
/* These two are pinned by order, not by exact offset, so the fields before them may change size as
   long as line and column stay behind fill. */
_Static_assert(offsetof(ptree, line) > offsetof(ptree, fill) && offsetof(ptree, column) > offsetof(ptree, line),
               "ptree places after the specified fields");
/* The pointers come first, then the 4-byte fields: return_type at 24 leaves exactly four bytes
   before argument_count at 28. */
_Static_assert(offsetof(call_type_info, return_type_str) == 0 && offsetof(call_type_info, argument_type_strs) == 8 &&
                   offsetof(call_type_info, argument_types) == 16 && offsetof(call_type_info, return_type) == 24 &&
                   offsetof(call_type_info, argument_count) == 28 && offsetof(call_type_info, has_unknown_type) == 32,
               "call_type_info layout");
/* Signed integer codes are the even numbers from 2 to 10, which leaves each following odd number
   for the unsigned partner. TYPE_FLOAT and TYPE_DOUBLE are neighbours too, but form no such pair. */
_Static_assert(TYPE_UNKNOWN == 0 && TYPE_VOID == 1 && TYPE_INT8 == 2 && TYPE_INT16 == 4 && TYPE_INT32 == 6 &&
                   TYPE_INT64 == 8 && TYPE_INTPTR == 10 && TYPE_FLOAT == 12 && TYPE_DOUBLE == 13,
               "type codes");
_Static_assert(TYPE_UINT8 == TYPE_INT8 + 1 && TYPE_UINT16 == TYPE_INT16 + 1 && TYPE_UINT32 == TYPE_INT32 + 1 &&
                   TYPE_UINT64 == TYPE_INT64 + 1 && TYPE_UINTPTR == TYPE_INTPTR + 1,
               "each unsigned code is its signed partner plus one");
_Static_assert(TYPE_STRING == 14 && TYPE_WSTRING == 15, "string type codes");
/* The cast of -1 stays negative only in a signed type; in an unsigned one it would wrap to a large
   positive value. */
_Static_assert(sizeof(call_type_code) == 4 && (call_type_code)-1 < 0, "type codes are signed 32-bit");
_Static_assert(MAP_INVALID_KEY == 0xFFFFFFFFu, "reserved map key");
_Static_assert(sizeof(map_entry) == 16, "map entry size");
_Static_assert(FILE_LOAD_BINARY == 1u, "binary flag is bit 0");

/* Called from the C++ side so the C translation unit is really linked. */
int headers_c_hash_abc(void);
/* Returns 1 when the three bytes hash to the pinned value, else 0. The terminator is not hashed,
   since the length is given as 3. */
int headers_c_hash_abc(void) { return hash_jenkins_oaat("abc", 3) == 0xA8FEAA53u; }
