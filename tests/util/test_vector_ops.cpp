// The storage operations both vector families share, run against each:
// growth by doubling and its 32-bit bound, element access, pushes of the
// vector's own elements, erasure (in each family's order), clearing.
#include <gtest/gtest.h>

#include <stdint.h>
#include <string.h>

#include <vector>

#include "capture_stderr.h"
#include "tarrow/ordered_vector.h"
#include "tarrow/unordered_vector.h"
#include "vector_contents.h"

namespace {

using tarrow_test::contents;

// Maps the shared vector operations of one family onto common names.
struct Ordered {
    using V = ordered_vector;
    // These wrappers add no logic of their own, so a typed test sees exactly what the family's C
    // function returns.
    static V* create(uint32_t size) { return ordered_vector_create(size); }
    static void init(V* v, uint32_t size) { ordered_vector_init_vector(v, size); }
    static void destroy(V* v) { ordered_vector_destroy(v); }
    static void clear(V* v) { ordered_vector_clear(v); }
    static void clear_free(V* v) { ordered_vector_clear_free(v); }
    static void* push_emplace(V* v) { return ordered_vector_push_emplace(v); }
    static int push(V* v, const void* s) { return ordered_vector_push(v, s); }
    static void* pop(V* v) { return ordered_vector_pop(v); }
    static void* back(const V* v) { return ordered_vector_back(v); }
    static void* get(const V* v, uint32_t i) { return ordered_vector_get_element(v, i); }
    static void erase_index(V* v, uint32_t i) { ordered_vector_erase_index(v, i); }
    static void erase_element(V* v, void* e) { ordered_vector_erase_element(v, e); }
};

// Must keep the same member names and signatures as Ordered, because the typed tests reach both
// only through TypeParam; an operation named differently here would stop the suite from compiling.
struct Unordered {
    using V = unordered_vector;
    static V* create(uint32_t size) { return unordered_vector_create(size); }
    static void init(V* v, uint32_t size) { unordered_vector_init_vector(v, size); }
    static void destroy(V* v) { unordered_vector_destroy(v); }
    static void clear(V* v) { unordered_vector_clear(v); }
    static void clear_free(V* v) { unordered_vector_clear_free(v); }
    static void* push_emplace(V* v) { return unordered_vector_push_emplace(v); }
    static int push(V* v, const void* s) { return unordered_vector_push(v, s); }
    static void* pop(V* v) { return unordered_vector_pop(v); }
    static void* back(const V* v) { return unordered_vector_back(v); }
    static void* get(const V* v, uint32_t i) { return unordered_vector_get_element(v, i); }
    static void erase_index(V* v, uint32_t i) { unordered_vector_erase_index(v, i); }
    static void erase_element(V* v, void* e) { unordered_vector_erase_element(v, e); }
};

// Gives each test one new vector of 4-byte elements. The base class depends on the template
// parameter, so the tests must write this->v and this->fill for the compiler to find them.
template <typename F> class VectorOps : public testing::Test {
protected:
    using V = typename F::V;

    // The element size has to match the uint32_t values whose addresses fill passes to push.
    void SetUp() override { v = F::create(sizeof(uint32_t)); }
    void TearDown() override { F::destroy(v); }

    // ASSERT_EQ returns from fill only, not from the calling test, so after a failed push the test
    // goes on with fewer elements. The macro also requires this helper to return void.
    void fill(std::initializer_list<uint32_t> values)
    {
        for (uint32_t x : values) {
            // x is a loop copy that is gone after each round, so the vector must copy the bytes
            // and not keep the pointer.
            ASSERT_EQ(F::push(v, &x), 1);
        }
    }

    V* v = nullptr;
};

using Families = testing::Types<Ordered, Unordered>;
TYPED_TEST_SUITE(VectorOps, Families);

// Storage is obtained by the first push, not by create. Until then back and get must answer null
// instead of computing an address from null data.
TYPED_TEST(VectorOps, FreshVectorHasNoStorage)
{
    ASSERT_NE(this->v, nullptr);
    EXPECT_EQ(this->v->element_size, sizeof(uint32_t));
    EXPECT_EQ(this->v->capacity, 0u);
    EXPECT_EQ(this->v->count, 0u);
    EXPECT_EQ(this->v->data, nullptr);
    EXPECT_EQ(TypeParam::back(this->v), nullptr);
    EXPECT_EQ(TypeParam::get(this->v, 0), nullptr);
}

TYPED_TEST(VectorOps, CapacityDoublesFromTwo)
{
    // Entry i is the capacity after push i + 1: push 1 goes from 0 to 2, push 3 to 4, push 5 to 8,
    // push 9 to 16 and push 17 to 32.
    const uint32_t expected[] = {2, 2, 4, 4, 8, 8, 8, 8, 16, 16, 16, 16, 16, 16, 16, 16, 32};
    for (uint32_t i = 0; i < sizeof(expected) / sizeof(expected[0]); ++i) {
        ASSERT_EQ(TypeParam::push(this->v, &i), 1);
        EXPECT_EQ(this->v->capacity, expected[i]) << "after push " << i + 1;
        EXPECT_EQ(this->v->count, i + 1);
    }
    // 17 is the length of expected. Comparing the contents at the end shows that the early
    // elements survived all four moves to larger storage.
    std::vector<uint32_t> want(17);
    for (uint32_t i = 0; i < 17; ++i) {
        want[i] = i;
    }
    EXPECT_EQ(contents(this->v), want);
}

TYPED_TEST(VectorOps, PushEmplaceReturnsTheNewLastSlot)
{
    this->fill({7});
    // One element in a capacity of 2 leaves room, so the new slot is index 1. Its content is the
    // caller's to write, which is why nothing is read before the assignment below.
    auto* slot = static_cast<uint32_t*>(TypeParam::push_emplace(this->v));
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot, TypeParam::back(this->v));
    EXPECT_EQ(slot, TypeParam::get(this->v, 1));
    *slot = 9;
    EXPECT_EQ(contents(this->v), (std::vector<uint32_t>{7, 9}));
}

