/* Memory diagnostics: start and end hooks, and a dump of raw bytes. */
#ifndef TARROW_MEMORY_H
#define TARROW_MEMORY_H

#include <stdint.h>

#include "tarrow/export.h"

TARROW_BEGIN_C

TARROW_API void memory_init(void);
TARROW_API int memory_deinit(void);
TARROW_API void mutated_string_and_hex_dump(const void* data, uint64_t len);

TARROW_END_C

#endif
