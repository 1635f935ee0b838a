// Tests of the argument vectors: built from text and from variable
// arguments, and filled into a caller's block (layout, conversions,
// ownership, refusals).
#include <gtest/gtest.h>

#include <stdarg.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

#include <string>
#include <vector>

#include "call_signature.h"
#include "capture_stderr.h"
#include "tarrow/dynamic_call.h"
#include "tarrow/ordered_vector.h"

using tarrow_test::capture_stderr;
using tarrow_test::create_v;
using tarrow_test::Signature;

namespace {

// ---- helpers for vectors ------------------------------------------------

// An ordered_vector of char* pointing at the given texts.
struct Strings {
    ordered_vector vector;
    explicit Strings(const std::vector<const char*>& texts)
    {
        ordered_vector_init_vector(&vector, sizeof(char*));
        for (const char* text : texts) {
            // Pushes the pointer itself, not the characters, so the texts must outlive this
            // object.
            EXPECT_EQ(ordered_vector_push(&vector, &text), 1);
        }
    }
    ~Strings() { ordered_vector_clear_free(&vector); }
    Strings(const Strings&) = delete;
    Strings& operator=(const Strings&) = delete;
};

// A block for n arguments holds n pointers followed by n 8-byte slots, so slot i is entry n + i:
// with n = 5 and i = 2 that is block[7]. memcpy reads the raw bits without treating the stored
// value as a pointer.
uint64_t slot_bits(void* const* block, uint32_t n, uint32_t i)
{
    uint64_t bits;
    memcpy(&bits, &block[n + i], sizeof(bits));
    return bits;
}

// ---- vectors from strings -----------------------------------------------

struct ConvertCase {
    const char* type;
    const char* text;
    uint64_t slot; // the whole 8-byte value slot afterwards
};

class FromString : public testing::TestWithParam<ConvertCase> {};

TEST_P(FromString, StoresTheValueAtTheStartOfAZeroedSlot)
{
    const ConvertCase& c = GetParam();
    Signature sig({c.type});
    ASSERT_NE(sig.info, nullptr);
    Strings strings({c.text});
    void** argv = dynamic_call_create_argument_vector_from_strings(sig.info, &strings.vector);
    ASSERT_NE(argv, nullptr);
    // With one argument, the value slot comes directly after the single pointer.
    EXPECT_EQ(argv[0], static_cast<void*>(&argv[1]));
    // Comparing all eight bytes also checks that those beyond a narrow type are zero.
    EXPECT_EQ(slot_bits(argv, 1, 0), c.slot);
    dynamic_call_destroy_argument_vector(sig.info, argv);
}

// Text is first read as a signed 32-bit number and then cut or widened. 300 in uint8_t leaves 300
// - 256 = 44, and 70000 in uint16_t leaves 70000 - 65536 = 4464. "4294967295" stops at 0x7FFFFFFF
// even for uint32_t. "-5000000000" stops at -2147483648, which sign-extends to 0xFFFFFFFF80000000
// in a 64-bit slot, while "-1" in uint32_t fills only the low four bytes. Text without a leading
// number, such as "abc" or "- 5", gives 0.
INSTANTIATE_TEST_SUITE_P(
    Conversions, FromString,
    testing::Values(
        // Integers as atoi reads them, cut to the type's width.
        ConvertCase{"uint8_t", "300", 44}, ConvertCase{"int8_t", "-1", 0xFF}, ConvertCase{"char", "200", 0xC8},
        ConvertCase{"unsigned char", "65", 65}, ConvertCase{"uint16_t", "70000", 4464},
        ConvertCase{"int16_t", "-2", 0xFFFE}, ConvertCase{"uint32_t", "-1", 0xFFFFFFFFu},
        ConvertCase{"int32_t", "  +42abc", 42}, ConvertCase{"int", "\t\n\v\f\r-7", 0xFFFFFFF9u},
        ConvertCase{"int", "abc", 0}, ConvertCase{"int", "", 0}, ConvertCase{"int", "- 5", 0},
        ConvertCase{"int", "--5", 0}, ConvertCase{"int", "0x10", 0}, ConvertCase{"int", "007", 7},
        ConvertCase{"int", "12 34", 12}, ConvertCase{"int32_t", "2147483647", 0x7FFFFFFFu},
        ConvertCase{"int32_t", "-2147483648", 0x80000000u},
        // 64-bit and pointer-sized: the 32-bit value sign-extended.
        ConvertCase{"uint64_t", "-1", ~0ull}, ConvertCase{"int64_t", "-1", ~0ull},
        ConvertCase{"int64_t", "123456", 123456}, ConvertCase{"intptr_t", "-5", 0xFFFFFFFFFFFFFFFBull},
        ConvertCase{"uintptr_t", "4096", 4096},
        // Beyond the 32-bit range the text saturates.
        ConvertCase{"int32_t", "2147483648", 0x7FFFFFFFu}, ConvertCase{"int32_t", "-99999999999", 0x80000000u},
        ConvertCase{"uint32_t", "4294967295", 0x7FFFFFFFu},
        ConvertCase{"int64_t", "99999999999999999999999", 0x7FFFFFFFull},
        ConvertCase{"uint64_t", "-5000000000", 0xFFFFFFFF80000000ull},
        // Floating point as atof reads it; floats rounded to 32 bits.
        ConvertCase{"float", "1.5x", 0x3FC00000u}, ConvertCase{"float", " -0.25", 0xBE800000u},
        ConvertCase{"float", "0.1", 0x3DCCCCCDu}, ConvertCase{"float", "abc", 0},
        ConvertCase{"double", "0.1", 0x3FB999999999999Aull}, ConvertCase{"double", "1e3", 0x408F400000000000ull},
        ConvertCase{"double", "-2.5junk", 0xC004000000000000ull}, ConvertCase{"double", "", 0}));

// Five arguments make a block of ten entries: pointers at 0 to 4 and value slots at 5 to 9.
TEST(FromStrings, WorkedExampleLayout)
{
    Signature sig({"uint32_t", "char", "float", "float", "const wchar_t*"});
    ASSERT_NE(sig.info, nullptr);
    Strings strings({"1", "1", "0.5", "-0.25", "Play"});
    void** argv = dynamic_call_create_argument_vector_from_strings(sig.info, &strings.vector);
    ASSERT_NE(argv, nullptr);

    // Stops before the fifth argument, whose entry points to a string and not into the block.
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(argv[i], static_cast<void*>(&argv[5 + i])) << i;
    }
    EXPECT_EQ(slot_bits(argv, 5, 0), 1u);
    EXPECT_EQ(slot_bits(argv, 5, 1), 1u);
    // The slots hold the 32-bit float patterns: 0x3F000000 is 0.5 and 0xBE800000 is -0.25.
    EXPECT_EQ(slot_bits(argv, 5, 2), 0x3F000000u);
    EXPECT_EQ(slot_bits(argv, 5, 3), 0xBE800000u);
    // A string argument still has a slot, which stays zero.
    EXPECT_EQ(slot_bits(argv, 5, 4), 0u);
    // Reads the same values again through typed pointers, the way a callee would receive them.
    EXPECT_EQ(*static_cast<uint32_t*>(argv[0]), 1u);
    EXPECT_EQ(*static_cast<int8_t*>(argv[1]), 1);
    EXPECT_EQ(*static_cast<float*>(argv[2]), 0.5f);
    EXPECT_EQ(*static_cast<float*>(argv[3]), -0.25f);
    // The wide string is the pointer itself, outside the block.
    ASSERT_NE(argv[4], nullptr);
    // The block ends at argv + 10, five pointers plus five slots, so a pointer below argv or from
    // there on lies outside it.
    EXPECT_TRUE(argv[4] < static_cast<void*>(argv) || argv[4] >= static_cast<void*>(argv + 10));
    EXPECT_EQ(wcscmp(static_cast<const wchar_t*>(argv[4]), L"Play"), 0);
    dynamic_call_destroy_argument_vector(sig.info, argv);
}

