// Tests of the run-time call types: type-name parsing, type-information
// records and signature checks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tarrow/dynamic_call.h"

namespace {

// ---- type names ---------------------------------------------------------

struct NameCase {
    // Matched as written, with letter case significant: "int" gives TYPE_INT32 while "Int" gives
    // TYPE_UNKNOWN.
    const char* name;
    call_type_code code;
};

// Both TEST_P bodies below run for each row, so a new row must hold for the parser and for the
// record built from the same name.
class TypeName : public testing::TestWithParam<NameCase> {};

TEST_P(TypeName, ParsesToItsCode)
{
    EXPECT_EQ(dynamic_call_get_type_from_string(GetParam().name), GetParam().code);
}

// The type-information record applies the same rules to the return type and
// to every argument, and flags only unknown names.
TEST_P(TypeName, RecordAgreesWithTheParser)
{
    const NameCase& c = GetParam();
    // The first argument is a known type in every run, so has_unknown_type depends on c.name
    // alone. Putting c.name second shows that parsing goes past the first slot.
    const char* types[] = {"int", c.name};
    call_type_info* info = dynamic_call_create_type_info(c.name, 2, types);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->return_type, c.code);
    EXPECT_EQ(info->argument_types[0], TYPE_INT32);
    EXPECT_EQ(info->argument_types[1], c.code);
    // The flag is compared as exactly 1 or 0: "short" gives 1, while "void" gives 0 because it has
    // a code of its own.
    EXPECT_EQ(info->has_unknown_type, c.code == TYPE_UNKNOWN ? 1 : 0);
    // The spelling is kept even when the name is unknown, so a caller can still report what was
    // written.
    EXPECT_STREQ(info->return_type_str, c.name);
    EXPECT_STREQ(info->argument_type_strs[1], c.name);
    dynamic_call_destroy_type_info(info);
}

// Rows in the last group fix the order of the rules. "print_t" holds "int" and becomes TYPE_INT32;
// "unsigned long long int" names no width and falls to 32 bits; "char16_t" is caught by "char"
// before its 16 counts; "float double" is a float. A star is accepted only with char or wchar_t,
// so "const uint8_t*" is refused although "uint8_t" is known, and a plain "wchar_t" is refused
// although it contains "char".
INSTANTIATE_TEST_SUITE_P(
    Names, TypeName,
    testing::Values(
        // The names the system uses.
        NameCase{"void", TYPE_VOID}, NameCase{"char", TYPE_INT8}, NameCase{"unsigned char", TYPE_UINT8},
        NameCase{"int8_t", TYPE_INT8}, NameCase{"uint8_t", TYPE_UINT8}, NameCase{"int16_t", TYPE_INT16},
        NameCase{"uint16_t", TYPE_UINT16}, NameCase{"int", TYPE_INT32}, NameCase{"int32_t", TYPE_INT32},
        NameCase{"unsigned int", TYPE_UINT32}, NameCase{"uint32_t", TYPE_UINT32}, NameCase{"int64_t", TYPE_INT64},
        NameCase{"uint64_t", TYPE_UINT64}, NameCase{"intptr_t", TYPE_INTPTR}, NameCase{"uintptr_t", TYPE_UINTPTR},
        NameCase{"float", TYPE_FLOAT}, NameCase{"double", TYPE_DOUBLE}, NameCase{"char*", TYPE_STRING},
        NameCase{"const char*", TYPE_STRING}, NameCase{"unsigned char*", TYPE_STRING},
        NameCase{"wchar_t*", TYPE_WSTRING}, NameCase{"const wchar_t*", TYPE_WSTRING},
        // Refused neighbours.
        NameCase{"wchar_t", TYPE_UNKNOWN}, NameCase{"char**", TYPE_UNKNOWN}, NameCase{"int*", TYPE_UNKNOWN},
        NameCase{"float*", TYPE_UNKNOWN}, NameCase{"void*", TYPE_UNKNOWN}, NameCase{"double*", TYPE_UNKNOWN},
        NameCase{"wchar_t**", TYPE_UNKNOWN}, NameCase{"const uint8_t*", TYPE_UNKNOWN}, NameCase{"short", TYPE_UNKNOWN},
        NameCase{"long", TYPE_UNKNOWN}, NameCase{"bool", TYPE_UNKNOWN}, NameCase{"size_t", TYPE_UNKNOWN},
        NameCase{"unsigned", TYPE_UNKNOWN}, NameCase{"", TYPE_UNKNOWN}, NameCase{"Int", TYPE_UNKNOWN},
        NameCase{"FLOAT", TYPE_UNKNOWN}, NameCase{"Void", TYPE_UNKNOWN},
        // Substring rules: anything holding "int" is an integer, 8 wins over 16,
        // any 'u' makes it unsigned, qualifiers and blanks are only text.
        NameCase{"point", TYPE_INT32}, NameCase{"print_t", TYPE_INT32}, NameCase{"uint", TYPE_UINT32},
        NameCase{"int816", TYPE_INT8}, NameCase{"int1632", TYPE_INT16}, NameCase{"int3264", TYPE_INT32},
        NameCase{"intptr64_t", TYPE_INTPTR}, NameCase{"const int16_t", TYPE_INT16},
        NameCase{"unsigned long long int", TYPE_UINT32}, NameCase{"const char *", TYPE_STRING},
        NameCase{"signed char", TYPE_INT8}, NameCase{"char16_t", TYPE_INT8}, NameCase{"const float", TYPE_FLOAT},
        NameCase{"long double", TYPE_DOUBLE}, NameCase{"float double", TYPE_FLOAT}, NameCase{"void void", TYPE_VOID},
        NameCase{"wchar_t * const", TYPE_WSTRING}, NameCase{"*char", TYPE_STRING}));

