// Allocation failures of the call types, argument vectors and platform
// helpers, forced one at a time through the allocation hook; also the
// internal error-text helper, whose unit this test builds in (it is not
// exported).
#include <gtest/gtest.h>

#include <errno.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

#include <functional>
#include <string>
#include <vector>

#include "call_signature.h"
#include "fault_walk.h"
#include "platform_internal.h"
#include "scratch_dir.h"
#include "tarrow/dynamic_call.h"
#include "tarrow/linked_list.h"
#include "tarrow/ordered_vector.h"
#include "tarrow/platform.h"
#include "tarrow/string.h"

using tarrow_test::create_v;
using tarrow_test::ScratchDir;
using tarrow_test::Signature;

namespace {

// Exact stderr texts, newline included. They are compared with everything the operation wrote, so
// an additional message fails the test too. The function named in each tells which kind of copy
// failed.
constexpr const char* k_copy = "malloc() failed in malloc_string() -- not enough memory\n";
constexpr const char* k_wcopy = "malloc() failed in malloc_wstring() -- not enough memory\n";
constexpr const char* k_widen = "malloc() failed in strtowcs() -- not enough memory\n";

// Counts the allocations of one successful run of op; the run's result is
// handed to undo.
uint64_t count_allocations(const std::function<void*()>& op, const std::function<void(void*)>& undo)
{
    void* made = nullptr;
    // Allocations are numbered from 1, so 0 selects none: the run succeeds and attempted is the
    // total.
    const uint64_t n = tarrow_test::run_failing(0, [&] { made = op(); }).attempted;
    EXPECT_NE(made, nullptr);
    undo(made);
    return n;
}

// Fails allocation n of op; returns what it wrote to stderr.
std::string fail_at(uint64_t n, const std::function<void()>& op)
{
    const tarrow_test::FaultRun run = tarrow_test::run_failing(n, op);
    // Equality checks both directions. With n = 3, fewer attempts mean the chosen allocation was
    // never reached, and a fourth means the operation went on after the failure.
    EXPECT_EQ(run.attempted, n) << "no allocation after the failed one";
    return run.messages;
}

// ---- type-information records -------------------------------------------

TEST(TypeInfoFaults, EveryAllocationFailsTheWholeRecord)
{
    const char* types[] = {"const char*", "int"};
    auto create = [&] { return static_cast<void*>(dynamic_call_create_type_info("void", 2, types)); };
    auto destroy = [](void* p) { dynamic_call_destroy_type_info(static_cast<call_type_info*>(p)); };
    // The record, the return name, the two arrays, each argument name.
    const std::vector<std::string> messages = {
        "malloc() failed in dynamic_call_create_type_info() -- not enough memory\n", k_copy, "", "", k_copy, k_copy};
    // Six allocations are expected, one for each message. This has to be an ASSERT, because the
    // loop pairs allocation n with messages[n - 1] and a different total would shift the pairs.
    ASSERT_EQ(count_allocations(create, destroy), messages.size());
    for (uint64_t n = 1; n <= messages.size(); ++n) {
        // Starts as a non-null marker that is never dereferenced, so the null checked below must
        // have come from create.
        void* made = reinterpret_cast<void*>(1);
        EXPECT_EQ(fail_at(n, [&] { made = create(); }), messages[n - 1]) << n;
        EXPECT_EQ(made, nullptr) << n;
    }
}

// ---- argument vectors ---------------------------------------------------

class VectorFaults : public testing::Test {
protected:
    void SetUp() override
    {
        // A signature that could not be built ends the test here, before its info is used.
        ASSERT_NE(strings_sig.info, nullptr);
        ASSERT_NE(varargs_sig.info, nullptr);
        // The elements are char pointers, so push receives the address of the pointer and not the
        // text itself.
        ordered_vector_init_vector(&strings, sizeof(char*));
        // One text for each slot of strings_sig: "12" is parsed into the int and "wide" is widened
        // for the const wchar_t*.
        for (const char* text : {"first", "12", "wide", "last"}) {
            ASSERT_EQ(ordered_vector_push(&strings, &text), 1);
        }
    }
    void TearDown() override { ordered_vector_clear_free(&strings); }

    // The three text slots each need a copy while the int needs none. The closing char* puts one
    // more copy after the widening one.
    Signature strings_sig{{"const char*", "int", "const wchar_t*", "char*"}};
    Signature varargs_sig{{"const char*", "int", "const wchar_t*"}};
    ordered_vector strings;

