// The one-at-a-time name hash that keys every name-indexed map. Unlike the
// published variant it adds bytes as signed values and mixes with a final
// right shift of 1.
#include "tarrow/hash.h"

extern "C" TARROW_API uint32_t hash_jenkins_oaat(const char* key, int32_t len)
{
    if (len <= 0) {
        return 0;
    }
    uint32_t h = 0;
    for (int32_t i = 0; i < len; ++i) {
        h += static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(key[i])));
        h += h << 10;
        h ^= h >> 6;
    }
    h += h << 3;
    h ^= h >> 1;
    h += h << 15;
    return h;
}