TYPED_TEST(VectorOps, PopYieldsTheFormerLastElement)
{
    // Popping an empty vector returns null and must not let the unsigned count wrap below 0.
    EXPECT_EQ(TypeParam::pop(this->v), nullptr);
    this->fill({1, 2, 3});
    void* last = TypeParam::back(this->v);
    void* popped = TypeParam::pop(this->v);
    EXPECT_EQ(popped, last);
    // Pop only lowers the count and hands back the address inside the storage. The value has to be
    // read before another push reuses that slot.
    EXPECT_EQ(*static_cast<uint32_t*>(popped), 3u);
    EXPECT_EQ(this->v->count, 2u);
    EXPECT_EQ(*static_cast<uint32_t*>(TypeParam::back(this->v)), 2u);
    // Two elements remain, so two more pops succeed and the next one finds the vector empty.
    EXPECT_NE(TypeParam::pop(this->v), nullptr);
    EXPECT_NE(TypeParam::pop(this->v), nullptr);
    EXPECT_EQ(TypeParam::pop(this->v), nullptr);
    EXPECT_EQ(this->v->count, 0u);
}

TYPED_TEST(VectorOps, GetElementChecksTheIndex)
{
    this->fill({10, 20});
    EXPECT_EQ(*static_cast<uint32_t*>(TypeParam::get(this->v, 0)), 10u);
    EXPECT_EQ(*static_cast<uint32_t*>(TypeParam::get(this->v, 1)), 20u);
    EXPECT_EQ(TypeParam::get(this->v, 2), nullptr); // within capacity, beyond count
    // The largest index catches a check written as i + 1 <= count, where the sum would wrap to 0
    // and pass.
    EXPECT_EQ(TypeParam::get(this->v, UINT32_MAX), nullptr);
}

TYPED_TEST(VectorOps, EraseBeyondCountDoesNothing)
{
    this->fill({1, 2, 3});
    // Index 3 equals the count, yet the capacity is 4: the slot is allocated but holds no element.
    TypeParam::erase_index(this->v, 3);
    TypeParam::erase_index(this->v, UINT32_MAX);
    EXPECT_EQ(contents(this->v), (std::vector<uint32_t>{1, 2, 3}));
}

