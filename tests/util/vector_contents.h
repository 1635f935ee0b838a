// Test helper for the vector-shaped containers: the live elements of a
// vector of uint32_t, to compare as a plain list.
#ifndef TARROW_TESTS_UTIL_VECTOR_CONTENTS_H
#define TARROW_TESTS_UTIL_VECTOR_CONTENTS_H

#include <stdint.h>
#include <string.h>

#include <vector>

namespace tarrow_test {

// The count elements of v, copied out (v holds uint32_t elements).
template <typename V> std::vector<uint32_t> contents(const V* v)
{
    std::vector<uint32_t> out(v->count);
    if (v->count > 0) {
        memcpy(out.data(), v->data, v->count * sizeof(uint32_t));
    }
    return out;
}

} // namespace tarrow_test

#endif
