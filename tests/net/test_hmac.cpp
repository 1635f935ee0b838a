/* SHA-256 and HMAC-SHA-256 against the published test vectors (FIPS 180-2
 * and RFC 4231), and the join proof that uses them. */
#include <gtest/gtest.h>

#include <string>

#include "hmac.h"
#include "wire.h"

namespace {

std::span<const uint8_t> as_bytes(const std::string& text)
{
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

std::string hex(const sha256_digest& d)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (uint8_t b : d) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

TEST(Sha256, MatchesTheStandardsVectors)
{
    struct vector {
        std::string message;
        const char* digest;
    };
    const vector cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        /* 56 bytes: the length no longer fits the first block. */
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const vector& c : cases) {
        EXPECT_EQ(hex(sha256(as_bytes(c.message))), c.digest) << c.message.size() << " bytes";
    }
}

TEST(HmacSha256, MatchesTheRfcVectors)
{
    struct vector {
        std::string key, message;
        const char* mac;
    };
    const vector cases[] = {
        {std::string(20, '\x0b'), "Hi There", "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
        {"Jefe", "what do ya want for nothing?", "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
        {std::string(20, '\xaa'), std::string(50, '\xdd'), "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe"},
        /* A key longer than the block is hashed first. */
        {std::string(131, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
         "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
    };
    for (const vector& c : cases) {
        EXPECT_EQ(hex(hmac_sha256(as_bytes(c.key), as_bytes(c.message))), c.mac) << c.message;
    }
}

/* The proof depends on the secret and on the challenge, so a proof seen
 * on the wire answers no other challenge. */
TEST(JoinProof, ChangesWithTheSecretAndTheChallenge)
{
    wire_proof challenge{};
    challenge[0] = 1;
    wire_proof other = challenge;
    other[31] = 1;
    const wire_proof proof = wire_join_proof("open sesame", challenge);
    EXPECT_EQ(proof, wire_join_proof("open sesame", challenge));
    EXPECT_NE(proof, wire_join_proof("open sesamE", challenge));
    EXPECT_NE(proof, wire_join_proof("open sesame", other));
    EXPECT_TRUE(same_digest(proof, wire_join_proof("open sesame", challenge)));
    EXPECT_FALSE(same_digest(proof, wire_join_proof("open sesame", other)));
}

}