TYPED_TEST(VectorOps, EraseElementIgnoresAddressesThatAreNoElement)
{
    this->fill({1, 2, 3});
    // Holds the same value as the second element, so an erase that compared values instead of
    // addresses would remove something.
    uint32_t outside = 2;
    TypeParam::erase_element(this->v, &outside);
    // Byte offset 1 divided by the element size 4 rounds down to 0; without a remainder check this
    // would erase the first element.
    TypeParam::erase_element(this->v, static_cast<uint8_t*>(this->v->data) + 1); // inside an element
    // Offset 12 gives index 3, which equals the count but still lies inside the 16-byte block, so
    // a check against the capacity would not be enough.
    uint8_t* past_end = static_cast<uint8_t*>(TypeParam::get(this->v, 2)) + sizeof(uint32_t);
    TypeParam::erase_element(this->v, past_end);
    EXPECT_EQ(contents(this->v), (std::vector<uint32_t>{1, 2, 3}));
}

TYPED_TEST(VectorOps, ClearKeepsStorageClearFreeReleasesIt)
{
    this->fill({1, 2, 3});
    // Kept to tell reused storage from a new block after the clear.
    void* data = this->v->data;
    TypeParam::clear(this->v);
    EXPECT_EQ(this->v->count, 0u);
    EXPECT_EQ(this->v->capacity, 4u);
    EXPECT_EQ(this->v->data, data);
    this->fill({5});
    EXPECT_EQ(this->v->data, data); // no growth needed
    TypeParam::clear_free(this->v);
    EXPECT_EQ(this->v->count, 0u);
    EXPECT_EQ(this->v->capacity, 0u);
    EXPECT_EQ(this->v->data, nullptr);
    this->fill({6});
    // After clear_free growth starts over at 2; the former capacity of 4 is not remembered.
    EXPECT_EQ(this->v->capacity, 2u);
}

TYPED_TEST(VectorOps, InitVectorPreparesACallerRecord)
{
    typename TypeParam::V record;
    // Fills the record with a non-zero pattern, so a field that init left alone would show up in
    // the checks below.
    memset(&record, 0xAB, sizeof(record));
    TypeParam::init(&record, 12);
    EXPECT_EQ(record.element_size, 12u);
    EXPECT_EQ(record.capacity, 0u);
    EXPECT_EQ(record.count, 0u);
    EXPECT_EQ(record.data, nullptr);
    // Eleven characters and the terminating zero fill the 12 bytes exactly.
    const char element[12] = "eleven char";
    ASSERT_EQ(TypeParam::push(&record, element), 1);
    EXPECT_EQ(memcmp(TypeParam::get(&record, 0), element, 12), 0);
    // The record lives on the stack, so only its storage is released here; destroy is kept for
    // vectors that came from create.
    TypeParam::clear_free(&record);
}

TYPED_TEST(VectorOps, PushOfItsOwnElementCopiesIt)
{
    this->fill({4, 5}); // full: the next push grows and frees the old block
    // The source pointer refers to the block that growth gives up, so push must take the value
    // before that block is gone.
    ASSERT_EQ(TypeParam::push(this->v, TypeParam::get(this->v, 0)), 1);
    ASSERT_EQ(TypeParam::push(this->v, TypeParam::get(this->v, 1)), 1); // no growth
    EXPECT_EQ(contents(this->v), (std::vector<uint32_t>{4, 5, 4, 5}));
}