TEST(FromStrings, StringArgumentsAreDistinctCopies)
{
    Signature sig({"const char*", "char*", "const wchar_t*"});
    ASSERT_NE(sig.info, nullptr);
    char narrow[] = "Play";
    char other[] = "Quit";
    char wide_source[] = "a\xE9";
    Strings strings({narrow, other, wide_source});
    void** argv = dynamic_call_create_argument_vector_from_strings(sig.info, &strings.vector);
    ASSERT_NE(argv, nullptr);
    EXPECT_NE(argv[0], static_cast<void*>(narrow));
    EXPECT_NE(argv[1], static_cast<void*>(other));
    // Changes every source after the build; a vector that only borrowed the texts would now show
    // the X.
    narrow[0] = other[0] = wide_source[0] = 'X';
    EXPECT_STREQ(static_cast<const char*>(argv[0]), "Play");
    EXPECT_STREQ(static_cast<const char*>(argv[1]), "Quit");
    // Each byte widened as a signed 8-bit value.
    const wchar_t expected[] = {L'a', static_cast<wchar_t>(-23), 0};
    // The byte 0xE9 is 233 unsigned and 233 - 256 = -23 as a signed 8-bit value, which is what the
    // wide character must hold.
    EXPECT_EQ(wcscmp(static_cast<const wchar_t*>(argv[2]), expected), 0);
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(slot_bits(argv, 3, i), 0u) << i;
    }
    dynamic_call_destroy_argument_vector(sig.info, argv);
}

