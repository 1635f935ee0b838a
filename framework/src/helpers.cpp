/* Helpers every unit of the framework uses: the key a name is filed under,
 * the no-memory report, heap copies of texts and vectors of pointers. */
#include <stdio.h> /* snprintf */
#include <stdlib.h>
#include <string.h>

#include "internal.h"
#include "tarrow/hash.h"
#include "tarrow/memory.h" /* memory_malloc */

namespace quenby {

uint32_t name_key(const char* name)
{
    const uint32_t key = hash_jenkins_oaat(name, static_cast<int32_t>(strlen(name)));
    return key == MAP_INVALID_KEY ? MAP_INVALID_KEY - 1 : key;
}

/* One dash before "not enough memory", where the utility library's own
 * lines have two: each is the form its callers expect. */
void report_no_memory(const char* function)
{
    char message[160];
    snprintf(message, sizeof message, "malloc() failed in [quenby] %s() - not enough memory", function);
    llog_critical_use_no_memory(message);
}

char* copy_text(const char* text, const char* function)
{
    if (text == nullptr) {
        return nullptr;
    }
    const size_t size = strlen(text) + 1;
    char* copy = static_cast<char*>(memory_malloc(size));
    if (copy == nullptr) {
        report_no_memory(function);
        return nullptr;
    }
    return static_cast<char*>(memcpy(copy, text, size));
}

bool push_pointer(ordered_vector* vector, void* pointer, const char* function)
{
    if (ordered_vector_push(vector, &pointer) == 0) {
        report_no_memory(function);
        return false;
    }
    return true;
}

void erase_pointer(ordered_vector* vector, const void* pointer)
{
    void** items = static_cast<void**>(vector->data);
    for (uint32_t i = 0; i < vector->count; ++i) {
        if (items[i] == pointer) {
            ordered_vector_erase_index(vector, i);
            return;
        }
    }
}

}
