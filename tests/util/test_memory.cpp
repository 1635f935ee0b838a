// Tests of memory.h: the allocation hook fails exactly the allocation it is
// told to and counts every attempt, the diagnostics' hooks are silent and the
// dump writes its two lines byte for byte.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>

#include "capture_stderr.h"
#include "tarrow/memory.h"

namespace {

TEST(MemoryHook, FailsOnlyTheChosenAllocationAndCountsEveryAttempt)
{
    // Attempts are counted from 1 across both functions: the malloc is attempt 1, the first calloc
    // is attempt 2 and fails, and the next calloc succeeds again.
    memory_fail_nth(2);
    void* first = memory_malloc(8);
    void* second = memory_calloc(2, 4);
    void* third = memory_calloc(2, 4);
    EXPECT_EQ(memory_allocations(), 3u);
    // Setting the hook again also resets the counter, so the count of 3 has to be read before this
    // call.
    memory_fail_nth(0);
    EXPECT_EQ(memory_allocations(), 0u) << "the count restarts";
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(second, nullptr);
    ASSERT_NE(third, nullptr);
    // Combining both 32-bit words checks all 8 bytes at once: the result is 0 only if neither word
    // has a bit set.
    EXPECT_EQ(static_cast<const uint32_t*>(third)[0] | static_cast<const uint32_t*>(third)[1], 0u) << "zeroed";
    free(first);
    free(third);

    memory_fail_nth(1);
    EXPECT_EQ(memory_calloc(1, 1), nullptr);
    void* after = memory_malloc(1);
    EXPECT_NE(after, nullptr) << "only the chosen one fails";
    EXPECT_EQ(memory_allocations(), 2u);
    // Switches the failure off again, so the hook is not left armed for later tests.
    memory_fail_nth(0);
    free(after);
}

TEST(MemoryHook, ZeroFailsNone)
{
    memory_fail_nth(0);
    void* blocks[64];
    for (void*& block : blocks) {
        block = memory_malloc(16);
        EXPECT_NE(block, nullptr);
    }
    EXPECT_EQ(memory_allocations(), 64u);
    for (void* block : blocks) {
        free(block);
    }
}

TEST(Memory, HooksHaveNoVisibleEffect)
{
    int result = -1;
    std::string err;
    // The two captures are nested so that one run of the hooks is checked on both streams.
    EXPECT_EQ(tarrow_test::capture_stdout([&] {
                  err = tarrow_test::capture_stderr([&] {
                      memory_init();
                      result = memory_deinit();
                  });
              }),
              "");
    EXPECT_EQ(err, "");
    EXPECT_EQ(result, 0);
}

// Both fields are std::string because the data may hold zero bytes, which would end a C string
// early.
struct DumpCase {
    std::string data;
    std::string output;
};

class MemoryDump : public testing::TestWithParam<DumpCase> {};

TEST_P(MemoryDump, WritesMutatedStringAndHex)
{
    const std::string data = GetParam().data;
    EXPECT_EQ(tarrow_test::capture_stdout([&] { mutated_string_and_hex_dump(data.data(), data.size()); }),
              GetParam().output);
    EXPECT_EQ(data, GetParam().data); // the caller's bytes are not mutated
}

// Inputs with zero bytes pass an explicit length for the same reason. In the text line a zero byte
// becomes a dot, while 0xFF and the newline go out unchanged; in the hex line each byte is a space
// and two lower-case digits, so empty data leaves nothing after the colon.
INSTANTIATE_TEST_SUITE_P(
    Bytes, MemoryDump,
    testing::Values(DumpCase{std::string("a\0b\xFF", 4), "  mutated string dump: a.b\xFF\n  hex dump:  61 00 62 ff\n"},
                    DumpCase{"", "  mutated string dump: \n  hex dump: \n"},
                    DumpCase{std::string("\0\0", 2), "  mutated string dump: ..\n  hex dump:  00 00\n"},
                    DumpCase{"Hi\n", "  mutated string dump: Hi\n\n  hex dump:  48 69 0a\n"}));

}
