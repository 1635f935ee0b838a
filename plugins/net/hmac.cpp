/* SHA-256 as FIPS 180-4 lays it out, fed in pieces, and HMAC over it as
 * RFC 2104 does. */
#include "hmac.h"

#include <string.h>

namespace {

// compress adds entry i in round i, so both the order and each digit matter: one change alters the
// digests and ends agreement with any other SHA-256.
constexpr uint32_t k_rounds[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// n must be 1 to 31, as a shift by 32 would be undefined. Example: rotate(1, 7) moves the lowest
// bit to bit 25, giving 0x02000000.
constexpr uint32_t rotate(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

/* A hash being fed: the state words, the block being filled and the length so far. */
class sha256_state {
public:
    // Input may come in pieces of any length, also empty ones; the digest depends only on the
    // bytes in order. Between calls m_filled stays below 64, because a full block is compressed at
    // once.
    void add(std::span<const uint8_t> data)
    {
        for (uint8_t byte : data) {
            m_block[m_filled++] = byte;
            if (m_filled == sizeof m_block) {
                compress();
                m_filled = 0;
            }
        }
        m_length += data.size();
    }

    // Ends the hash by padding through add, which changes the state, so an object gives one digest
    // and is not fed again.
    sha256_digest finish()
    {
        // Taken before the padding, because add counts padding bytes into m_length as well.
        const uint64_t bits = m_length * 8;
        static const uint8_t k_one = 0x80, k_zero = 0;
        add({&k_one, 1});
        // Leaves exactly 8 bytes for the length. A 3-byte message stands at 4 after the marker and
        // gets 52 zeros; a 60-byte one stands at 61, fills its block with 3 zeros and needs 56
        // more in a second.
        while (m_filled != 56) {
            add({&k_zero, 1});
        }
        uint8_t length[8];
        for (int i = 0; i < 8; ++i) {
            length[i] = static_cast<uint8_t>(bits >> (56 - 8 * i));
        }
        // Fills the block to 64, so add compresses it and the state words are final when they are
        // read below.
        add(length);
        sha256_digest out;
        for (int i = 0; i < 8; ++i) {
            for (int k = 0; k < 4; ++k) {
                out[4 * i + k] = static_cast<uint8_t>(m_h[i] >> (24 - 8 * k));
            }
        }
        return out;
    }

private:
    void compress()
    {
        uint32_t w[64];
        for (int i = 0; i < 16; ++i) {
            w[i] = static_cast<uint32_t>(m_block[4 * i]) << 24 | static_cast<uint32_t>(m_block[4 * i + 1]) << 16 |
                   static_cast<uint32_t>(m_block[4 * i + 2]) << 8 | m_block[4 * i + 3];
        }
        // Each new word draws only on earlier ones, so the order is fixed; the sums wrap at 32
        // bits by intention of the algorithm.
        for (int i = 16; i < 64; ++i) {
            const uint32_t s0 = rotate(w[i - 15], 7) ^ rotate(w[i - 15], 18) ^ (w[i - 15] >> 3);
            const uint32_t s1 = rotate(w[i - 2], 17) ^ rotate(w[i - 2], 19) ^ (w[i - 2] >> 10);
            w[i] = w[i - 16] + s0 + w[i - 7] + s1;
        }
        uint32_t a = m_h[0], b = m_h[1], c = m_h[2], d = m_h[3], e = m_h[4], f = m_h[5], g = m_h[6], h = m_h[7];
        for (int i = 0; i < 64; ++i) {
            const uint32_t t1 = h + (rotate(e, 6) ^ rotate(e, 11) ^ rotate(e, 25)) + ((e & f) ^ (~e & g)) +
                                k_rounds[i] + w[i];
            const uint32_t t2 = (rotate(a, 2) ^ rotate(a, 13) ^ rotate(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
            h = g;
            g = f;
            f = e;
            e = d + t1;
            d = c;
            c = b;
            b = a;
            a = t1 + t2;
        }
        // Added to the old state rather than replacing it, which chains each block to those before
        // it.
        const uint32_t add[8] = {a, b, c, d, e, f, g, h};
        for (int i = 0; i < 8; ++i) {
            m_h[i] += add[i];
        }
    }

    uint32_t m_h[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                       0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    uint8_t m_block[64] = {};
    size_t m_filled = 0;
    uint64_t m_length = 0;
};

}

sha256_digest sha256(std::span<const uint8_t> data)
{
    sha256_state state;
    state.add(data);
    return state.finish();
}

// The key is brought to one 64-byte block: longer keys are hashed to 32 bytes first, shorter ones
// keep the zeros behind them, and one of exactly 64 is used as it is.
sha256_digest hmac_sha256(std::span<const uint8_t> key, std::span<const uint8_t> message)
{
    uint8_t block[64] = {};
    if (key.size() > sizeof block) {
        const sha256_digest short_key = sha256(key);
        // An empty key skips both copies, since its span may hold a null pointer, which memcpy
        // must not be given.
        memcpy(block, short_key.data(), short_key.size());
    } else if (!key.empty()) {
        memcpy(block, key.data(), key.size());
    }
    uint8_t pad[64];
    for (size_t i = 0; i < sizeof pad; ++i) {
        pad[i] = block[i] ^ 0x36;
    }
    sha256_state inner;
    inner.add(pad);
    inner.add(message);
    const sha256_digest inner_digest = inner.finish();
    for (size_t i = 0; i < sizeof pad; ++i) {
        pad[i] = block[i] ^ 0x5c;
    }
    sha256_state outer;
    outer.add(pad);
    outer.add(inner_digest);
    return outer.finish();
}

bool same_digest(const sha256_digest& a, const sha256_digest& b)
{
    uint8_t differ = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        // Gathers the differing bits of all bytes, for example 0x41 ^ 0x43 leaves 0x02, and
        // nothing later can clear them. Returning early would make the time depend on the
        // contents.
        differ |= static_cast<uint8_t>(a[i] ^ b[i]);
    }
    return differ == 0;
}