TEST(FromStrings, ReadsElementsByTheVectorsElementSize)
{
    // Each element holds the string pointer followed by other data.
    struct Wide {
        const char* text;
        uint64_t padding;
    };
    Signature sig({"int", "int"});
    ASSERT_NE(sig.info, nullptr);
    ordered_vector strings;
    ordered_vector_init_vector(&strings, sizeof(Wide));
    // Each element is larger than a pointer. Stepping by sizeof(char*) would take the padding
    // value 0xDEAD for the second text pointer, so a correct 22 shows that the vector's own
    // element size sets the step.
    const Wide items[] = {{"11", 0xDEAD}, {"22", 0xBEEF}};
    for (const Wide& item : items) {
        ASSERT_EQ(ordered_vector_push(&strings, &item), 1);
    }
    void** argv = dynamic_call_create_argument_vector_from_strings(sig.info, &strings);
    ASSERT_NE(argv, nullptr);
    EXPECT_EQ(*static_cast<int32_t*>(argv[0]), 11);
    EXPECT_EQ(*static_cast<int32_t*>(argv[1]), 22);
    dynamic_call_destroy_argument_vector(sig.info, argv);
    ordered_vector_clear_free(&strings);
}

// types and texts are separate lists because some cases need them to differ in length.
struct RefusalCase {
    const char* label;
    std::vector<const char*> types;
    std::vector<const char*> texts;
    const char* message;
};

class FromStringsRefusal : public testing::TestWithParam<RefusalCase> {};

TEST_P(FromStringsRefusal, YieldsNullWithTheMessage)
{
    const RefusalCase& c = GetParam();
    // A copy, since c is const and data() on its vector would give an array that cannot be
    // modified.
    std::vector<const char*> types = c.types;
    // The return type is "short", a name the argument builders refuse as unknown, yet the record
    // is still created. Unknown names are reported only when an argument of that type is built.
    call_type_info* info = dynamic_call_create_type_info("short", static_cast<int32_t>(types.size()), types.data());
    ASSERT_NE(info, nullptr);
    Strings strings(c.texts);
    // A non-null dummy, so the null checked below must be the builder's own result.
    void** argv = reinterpret_cast<void**>(1);
    EXPECT_EQ(capture_stderr([&] { argv = dynamic_call_create_argument_vector_from_strings(info, &strings.vector); }),
              c.message);
    EXPECT_EQ(argv, nullptr);
    dynamic_call_destroy_type_info(info);
}