// ---- type-information records -------------------------------------------

TEST(TypeInfo, EmptySignatureOfVoid)
{
    // A null array is valid only because the count is zero; the same null with a count of 1 is
    // refused further down.
    call_type_info* info = dynamic_call_create_type_info("void", 0, nullptr);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->argument_count, 0u);
    EXPECT_EQ(info->return_type, TYPE_VOID);
    EXPECT_EQ(info->has_unknown_type, 0);
    EXPECT_STREQ(info->return_type_str, "void");
    dynamic_call_destroy_type_info(info);
}

TEST(TypeInfo, UnknownNamesAreKeptAndFlagged)
{
    const char* types[] = {"long"};
    // Creation succeeds although neither name is known. A non-null record therefore does not mean
    // a usable signature; has_unknown_type has to be read as well.
    call_type_info* info = dynamic_call_create_type_info("short", 1, types);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->return_type, TYPE_UNKNOWN);
    EXPECT_EQ(info->argument_types[0], TYPE_UNKNOWN);
    EXPECT_EQ(info->has_unknown_type, 1);
    EXPECT_EQ(info->argument_count, 1u);
    dynamic_call_destroy_type_info(info);

    // A void argument is accepted and is not an unknown type.
    const char* void_arg[] = {"void"};
    // The variable is reused only after the first record has been destroyed, since each create
    // needs its own destroy.
    info = dynamic_call_create_type_info("int", 1, void_arg);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->argument_types[0], TYPE_VOID);
    EXPECT_EQ(info->has_unknown_type, 0);
    dynamic_call_destroy_type_info(info);
}

TEST(TypeInfo, KeepsItsOwnCopiesInOrder)
{
    // Writable arrays instead of literals, so that the sources can be changed once the record
    // exists.
    char ret[] = "uint32_t";
    char first[] = "const char*";
    char second[] = "float";
    char third[] = "const wchar_t*";
    const char* types[] = {first, second, third};
    call_type_info* info = dynamic_call_create_type_info(ret, 3, types);
    ASSERT_NE(info, nullptr);
    // Spoils every source after creation. A record that merely pointed at them would now read
    // "Xint32_t" instead of "uint32_t".
    ret[0] = first[0] = second[0] = third[0] = 'X';

    EXPECT_STREQ(info->return_type_str, "uint32_t");
    EXPECT_EQ(info->return_type, TYPE_UINT32);
    ASSERT_EQ(info->argument_count, 3u);
    const char* names[] = {"const char*", "float", "const wchar_t*"};
    const call_type_code codes[] = {TYPE_STRING, TYPE_FLOAT, TYPE_WSTRING};
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_STREQ(info->argument_type_strs[i], names[i]) << i;
        // Compares addresses, not text: the stored name must lie in different memory from the
        // caller's.
        EXPECT_NE(info->argument_type_strs[i], types[i]) << i;
        EXPECT_EQ(info->argument_types[i], codes[i]) << i;
    }
    EXPECT_EQ(info->has_unknown_type, 0);
    dynamic_call_destroy_type_info(info);
    // Destroying null is accepted, so cleanup code may pass on the result of a failed create.
    dynamic_call_destroy_type_info(nullptr);
}