TYPED_TEST(VectorOps, GrowthBeyondFourGibibytesFails)
{
    // Two elements of 2 GiB + 1 would need more than 32 bits of bytes.
    typename TypeParam::V* huge = TypeParam::create(0x80000001u);
    // Creation succeeds because it allocates no elements. The first growth asks for 2 * 0x80000001
    // = 0x100000002 bytes, which cut to 32 bits would be just 2.
    ASSERT_NE(huge, nullptr);
    tarrow_test::capture_stderr([&] { EXPECT_EQ(TypeParam::push_emplace(huge), nullptr); });
    EXPECT_EQ(huge->capacity, 0u);
    EXPECT_EQ(huge->count, 0u);
    EXPECT_EQ(huge->data, nullptr);
    TypeParam::destroy(huge);

    // A full vector whose capacity cannot double within 32 bits; growth
    // fails before the storage is touched.
    uint8_t storage[1] = {0};
    // Filled in by hand around a one-byte stack array, so it must never reach clear_free or
    // destroy.
    typename TypeParam::V full;
    full.element_size = 1;
    // Doubled, this is 0x100000000, which wraps to 0 in 32 bits. The equal count makes the vector
    // full, so each push has to try to grow.
    full.capacity = 0x80000000u;
    full.count = 0x80000000u;
    full.data = storage;
    tarrow_test::capture_stderr([&] {
        EXPECT_EQ(TypeParam::push_emplace(&full), nullptr);
        EXPECT_EQ(TypeParam::push(&full, storage), 0);
    });
    // A failed growth must leave all fields as they were, so the vector stays usable with its old
    // storage.
    EXPECT_EQ(full.capacity, 0x80000000u);
    EXPECT_EQ(full.count, 0x80000000u);
    EXPECT_EQ(full.data, storage);
}

// Erasing one index from P, Q, R, S in both families: the ordered vector
// closes up, the unordered one moves its last element into the place.
struct EraseCase {
    uint32_t index;
    std::vector<uint32_t> ordered;
    std::vector<uint32_t> unordered;
};

class VectorErase : public testing::TestWithParam<EraseCase> {};

// Erasing by index and by the element's address must give the same result, so each case runs both
// ways on new vectors.
TEST_P(VectorErase, ByIndexAndByAddress)
{
    const EraseCase& c = GetParam();
    const uint32_t start[] = {'P', 'Q', 'R', 'S'};
    for (int by_address = 0; by_address < 2; ++by_address) {
        ordered_vector* o = ordered_vector_create(sizeof(uint32_t));
        unordered_vector* u = unordered_vector_create(sizeof(uint32_t));
        for (uint32_t x : start) {
            ASSERT_EQ(ordered_vector_push(o, &x), 1);
            ASSERT_EQ(unordered_vector_push(u, &x), 1);
        }
        if (by_address) {
            // The address comes straight from get_element, so it is exactly the start of an
            // element, as erase_element requires.
            ordered_vector_erase_element(o, ordered_vector_get_element(o, c.index));
            unordered_vector_erase_element(u, unordered_vector_get_element(u, c.index));
        } else {
            ordered_vector_erase_index(o, c.index);
            unordered_vector_erase_index(u, c.index);
        }
        EXPECT_EQ(contents(o), c.ordered) << "by address " << by_address;
        EXPECT_EQ(contents(u), c.unordered) << "by address " << by_address;
        ordered_vector_destroy(o);
        unordered_vector_destroy(u);
    }
}

// Index 0 tells the families apart: Q R S against S Q R. At index 2 the moved last element S lands
// where closing up would put it, and index 3 simply drops the last, so both agree there.
INSTANTIATE_TEST_SUITE_P(
    Indices, VectorErase,
    testing::Values(EraseCase{0, {'Q', 'R', 'S'}, {'S', 'Q', 'R'}}, EraseCase{1, {'P', 'R', 'S'}, {'P', 'S', 'R'}},
                    EraseCase{2, {'P', 'Q', 'S'}, {'P', 'Q', 'S'}}, EraseCase{3, {'P', 'Q', 'R'}, {'P', 'Q', 'R'}}));

TEST(UnorderedVector, EraseOfFirstOfThreeMovesTheLast)
{
    unordered_vector* u = unordered_vector_create(sizeof(uint32_t));
    // The list holds chars, but x is declared uint32_t; push copies four bytes from &x, so that
    // type matters.
    for (uint32_t x : {'P', 'Q', 'R'}) {
        ASSERT_EQ(unordered_vector_push(u, &x), 1);
    }
    unordered_vector_erase_index(u, 0);
    EXPECT_EQ(contents(u), (std::vector<uint32_t>{'R', 'Q'}));
    // From R, Q this drops the last element, and the next erase removes the only one left, where
    // the last element is also the erased one.
    unordered_vector_erase_index(u, 1);
    unordered_vector_erase_index(u, 0);
    EXPECT_EQ(u->count, 0u);
    unordered_vector_destroy(u);
}

}