// An unknown type is reported with its name in quotes, while void is known but invalid as an
// argument. A wrong number of texts is refused with both counts, whether there are too many, too
// few or none.
INSTANTIATE_TEST_SUITE_P(
    Refusals, FromStringsRefusal,
    testing::Values(
        RefusalCase{"Unknown", {"long"}, {"5"}, "Cannot create argument in vector: Unknown type \"long\"\n"},
        // The copies made before the refused argument are released (the
        // sanitizer build checks that nothing leaks).
        RefusalCase{"UnknownAfterStrings",
                    {"const char*", "const wchar_t*", "int", "char**"},
                    {"a", "b", "3", "x"},
                    "Cannot create argument in vector: Unknown type \"char**\"\n"},
        RefusalCase{"Void", {"int", "void"}, {"1", ""}, "Cannot create argument in vector: Invalid type \"void\"\n"},
        RefusalCase{"TooMany",
                    {"int"},
                    {"1", "2"},
                    "Cannot create argument list: Wrong number of arguments\n    Required: 1\n    Provided: 2\n"},
        RefusalCase{"TooFew",
                    {"int", "const char*", "float"},
                    {"1"},
                    "Cannot create argument list: Wrong number of arguments\n    Required: 3\n    Provided: 1\n"},
        RefusalCase{"NoneForOne",
                    {"const char*"},
                    {},
                    "Cannot create argument list: Wrong number of arguments\n    Required: 1\n    Provided: 0\n"}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return info.param.label; });

// A refused fill keeps what it made before the refused argument in the
// caller's block and leaves the rest zero.
TEST(SetFromStrings, RefusalKeepsEarlierArgumentsAndZeroesTheRest)
{
    Signature sig({"const char*", "int", "float", "short"});
    ASSERT_NE(sig.info, nullptr);
    Strings strings({"hello", "7", "2.5", "1"});
    // Four arguments need eight entries, four pointers and four slots. The fill with 0xAB makes an
    // entry that was never written differ from one that was zeroed.
    void* block[8];
    memset(block, 0xAB, sizeof(block));
    EXPECT_EQ(capture_stderr([&] {
                  EXPECT_EQ(dynamic_call_set_argument_vector_from_strings(sig.info, block, &strings.vector), 0);
              }),
              "Cannot create argument in vector: Unknown type \"short\"\n");
    ASSERT_NE(block[0], nullptr);
    EXPECT_STREQ(static_cast<const char*>(block[0]), "hello");
    EXPECT_EQ(block[1], static_cast<void*>(&block[5]));
    EXPECT_EQ(block[2], static_cast<void*>(&block[6]));
    // The refused argument is the last one, so its pointer and its slot are the two entries that
    // must remain zero. The three before it are complete, with 2.5 stored as 0x40200000.
    EXPECT_EQ(block[3], nullptr);
    EXPECT_EQ(slot_bits(block, 4, 0), 0u);
    EXPECT_EQ(slot_bits(block, 4, 1), 7u);
    EXPECT_EQ(slot_bits(block, 4, 2), 0x40200000u);
    EXPECT_EQ(slot_bits(block, 4, 3), 0u);
    // The call returned 0, but the copy of "hello" already made belongs to the caller and has to
    // be freed here.
    free(block[0]);
}

TEST(SetFromStrings, FillsACallerBlockAfterZeroingIt)
{
    Signature sig({"int16_t", "const char*"});
    ASSERT_NE(sig.info, nullptr);
    Strings strings({"-3", "x"});
    // Two arguments use four entries; the fifth is a guard that must keep its 0xAB bytes.
    void* block[5];
    memset(block, 0xAB, sizeof(block));
    ASSERT_EQ(dynamic_call_set_argument_vector_from_strings(sig.info, block, &strings.vector), 1);
    EXPECT_EQ(block[0], static_cast<void*>(&block[2]));
    // -3 in 16 bits is 0xFFFD; the upper six bytes are zero because the slot was cleared first.
    EXPECT_EQ(slot_bits(block, 2, 0), 0xFFFDu);
    EXPECT_STREQ(static_cast<const char*>(block[1]), "x");
    EXPECT_EQ(slot_bits(block, 2, 1), 0u);
    // Only 16 bytes per argument are written.
    uint64_t beyond;
    memcpy(&beyond, &block[4], sizeof(beyond));
    EXPECT_EQ(beyond, 0xABABABABABABABABull);
    free(block[1]);
}

