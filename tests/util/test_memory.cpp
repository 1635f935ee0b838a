// Tests of the memory diagnostics: the hooks are silent and the dump writes
// its two lines byte for byte.
#include <gtest/gtest.h>

#include <string>

#include "tarrow/memory.h"

namespace {

TEST(Memory, HooksHaveNoVisibleEffect)
{
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    memory_init();
    const int result = memory_deinit();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(result, 0);
}

struct DumpCase {
    std::string data;
    std::string output;
};

class DumpTest : public testing::TestWithParam<DumpCase> {};

TEST_P(DumpTest, WritesMutatedStringAndHex)
{
    const std::string data = GetParam().data;
    testing::internal::CaptureStdout();
    mutated_string_and_hex_dump(data.data(), data.size());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), GetParam().output);
    EXPECT_EQ(data, GetParam().data); // the caller's bytes are not mutated
}

INSTANTIATE_TEST_SUITE_P(
    Memory, DumpTest,
    testing::Values(DumpCase{std::string("a\0b\xFF", 4), "  mutated string dump: a.b\xFF\n  hex dump:  61 00 62 ff\n"},
                    DumpCase{"", "  mutated string dump: \n  hex dump: \n"},
                    DumpCase{std::string("\0\0", 2), "  mutated string dump: ..\n  hex dump:  00 00\n"},
                    DumpCase{"Hi\n", "  mutated string dump: Hi\n\n  hex dump:  48 69 0a\n"}));

}
