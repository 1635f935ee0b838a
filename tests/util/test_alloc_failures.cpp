// Allocation failures of the containers and string helpers, forced through
// the allocation hook: each reports its exact message (or none) and leaves
// the container as it was.
#include <gtest/gtest.h>

#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include "fault_walk.h"
#include "tarrow/linked_list.h"
#include "tarrow/map.h"
#include "tarrow/memory.h"
#include "tarrow/ordered_vector.h"
#include "tarrow/string.h"
#include "tarrow/unordered_vector.h"

namespace {

// Runs call with the next allocation failing; returns what it wrote to stderr.
std::string fail_next(const std::function<void()>& call)
{
    // The 1 selects the first allocation that call makes. The count checked next shows that call
    // really reached the allocator and gave up after a single attempt, so a case that allocates
    // nothing cannot pass unnoticed.
    const tarrow_test::FaultRun run = tarrow_test::run_failing(1, call);
    EXPECT_EQ(run.attempted, 1u) << "one allocation attempted";
    return run.messages;
}

// create returns void* so that constructors of four different record types fit in one table; each
// lambda casts its own result.
struct CreateCase {
    const char* name;
    std::function<void*()> create;
};

class CreateFaults : public testing::TestWithParam<CreateCase> {};

TEST_P(CreateFaults, YieldNullSilently)
{
    // Starts as a non-null dummy that is never dereferenced, so the null seen below must have come
    // from create.
    void* made = reinterpret_cast<void*>(1);
    EXPECT_EQ(fail_next([&] { made = GetParam().create(); }), "");
    EXPECT_EQ(made, nullptr);
}

// The last argument turns each case's name into the test's suffix, so a failure shows as Ordered
// or Map and not as an index.
INSTANTIATE_TEST_SUITE_P(
    Containers, CreateFaults,
    testing::Values(CreateCase{"Ordered", [] { return static_cast<void*>(ordered_vector_create(4)); }},
                    CreateCase{"Unordered", [] { return static_cast<void*>(unordered_vector_create(4)); }},
                    CreateCase{"Map", [] { return static_cast<void*>(map_create()); }},
                    CreateCase{"List", [] { return static_cast<void*>(list_create()); }}),
    [](const testing::TestParamInfo<CreateCase>& info) { return info.param.name; });

// A vector-shaped record's fields and live bytes, to show it is unchanged.
template <typename V> struct Snapshot {
    uint32_t capacity;
    uint32_t count;
    // Kept only as an address to compare; the contents are copied into bytes.
    const void* data;
    std::vector<uint8_t> bytes;

    // Copies count * element_size bytes, so a full vector of two 4-byte elements gives 8 bytes.
    // With a count of zero the range is empty and nothing is read through data.
    explicit Snapshot(const V& v)
        : capacity(v.capacity), count(v.count), data(v.data),
          bytes(reinterpret_cast<const uint8_t*>(v.data),
                reinterpret_cast<const uint8_t*>(v.data) + static_cast<size_t>(v.count) * v.element_size)
    {
    }
    void expect_same(const V& v) const
    {
        EXPECT_EQ(v.capacity, capacity);
        EXPECT_EQ(v.count, count);
        // The same address is required, not just equal contents: a failed growth must not have
        // moved or replaced the block.
        EXPECT_EQ(v.data, data);
        // An empty vector may have no block at all, and memcmp must not be given a null pointer
        // even for zero bytes.
        if (!bytes.empty()) {
            EXPECT_EQ(memcmp(v.data, bytes.data(), bytes.size()), 0);
        }
    }
};

// Full vectors and a full map of two elements each, and an empty vector;
// every growth they attempt must allocate.
struct Full {
    ordered_vector ordered;
    unordered_vector unordered;
    unordered_vector fresh;
    map m;
    // Members rather than literals because the push functions take an address. a and b fill the
    // vectors; c is the element whose push has to fail.
    const uint32_t a = 1, b = 2, c = 3;

