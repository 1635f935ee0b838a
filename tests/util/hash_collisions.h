// Test and benchmark helper: distinct keys with one hash_jenkins_oaat. A few
// pairs found by search, and many keys made the way an attacker would: the
// hash's final mixing is a bijection, so two keys that leave its running
// state equal collide under any common suffix, and k colliding pairs of
// blocks in a row give 2^k keys.
#ifndef TARROW_TESTS_HASH_COLLISIONS_H
#define TARROW_TESTS_HASH_COLLISIONS_H

#include <stdint.h>

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tarrow_test {

struct colliding_pair {
    const char* first;
    const char* second;
};

// Pairs of distinct keys with one hash, found by search.
inline constexpr colliding_pair k_colliding_pairs[] = {
    {"plugins", "kfps4"}, // the settings key the launcher reads, and a stranger
    {"11840", "50904"},   // two sequence positions
    {"puwaaa", "thaeaa"},
};

// The hash's running state after the bytes of text, from state h.
inline uint32_t oaat_state(uint32_t h, const std::string& text)
{
    for (char c : text) {
        h += static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c)));
        h += h << 10;
        h ^= h >> 6;
    }
    return h;
}

// The n-th block of five lower-case letters.
inline std::string letter_block(uint32_t n)
{
    std::string block(5, 'a');
    for (char& c : block) {
        c = static_cast<char>('a' + n % 26);
        n /= 26;
    }
    return block;
}

// Two distinct blocks that take the running state h to one state (a birthday
// search: some 80,000 blocks).
inline std::pair<std::string, std::string> colliding_blocks(uint32_t h)
{
    std::unordered_map<uint32_t, uint32_t> seen;
    for (uint32_t n = 0;; ++n) {
        const auto [at, fresh] = seen.emplace(oaat_state(h, letter_block(n)), n);
        if (!fresh) {
            return {letter_block(at->second), letter_block(n)};
        }
    }
}

// 2^bits distinct keys, all with one hash: the prefix, then one block of
// each of bits colliding pairs.
inline std::vector<std::string> colliding_keys(unsigned bits, const std::string& prefix = "")
{
    std::vector<std::string> keys{prefix};
    uint32_t state = oaat_state(0, prefix);
    for (unsigned bit = 0; bit < bits; ++bit) {
        const auto [first, second] = colliding_blocks(state);
        std::vector<std::string> longer;
        longer.reserve(keys.size() * 2);
        for (const std::string& key : keys) {
            longer.push_back(key + first);
            longer.push_back(key + second);
        }
        keys.swap(longer);
        state = oaat_state(state, first);
    }
    return keys;
}

} // namespace tarrow_test

#endif
