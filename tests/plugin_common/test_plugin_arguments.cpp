/* Argument readers: a null vector, an index at or past the declared count,
 * missing type information and a null value entry are refused and leave the
 * out untouched; values are read whatever their alignment. */
#include <gtest/gtest.h>
#include <string.h>

#include <memory>

#include "plugin_arguments.h"
#include "tarrow/dynamic_call.h"

namespace {

/* Type information of "void (uint32_t, const char*)". */
struct two_arguments {
    two_arguments()
    {
        const char* types[] = {"uint32_t", "const char*"};
        info.reset(dynamic_call_create_type_info("void", 2, types));
    }
    // unique_ptr calls the deleter only for a non-null pointer, so a creation that returned null
    // is never passed to destroy.
    struct destroy {
        void operator()(call_type_info* i) const { dynamic_call_destroy_type_info(i); }
    };
    std::unique_ptr<call_type_info, destroy> info;
};

}

TEST(ArgumentRead, RefusesWhatTheCallerDidNotPass)
{
    const two_arguments type;
    uint32_t number = 7;
    // Index 2 holds a real pointer to 7, so a reader that trusted the vector instead of the
    // declared count would succeed there and be caught.
    void* argv[] = {&number, const_cast<char*>("text"), &number}; /* one entry more than declared */
    // Entry 0 is declared uint32_t, which is read through the entry, so null leaves nothing to
    // read. For a string the entry is the value, and null is accepted.
    void* null_entry[] = {nullptr, nullptr};
    struct refusal {
        const char* label;
        const call_type_info* info;
        void** argv;
        uint32_t index;
    };
    const refusal cases[] = {
        {"null vector", type.info.get(), nullptr, 0},
        {"index at the count", type.info.get(), argv, 2},
        {"index past the count", type.info.get(), argv, 5},
        {"no type information", nullptr, argv, 0},
        {"null value entry", type.info.get(), null_entry, 0},
    };
    for (const refusal& c : cases) {
        // 99 differs from the 7 behind the entries, so a write made before the refusal shows.
        uint32_t out = 99;
        EXPECT_FALSE(argument_read(c.info, c.argv, c.index, out)) << c.label;
        EXPECT_EQ(out, 99u) << c.label;
    }
    // The same vector and type information work at index 0, so the refusals above come from the
    // one thing each case changes.
    uint32_t out = 0;
    EXPECT_TRUE(argument_read(type.info.get(), argv, 0, out));
    EXPECT_EQ(out, 7u);
}

TEST(ArgumentRead, StringsAreTheEntryItselfAndMayBeNull)
{
    const two_arguments type;
    uint32_t number = 1;
    char text[] = "caption";
    void* argv[] = {&number, text};
    const char* read = nullptr;
    ASSERT_TRUE(argument_read(type.info.get(), argv, 1, read));
    // EXPECT_EQ on character pointers compares addresses, which is what proves no copy was made;
    // EXPECT_STREQ would pass for a copy too.
    EXPECT_EQ(read, text); /* not a copy */
    void* without_text[] = {&number, nullptr};
    // Starting from a non-null pointer shows that a null string is really written to the out, not
    // merely reported as read.
    read = "untouched";
    ASSERT_TRUE(argument_read(type.info.get(), without_text, 1, read));
    EXPECT_EQ(read, nullptr);
}

TEST(ArgumentRead, ValuesNeedNoAlignment)
{
    const char* types[] = {"double", "uint32_t"};
    call_type_info* info = dynamic_call_create_type_info("void", 2, types);
    ASSERT_NE(info, nullptr);
    alignas(8) unsigned char storage[32] = {};
    const double x = -0.625;
    const uint32_t colour = 0xFF8000FFu;
    // The storage is aligned to 8, so offsets 1 and 11 are sure to be misaligned. The double takes
    // bytes 1 to 8 and the colour bytes 11 to 14, without overlap.
    memcpy(storage + 1, &x, sizeof x);
    memcpy(storage + 11, &colour, sizeof colour);
    void* argv[] = {storage + 1, storage + 11};
    double read_x = 0.0;
    uint32_t read_colour = 0;
    EXPECT_TRUE(arguments_read(info, argv, read_x, read_colour));
    EXPECT_EQ(read_x, x);
    EXPECT_EQ(read_colour, colour);
    dynamic_call_destroy_type_info(info);
}

TEST(ArgumentsRead, AllOrNothing)
{
    const two_arguments type;
    uint32_t number = 5;
    void* argv[] = {&number, const_cast<char*>("text"), &number};
    uint32_t first = 0;
    const char* second = nullptr;
    uint32_t third = 0;
    // The first two could be read on their own, so both outs staying at their start values shows
    // that nothing is written unless all can be read.
    EXPECT_FALSE(arguments_read(type.info.get(), argv, first, second, third)); /* a third is not declared */
    EXPECT_EQ(first, 0u);
    EXPECT_EQ(second, nullptr);
    EXPECT_TRUE(arguments_read(type.info.get(), argv, first, second));
    EXPECT_EQ(first, 5u);
    EXPECT_STREQ(second, "text");
}

TEST(ArgumentsRead, ByTheServiceOrEventCalled)
{
    const two_arguments type;
    uint32_t number = 3;
    void* argv[] = {&number, const_cast<char*>("x")};
    service svc = {nullptr, nullptr, type.info.get(), "test.service"};
    event evt = {nullptr, {}, type.info.get(), "test.event"};
    uint32_t from_service = 0;
    uint32_t from_event = 0;
    EXPECT_TRUE(argument_read(&svc, argv, 0, from_service));
    EXPECT_TRUE(argument_read(&evt, argv, 0, from_event));
    EXPECT_EQ(from_service, 3u);
    EXPECT_EQ(from_event, 3u);
    // The typed null pointer picks the service overload, which has to refuse it before looking for
    // type information.
    const service* no_service = nullptr;
    EXPECT_FALSE(arguments_read(no_service, argv, from_service));
}

TEST(ResultStore, WritesIntoAnUnalignedSlot)
{
    alignas(8) unsigned char slot[16] = {};
    result_store<uint32_t>(slot + 3, 0x01020304u);
    uint32_t stored = 0;
    memcpy(&stored, slot + 3, sizeof stored);
    EXPECT_EQ(stored, 0x01020304u);
    // The value fills bytes 3 to 6, so bytes 2 and 7 are the neighbours that a store too wide or
    // misplaced would change.
    EXPECT_EQ(slot[2], 0);
    EXPECT_EQ(slot[7], 0);
}