    Full()
    {
        ordered_vector_init_vector(&ordered, 4);
        unordered_vector_init_vector(&unordered, 4);
        unordered_vector_init_vector(&fresh, 4);
        map_init_map(&m);
        for (const uint32_t* x : {&a, &b}) {
            EXPECT_EQ(ordered_vector_push(&ordered, x), 1);
            EXPECT_EQ(unordered_vector_push(&unordered, x), 1);
        }
        // Keys 10 and 30 leave a gap, so the key 20 tried by the MapInsert case falls between two
        // existing entries.
        EXPECT_EQ(map_insert(&m, 10, nullptr), 1);
        EXPECT_EQ(map_insert(&m, 30, nullptr), 1);
    }
    ~Full()
    {
        ordered_vector_clear_free(&ordered);
        unordered_vector_clear_free(&unordered);
        unordered_vector_clear_free(&fresh);
        map_clear_free(&m);
    }
};

// The operations return either an int or a pointer, so each lambda reduces its result to one bool.
struct GrowthCase {
    const char* name;
    std::function<bool(Full&)> grow; // true when the operation claims success
    const char* message;
};

class GrowthFaults : public testing::TestWithParam<GrowthCase> {};

TEST_P(GrowthFaults, FailAndKeepState)
{
    Full full;
    // All four containers are recorded before the failure, although a case touches just one, so
    // damage to a neighbour would show as well.
    const Snapshot<ordered_vector> ordered(full.ordered);
    const Snapshot<unordered_vector> unordered(full.unordered);
    const Snapshot<unordered_vector> fresh(full.fresh);
    const Snapshot<map> m(full.m);
    // Starts as true so that the check fails if grow never assigns it.
    bool succeeded = true;
    EXPECT_EQ(fail_next([&] { succeeded = GetParam().grow(full); }), GetParam().message);
    EXPECT_FALSE(succeeded);
    ordered.expect_same(full.ordered);
    unordered.expect_same(full.unordered);
    fresh.expect_same(full.fresh);
    m.expect_same(full.m);
}

// Shared by three cases: a plain push reports under the name of unordered_vector_push_emplace too,
// and so does the first push into an empty vector.
const char* const k_unordered_message = "malloc() failed in unordered_vector_push_emplace() -- out of memory\n";

// Only the unordered vector writes a message; the ordered vector and the map must fail silently.
// The inserts try the middle (index 1) and the front (index 0), where elements would have to
// shift. OrderedPushVector appends the vector to itself, which needs room for four elements where
// there are two.
INSTANTIATE_TEST_SUITE_P(
    Operations, GrowthFaults,
    testing::Values(
        GrowthCase{"UnorderedPush", [](Full& f) { return unordered_vector_push(&f.unordered, &f.c) != 0; },
                   k_unordered_message},
        GrowthCase{"UnorderedPushEmplace",
                   [](Full& f) { return unordered_vector_push_emplace(&f.unordered) != nullptr; }, k_unordered_message},
        GrowthCase{"UnorderedFirstPush", [](Full& f) { return unordered_vector_push(&f.fresh, &f.c) != 0; },
                   k_unordered_message},
        GrowthCase{"OrderedPush", [](Full& f) { return ordered_vector_push(&f.ordered, &f.c) != 0; }, ""},
        GrowthCase{"OrderedPushEmplace", [](Full& f) { return ordered_vector_push_emplace(&f.ordered) != nullptr; },
                   ""},
        GrowthCase{"OrderedInsert", [](Full& f) { return ordered_vector_insert(&f.ordered, 1, &f.c) != 0; }, ""},
        GrowthCase{"OrderedInsertEmplace",
                   [](Full& f) { return ordered_vector_insert_emplace(&f.ordered, 0) != nullptr; }, ""},
        GrowthCase{"OrderedPushVector",
                   [](Full& f) { return ordered_vector_push_vector(&f.ordered, &f.ordered) != 0; }, ""},
        GrowthCase{"MapInsert", [](Full& f) { return map_insert(&f.m, 20, nullptr) != 0; }, ""}),
    [](const testing::TestParamInfo<GrowthCase>& info) { return info.param.name; });

TEST(ListFaults, PushReportsAndKeepsState)
{
    list l;
    list_init_list(&l);
    int x = 0, y = 0;
    list_node* first = list_push(&l, &x);
    ASSERT_NE(first, nullptr);
    // Set to the first node, so the null checked below can only be the result of the failed push.
    list_node* node = first;
    EXPECT_EQ(fail_next([&] { node = list_push(&l, &y); }),
              "malloc() failed in list_push() -- not enough memory\n");
    EXPECT_EQ(node, nullptr);
    // With one node left, head and tail must be the same node and its next must be null; together
    // these show that no half-made node was linked in.
    EXPECT_EQ(l.count, 1u);
    EXPECT_EQ(l.head, first);
    EXPECT_EQ(l.tail, first);
    EXPECT_EQ(first->next, nullptr);
    list_clear(&l);
}

struct StringCase {
    const char* name;
    std::function<void*()> call;
    const char* message;
};

class StringFaults : public testing::TestWithParam<StringCase> {};

TEST_P(StringFaults, ReportAndYieldNull)
{
    void* made = reinterpret_cast<void*>(1);
    EXPECT_EQ(fail_next([&] { made = GetParam().call(); }), GetParam().message);
    EXPECT_EQ(made, nullptr);
}

// CatStringsEmpty shows that joining zero strings still allocates: fail_next expects one attempt,
// and the message is the same as for two strings.
INSTANTIATE_TEST_SUITE_P(
    Helpers, StringFaults,
    testing::Values(StringCase{"CatStrings", [] { return static_cast<void*>(cat_strings(2, "a", "b")); },
                               "malloc() failed in cat_strings() -- not enough memory\n"},
                    StringCase{"CatStringsEmpty", [] { return static_cast<void*>(cat_strings(0)); },
                               "malloc() failed in cat_strings() -- not enough memory\n"},
                    StringCase{"MallocString", [] { return static_cast<void*>(malloc_string("a")); },
                               "malloc() failed in malloc_string() -- not enough memory\n"},
                    StringCase{"CatWstrings", [] { return static_cast<void*>(cat_wstrings(1, L"a")); },
                               "malloc() failed in cat_wstrings() -- not enough memory\n"},
                    StringCase{"MallocWstring", [] { return static_cast<void*>(malloc_wstring(L"a")); },
                               "malloc() failed in malloc_wstring() -- not enough memory\n"},
                    StringCase{"Strtowcs", [] { return static_cast<void*>(strtowcs("a")); },
                               "malloc() failed in strtowcs() -- not enough memory\n"},
                    StringCase{"Wcstostr", [] { return static_cast<void*>(wcstostr(L"a")); },
                               "malloc() failed in wcstostr() -- not enough memory\n"}),
    [](const testing::TestParamInfo<StringCase>& info) { return info.param.name; });

TEST(DumpFaults, WarnsAndPrintsNothing)
{
    std::string err;
    // The two captures are nested: the inner one returns the stderr text into err, while the outer
    // one shows that no part of the dump reached stdout.
    EXPECT_EQ(tarrow_test::capture_stdout([&] { err = fail_next([] { mutated_string_and_hex_dump("ab", 2); }); }), "");
    EXPECT_EQ(err, "[memory] WARNING: Failed to malloc() space for dump\n");
}

}