TEST(SetFromStrings, TooFewStringsAreRefusedNotOverread)
{
    Signature sig({"const char*", "int"});
    ASSERT_NE(sig.info, nullptr);
    Strings strings({"only"});
    void* block[4];
    EXPECT_EQ(capture_stderr([&] {
                  EXPECT_EQ(dynamic_call_set_argument_vector_from_strings(sig.info, block, &strings.vector), 0);
              }),
              "Cannot create argument list: Wrong number of arguments\n    Required: 2\n    Provided: 1\n");
    // The block was never initialised here, so four null entries show that it is zeroed even when
    // the count is refused. No string was copied, so nothing needs freeing.
    for (void* slot : block) {
        EXPECT_EQ(slot, nullptr);
    }
}

// ---- vectors from variable arguments -----------------------------------

int set_v(const call_type_info* info, void** block, ...)
{
    // Collects the arguments after block, the last named parameter, and passes them on as a
    // va_list; va_end must wait until the callee has read them.
    va_list args;
    va_start(args, block);
    const int result = vdynamic_call_set_argument_vector_from_varargs(info, block, args);
    va_end(args);
    return result;
}

// The order is shared with EVERY_TYPE_VALUES and the slots table in expect_every_type, so all
// three must change together. The two string types come last, which keeps the plain values at
// indexes 0 to 11.
const std::vector<const char*> g_every_type = {"int8_t",   "uint8_t",  "int16_t",     "uint16_t",      "int32_t",
                                               "uint32_t", "int64_t",  "uint64_t",    "intptr_t",      "uintptr_t",
                                               "float",    "double",   "const char*", "const wchar_t*"};

// The slots expected for the values passed by each builder below.
void expect_every_type(void** argv)
{
    const uint32_t n = 14;
    // The values as stored at each type's width: 300 becomes 44 in uint8_t, 70000 becomes 4464 in
    // uint16_t, and -5 fills only the low four bytes for int32_t. INT64_MIN has just the top bit
    // set. The two 0.1 entries differ because the float is rounded to 32 bits.
    const uint64_t slots[12] = {0xFF,
                                44,
                                0xFFFE,
                                4464,
                                0xFFFFFFFBu,
                                0xFFFFFFFFu,
                                0x8000000000000000ull,
                                0xFFFFFFFFFFFFFFFFull,
                                0xFFFFFFFFFFFFFFFDull,
                                7,
                                0x3DCCCCCDu,
                                0x3FB999999999999Aull};
    for (uint32_t i = 0; i < 12; ++i) {
        EXPECT_EQ(argv[i], static_cast<void*>(&argv[n + i])) << i;
        EXPECT_EQ(slot_bits(argv, n, i), slots[i]) << i;
    }
    EXPECT_STREQ(static_cast<const char*>(argv[12]), "text");
    // Wide strings are copied, not converted: a unit above 0xFF survives.
    const wchar_t wide[] = {L'w', static_cast<wchar_t>(0x4E2D), 0};
    // wcscmp compares whole wide characters, so 0x4E2D cut down to one byte would fail here.
    EXPECT_EQ(wcscmp(static_cast<const wchar_t*>(argv[13]), wide), 0);
    EXPECT_EQ(slot_bits(argv, n, 12), 0u);
    EXPECT_EQ(slot_bits(argv, n, 13), 0u);
}

// text and wide are taken by name from the scope where the macro is used, so a caller must declare
// both. The first 0.1 is for the float argument, yet it travels as a double, as variable arguments
// do.
#define EVERY_TYPE_VALUES                                                                                              \
    -1, 300, -2, 70000, -5, 0xFFFFFFFFu, INT64_MIN, UINT64_MAX, -3, 7, 0.1, 0.1, text, wide