TEST(TypeInfo, RefusesACountThatCannotBeASignature)
{
    const char* types[] = {"int"};
    // Each call has one bad input: a count of -1 with a valid array, then a count of 1 with no
    // array. Both return null, so there is nothing to destroy.
    EXPECT_EQ(dynamic_call_create_type_info("void", -1, types), nullptr);
    EXPECT_EQ(dynamic_call_create_type_info("void", 1, nullptr), nullptr);
}

// ---- signature check ----------------------------------------------------

struct CheckCase {
    // Becomes part of the test's name through the lambda at the end of the table, so it must be
    // unique and hold only letters, digits or underscores.
    const char* label;
    const char* ret;
    // Stated apart from the size of types, so that a row can claim two arguments and supply none,
    // as "NoNames" does.
    uint32_t argc;
    // May contain a null entry; an empty vector is passed on as a null array.
    std::vector<const char*> types;
    int expected;
};

class Typecheck : public testing::TestWithParam<CheckCase> {};

TEST_P(Typecheck, ComparesTheWrittenNames)
{
    // The one signature that every row is held against: void with a const char* and a uint32_t.
    const char* declared[] = {"const char*", "uint32_t"};
    call_type_info* info = dynamic_call_create_type_info("void", 2, declared);
    ASSERT_NE(info, nullptr);
    const CheckCase& c = GetParam();
    // The parameter is const, so its data() would point to const elements; the copy yields a plain
    // const char** for the call.
    std::vector<const char*> types = c.types;
    // What data() returns for an empty vector is unspecified, so null is passed explicitly.
    EXPECT_EQ(dynamic_call_do_typecheck(info, c.ret, c.argc, types.empty() ? nullptr : types.data()), c.expected);
    dynamic_call_destroy_type_info(info);
}

// Only one row matches, because text is compared and not codes. "char*" and "const char*" both
// parse to TYPE_STRING, and "unsigned int" and "uint32_t" both to TYPE_UINT32, yet each pair is a
// mismatch. "Prefix" shows that the comparison covers the whole name.
INSTANTIATE_TEST_SUITE_P(
    Cases, Typecheck,
    testing::Values(CheckCase{"Identical", "void", 2, {"const char*", "uint32_t"}, 1},
                    CheckCase{"NullReturn", nullptr, 2, {"const char*", "uint32_t"}, 0},
                    CheckCase{"OtherReturn", "int", 2, {"const char*", "uint32_t"}, 0},
                    CheckCase{"Fewer", "void", 1, {"const char*"}, 0},
                    CheckCase{"More", "void", 3, {"const char*", "uint32_t", "int"}, 0},
                    CheckCase{"BlankBeforeStar", "void", 2, {"const char *", "uint32_t"}, 0},
                    CheckCase{"SameCodeOtherText", "void", 2, {"char*", "uint32_t"}, 0},
                    CheckCase{"LastDiffers", "void", 2, {"const char*", "unsigned int"}, 0},
                    CheckCase{"NullName", "void", 2, {"const char*", nullptr}, 0},
                    CheckCase{"NoNames", "void", 2, {}, 0},
                    CheckCase{"Prefix", "void", 2, {"const char*", "uint32"}, 0}),
    [](const testing::TestParamInfo<CheckCase>& info) { return info.param.label; });

TEST(TypecheckWithoutArguments, ComparesOnlyTheReturnType)
{
    call_type_info* info = dynamic_call_create_type_info("void", 0, nullptr);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(dynamic_call_do_typecheck(info, "void", 0, nullptr), 1);
    // One trailing blank is enough to fail, although the parser treats blanks as mere text.
    EXPECT_EQ(dynamic_call_do_typecheck(info, "void ", 0, nullptr), 0);
    EXPECT_EQ(dynamic_call_do_typecheck(info, nullptr, 0, nullptr), 0);
    // The return type matches here, so the refusal comes from the count of 1 against 0.
    const char* one[] = {"void"};
    EXPECT_EQ(dynamic_call_do_typecheck(info, "void", 1, one), 0);
    dynamic_call_destroy_type_info(info);
}

} // namespace