    // The returned function holds only the info pointer, so the signature must outlive it; the
    // fixture's members do.
    std::function<void(void*)> destroy_with(const call_type_info* info)
    {
        return [info](void* p) { dynamic_call_destroy_argument_vector(info, static_cast<void**>(p)); };
    }
};

// The failure of any copy fails the whole vector, and the copies already made
// are released (the sanitizer build checks that nothing leaks). Each builder
// gives its own name in the report of the block's allocation.
TEST_F(VectorFaults, EveryBuilderFailsWholeOnEveryAllocation)
{
    struct Builder {
        // Serves as the trace label and as part of the expected message, so it must match the
        // reported name exactly.
        const char* function;
        const call_type_info* info;
        std::function<void**()> create;
        std::vector<std::string> copies; // reports of the copies, after the block's
    };
    // Int arguments allocate nothing. The strings builder therefore makes 1 block + 3 copies = 4
    // allocations, and each varargs builder 1 + 2 = 3.
    const Builder builders[] = {
        {"dynamic_call_create_argument_vector_from_strings", strings_sig.info,
         [&] { return dynamic_call_create_argument_vector_from_strings(strings_sig.info, &strings); },
         {k_copy, k_widen, k_copy}},
        {"dynamic_call_create_argument_vector_from_varargs", varargs_sig.info,
         [&] { return dynamic_call_create_argument_vector_from_varargs(varargs_sig.info, "s", 5, L"w"); },
         {k_copy, k_wcopy}},
        {"vdynamic_call_create_argument_vector_from_varargs", varargs_sig.info,
         [&] { return create_v(varargs_sig.info, "s", 5, L"w"); }, {k_copy, k_wcopy}},
    };
    for (const Builder& builder : builders) {
        SCOPED_TRACE(builder.function);
        auto create = [&] { return static_cast<void*>(builder.create()); };
        // The block is allocated before any copy, so its report comes first. For the strings
        // builder, n = 3 then selects k_widen, the copy of "wide".
        std::vector<std::string> messages = {std::string("malloc() failed in ") + builder.function +
                                             "() -- not enough memory\n"};
        messages.insert(messages.end(), builder.copies.begin(), builder.copies.end());
        ASSERT_EQ(count_allocations(create, destroy_with(builder.info)), messages.size());
        for (uint64_t n = 1; n <= messages.size(); ++n) {
            void* made = reinterpret_cast<void*>(1);
            EXPECT_EQ(fail_at(n, [&] { made = create(); }), messages[n - 1]) << n;
            EXPECT_EQ(made, nullptr) << n;
        }
    }
}

// A failed fill of a caller's block keeps the copies made before the failure
// for the caller to free; the failed slot and those after it stay zero.
TEST_F(VectorFaults, SetFormsReportAFailedCopy)
{
    // Two words for each argument: 4 x 2 = 8 for strings_sig. The later call with three arguments
    // uses the first 6.
    void* block[8];
    // The caller supplies the block, so counting starts at the copies: allocation 1 is "first",
    // "12" needs none, and allocation 2 is the widening of "wide".
    EXPECT_EQ(fail_at(2, [&] {
                  EXPECT_EQ(dynamic_call_set_argument_vector_from_strings(strings_sig.info, block, &strings), 0);
              }),
              k_widen);
    ASSERT_NE(block[0], nullptr);
    EXPECT_STREQ(static_cast<const char*>(block[0]), "first");
    EXPECT_EQ(*static_cast<int32_t*>(block[1]), 12);
    // The array was never initialised here, so these nulls show that the call itself cleared the
    // slots.
    EXPECT_EQ(block[2], nullptr);
    EXPECT_EQ(block[3], nullptr);
    // Only slot 0 owns a separate allocation. It must be freed before the next call overwrites the
    // pointer.
    free(block[0]);

    EXPECT_EQ(fail_at(1, [&] {
                  EXPECT_EQ(dynamic_call_set_argument_vector_from_varargs(varargs_sig.info, block, "s", 5, L"w"), 0);
              }),
              k_copy);
    // The very first copy fails, so no slot is filled. The block still held pointers from the
    // previous call, and all six words must have been cleared.
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(block[i], nullptr) << i;
    }
}

// ---- platform helpers ---------------------------------------------------

