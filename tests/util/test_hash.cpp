// Check values of the name hash, including bytes of 0x80 and above (added as
// negative values) and the length, not the terminator, bounding the input.
#include <gtest/gtest.h>

#include <string.h>

#include "tarrow/hash.h"

namespace {

struct HashCase {
    const char* key;
    int32_t len;
    uint32_t hash;
};

class HashValue : public testing::TestWithParam<HashCase> {};

TEST_P(HashValue, MatchesTheCheckValue) { EXPECT_EQ(hash_jenkins_oaat(GetParam().key, GetParam().len), GetParam().hash); }

INSTANTIATE_TEST_SUITE_P(Keys, HashValue,
                         testing::Values(HashCase{"abc", 3, 0xA8FEAA53u}, HashCase{"a", 1, 0xAF8F5F08u},
                                         HashCase{"abcdef", 3, 0xA8FEAA53u}, // only len bytes count
                                         HashCase{"renderer_gl", 11, 0x8DF3701Au}, HashCase{"menu", 4, 0xA379C656u},
                                         HashCase{"input", 5, 0x8539792Cu}, HashCase{"plugins", 7, 0x01C4AC84u},
                                         // a zero byte inside the range is hashed
                                         HashCase{"a\0b", 3, 0x230E1D7Eu},
                                         // signed bytes: unsigned addition would give 0x40E8016F, 0xF7D516D8
                                         HashCase{"\xE9", 1, 0x28716CDDu}, HashCase{"\x80\xFF", 2, 0x7B35881Au},
                                         HashCase{"abc", 0, 0}, HashCase{nullptr, 0, 0},
                                         HashCase{"abc", -1, 0}));

TEST(Hash, EmbeddedZeroChangesTheHash)
{
    EXPECT_NE(hash_jenkins_oaat("a\0b", 3), hash_jenkins_oaat("ab", 2));
    EXPECT_NE(hash_jenkins_oaat("a\0", 2), hash_jenkins_oaat("a", 1));
}

}