TEST(FromVarargs, EveryBuilderStoresThePromotedValues)
{
    Signature sig(g_every_type);
    ASSERT_NE(sig.info, nullptr);
    char text[] = "text";
    wchar_t wide[] = {L'w', static_cast<wchar_t>(0x4E2D), 0};

    // Both vectors are built before the sources change below, so each must hold its own copies to
    // pass.
    void** made[] = {dynamic_call_create_argument_vector_from_varargs(sig.info, EVERY_TYPE_VALUES),
                     create_v(sig.info, EVERY_TYPE_VALUES)};
    text[0] = 'X';
    wide[0] = L'X';
    for (void** argv : made) {
        ASSERT_NE(argv, nullptr);
        expect_every_type(argv);
        dynamic_call_destroy_argument_vector(sig.info, argv);
    }
    // Puts the sources back, because the next two calls read them again and expect the original
    // texts.
    text[0] = 't';
    wide[0] = L'w';

    // Fourteen pointers and fourteen slots.
    void* block[28];
    memset(block, 0xAB, sizeof(block));
    ASSERT_EQ(dynamic_call_set_argument_vector_from_varargs(sig.info, block, EVERY_TYPE_VALUES), 1);
    expect_every_type(block);
    // The sources are left unchanged this time, so copying is shown by the addresses being
    // different.
    EXPECT_NE(block[12], static_cast<void*>(text));
    EXPECT_NE(block[13], static_cast<void*>(wide));
    // The block is on the stack, so only the two string copies are released and the block itself
    // is not destroyed.
    free(block[12]);
    free(block[13]);

    // Wipes the results of the previous call; otherwise set_v could pass on values it never wrote.
    memset(block, 0xAB, sizeof(block));
    ASSERT_EQ(set_v(sig.info, block, EVERY_TYPE_VALUES), 1);
    expect_every_type(block);
    free(block[12]);
    free(block[13]);
}

struct VarargsRefusal {
    const char* label;
    std::vector<const char*> types;
    const char* message;
};

// Each refusal is run through both creating forms, the variadic one and the va_list one, and must
// look the same from either.
class FromVarargsRefusal : public testing::TestWithParam<VarargsRefusal> {};

TEST_P(FromVarargsRefusal, YieldsNullWithTheMessage)
{
    const VarargsRefusal& c = GetParam();
    Signature sig(c.types);
    ASSERT_NE(sig.info, nullptr);
    // Every case takes a string and a wide string before the refused type.
    for (int form = 0; form < 2; ++form) {
        void** argv = reinterpret_cast<void**>(1);
        EXPECT_EQ(capture_stderr([&] {
                      // The first two arguments match the string types and are copied before the
                      // third type is refused, so there is something to release on the way out.
                      argv = form == 0 ? dynamic_call_create_argument_vector_from_varargs(sig.info, "s", L"w", 1)
                                       : create_v(sig.info, "s", L"w", 1);
                  }),
                  c.message)
            << form;
        EXPECT_EQ(argv, nullptr) << form;
    }
}

// Unlike the messages for vectors built from text, these do not name the refused type.
INSTANTIATE_TEST_SUITE_P(
    Refusals, FromVarargsRefusal,
    testing::Values(VarargsRefusal{"Unknown",
                                   {"const char*", "const wchar_t*", "long"},
                                   "Cannot create argument in vector: Unknown type!\n"},
                    VarargsRefusal{"Void",
                                   {"const char*", "const wchar_t*", "void"},
                                   "Cannot create argument in vector: Invalid type!\n"}),
    [](const testing::TestParamInfo<VarargsRefusal>& info) { return info.param.label; });

// Every builder gives a signature without arguments a block to pass.
TEST(ArgumentVector, EmptySignatureYieldsAValidBlockFromEveryBuilder)
{
    Signature sig({});
    ASSERT_NE(sig.info, nullptr);
    Strings strings({});
    // A null result would look like a refusal, so even with no arguments each builder has to
    // return a block.
    void** const made[] = {dynamic_call_create_argument_vector_from_strings(sig.info, &strings.vector),
                           dynamic_call_create_argument_vector_from_varargs(sig.info), create_v(sig.info)};
    for (void** argv : made) {
        EXPECT_NE(argv, nullptr);
        dynamic_call_destroy_argument_vector(sig.info, argv);
    }
    // Destroying a null vector must be accepted, so a caller may pass on the result of a refused
    // build without testing it.
    dynamic_call_destroy_argument_vector(sig.info, nullptr);
}

} // namespace