TEST(PlatformFaults, FileBufferAllocation)
{
    ScratchDir dir;
    const std::string name = dir.write("five", "12345");
    int sentinel = 0;
    // Points at a real object beforehand, so the null expected afterwards must have been written
    // by the failed load.
    void* buffer = &sentinel;
    EXPECT_EQ(fail_at(1, [&] { EXPECT_EQ(file_load_into_memory(name.c_str(), &buffer, 0), 0u); }),
              "malloc() failed in function file_load_into_memory()\n");
    EXPECT_EQ(buffer, nullptr);
}

TEST(PlatformFaults, DirectoryListingKeepsWhatItAppended)
{
    ScratchDir dir;
    dir.write("one", "1");
    dir.write("two", "2");
    const std::string prefix = dir.prefix();
    list files;
    list_init_list(&files);
    // Per file: the name, then the list node.
    ASSERT_EQ(count_allocations(
                  [&] { return get_directory_listing(&files, prefix.c_str()) == 1 ? static_cast<void*>(&files) : nullptr; },
                  [](void* p) {
                      // Popping hands back the name, which is released separately with
                      // free_string. This also leaves the list empty for the loop below.
                      list* l = static_cast<list*>(p);
                      while (l->count != 0) {
                          free_string(list_pop(l));
                      }
                  }),
              4u);
    // Odd n fails a name and even n the node meant to hold it. The count left is (n - 1) / 2: n =
    // 2 gives 0, as the first name has no node, while n = 3 and n = 4 give 1.
    for (uint64_t n = 1; n <= 4; ++n) {
        const std::string message = fail_at(n, [&] { EXPECT_EQ(get_directory_listing(&files, prefix.c_str()), 0); });
        EXPECT_EQ(message, n % 2 == 1 ? "malloc() failed in cat_strings() -- not enough memory\n"
                                      : "malloc() failed in list_push() -- not enough memory\n")
            << n;
        EXPECT_EQ(files.count, (n - 1) / 2) << n;
        // Emptied on each pass, as files is shared by all four and the expected count assumes an
        // empty start.
        while (files.count != 0) {
            char* s = static_cast<char*>(list_pop(&files));
            // Searching backwards from position 0 can match only at the start, so this tests that
            // the name begins with prefix.
            EXPECT_EQ(std::string(s).rfind(prefix, 0), 0u) << s;
            free_string(s);
        }
    }
}

struct ErrorCase {
    const char* label;
    int code;
    // Held as a std::string because strerror may reuse its buffer on a later call.
    std::string text;
};

class LastErrorText : public testing::TestWithParam<ErrorCase> {};

TEST_P(LastErrorText, CopiesTheSystemText)
{
    // Set directly before the call, since a library call in between could change errno.
    errno = GetParam().code;
    char* text = get_last_error_string();
    // Must stop on null, because building a std::string from a null pointer is undefined.
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text), GetParam().text);
    free_string(text);
}

// Code 0 has a fixed text of its own, not the one from strerror. The text for the unknown code
// follows glibc's wording.
INSTANTIATE_TEST_SUITE_P(Codes, LastErrorText,
                         testing::Values(ErrorCase{"None", 0, "No error message has been recorded"},
                                         ErrorCase{"Enoent", ENOENT, strerror(ENOENT)},
                                         ErrorCase{"Eacces", EACCES, strerror(EACCES)},
                                         ErrorCase{"UnknownCode", 123456, "Unknown error 123456"}),
                         [](const testing::TestParamInfo<ErrorCase>& info) { return info.param.label; });

TEST(LastError, FailedCopyYieldsNull)
{
    char* text = reinterpret_cast<char*>(1);
    EXPECT_EQ(fail_at(1, [&] {
                  // Set inside the operation, so that nothing done by run_failing beforehand can
                  // replace the code.
                  errno = ENOENT;
                  text = get_last_error_string();
              }),
              k_copy);
    EXPECT_EQ(text, nullptr);

    // The directory message still goes out, with an empty error text.
    ScratchDir dir;
    // Only the path is formed and no directory is created, so the search fails and its error text
    // becomes the first allocation.
    const std::string missing = dir.path("missing/");
    list files;
    list_init_list(&files);
    EXPECT_EQ(fail_at(1, [&] { EXPECT_EQ(get_directory_listing(&files, missing.c_str()), 0); }),
              std::string(k_copy) + "Error searching directory \"" + missing + "\": \n");
}

} // namespace
