// Tests of the ordered and unordered vectors: growth, element access, the two
// erase orders, ordered insertion and appending a whole vector.
#include <gtest/gtest.h>

#include <stdint.h>
#include <string.h>

#include <vector>

#include "tarrow/ordered_vector.h"
#include "tarrow/unordered_vector.h"

namespace {

// Maps the shared vector operations of one family onto common names.
struct Ordered {
    using V = ordered_vector;
    // Plain forwarding, so that a failure in a typed test points at the family's function and not
    // at this adapter.
    static V* create(uint32_t size) { return ordered_vector_create(size); }
    static void init(V* v, uint32_t size) { ordered_vector_init_vector(v, size); }
    static void destroy(V* v) { ordered_vector_destroy(v); }
    static void clear(V* v) { ordered_vector_clear(v); }
    static void clear_free(V* v) { ordered_vector_clear_free(v); }
    static void* push_emplace(V* v) { return ordered_vector_push_emplace(v); }
    // Returns 1 when the element was stored and 0 when growth failed, in which case the vector is
    // unchanged.
    static int push(V* v, const void* s) { return ordered_vector_push(v, s); }
    static void* pop(V* v) { return ordered_vector_pop(v); }
    static void* back(const V* v) { return ordered_vector_back(v); }
    static void* get(const V* v, uint32_t i) { return ordered_vector_get_element(v, i); }
    static void erase_index(V* v, uint32_t i) { ordered_vector_erase_index(v, i); }
    static void erase_element(V* v, void* e) { ordered_vector_erase_element(v, e); }
};

// Mirrors Ordered name for name. A typed test body is compiled once per family, so an operation
// the tests use must exist in both.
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

// Copies the elements out as uint32_t, so it fits only vectors with 4-byte elements. The result is
// independent of the vector and can serve as a snapshot, as the push_vector test uses it.
template <typename V> std::vector<uint32_t> contents(const V* v)
{
    std::vector<uint32_t> out(v->count);
    // An empty vector may have null data, and memcpy must not be given a null pointer even for
    // zero bytes.
    if (v->count > 0) {
        memcpy(out.data(), v->data, v->count * sizeof(uint32_t));
    }
    return out;
}

// Owns one vector per test, made in SetUp and released in TearDown. Tests go through this->
// because the base class is a dependent type.
template <typename F> class VectorTest : public testing::Test {
protected:
    using V = typename F::V;

    void SetUp() override { v = F::create(sizeof(uint32_t)); }
    void TearDown() override { F::destroy(v); }

    // A failed assertion leaves only this helper; the calling test continues with whatever was
    // pushed so far.
    void fill(std::initializer_list<uint32_t> values)
    {
        for (uint32_t x : values) {
            // Passes the address of a loop variable, which works only because push copies
            // element_size bytes out of it.
            ASSERT_EQ(F::push(v, &x), 1);
        }
    }

    V* v = nullptr;
};

using Families = testing::Types<Ordered, Unordered>;
TYPED_TEST_SUITE(VectorTest, Families);

TYPED_TEST(VectorTest, FreshVectorHasNoStorage)
{
    ASSERT_NE(this->v, nullptr);
    EXPECT_EQ(this->v->element_size, sizeof(uint32_t));
    EXPECT_EQ(this->v->capacity, 0u);
    EXPECT_EQ(this->v->count, 0u);
    // Null data with capacity 0 shows that create reserves nothing; the first push has to
    // allocate.
    EXPECT_EQ(this->v->data, nullptr);
    EXPECT_EQ(TypeParam::back(this->v), nullptr);
    EXPECT_EQ(TypeParam::get(this->v, 0), nullptr);
}

TYPED_TEST(VectorTest, CapacityDoublesFromTwo)
{
    // The capacity after each push: it starts at 2 and changes only when a push finds the vector
    // full, at pushes 3, 5, 9 and 17.
    const uint32_t expected[] = {2, 2, 4, 4, 8, 8, 8, 8, 16, 16, 16, 16, 16, 16, 16, 16, 32};
    for (uint32_t i = 0; i < sizeof(expected) / sizeof(expected[0]); ++i) {
        ASSERT_EQ(TypeParam::push(this->v, &i), 1);
        EXPECT_EQ(this->v->capacity, expected[i]) << "after push " << i + 1;
        EXPECT_EQ(this->v->count, i + 1);
    }
    std::vector<uint32_t> want(17);
    for (uint32_t i = 0; i < 17; ++i) {
        want[i] = i;
    }
    // Checks that each growth carried over the elements stored before it, not only that the
    // numbers in the record are right.
    EXPECT_EQ(contents(this->v), want);
}

TYPED_TEST(VectorTest, PushEmplaceReturnsTheNewLastSlot)
{
    this->fill({7});
    // The count rises before the slot has a value, so the caller must write it before reading the
    // contents.
    auto* slot = static_cast<uint32_t*>(TypeParam::push_emplace(this->v));
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot, TypeParam::back(this->v));
    EXPECT_EQ(slot, TypeParam::get(this->v, 1));
    *slot = 9;
    // The write through slot shows up as the second element, so the pointer refers to the vector's
    // storage and not to a copy.
    EXPECT_EQ(contents(this->v), (std::vector<uint32_t>{7, 9}));
}

TYPED_TEST(VectorTest, PopYieldsTheFormerLastElement)
{
    // An empty vector yields null, and the count must stay 0 instead of wrapping around.
    EXPECT_EQ(TypeParam::pop(this->v), nullptr);
    this->fill({1, 2, 3});
    void* last = TypeParam::back(this->v);
    void* popped = TypeParam::pop(this->v);
    // The popped address is the one back returned before: the element's bytes stay in place and
    // only the count drops.
    EXPECT_EQ(popped, last);
    EXPECT_EQ(*static_cast<uint32_t*>(popped), 3u);
    EXPECT_EQ(this->v->count, 2u);
    EXPECT_EQ(*static_cast<uint32_t*>(TypeParam::back(this->v)), 2u);
    // Takes the remaining 2 and 1; the pop after them must report null again.
    EXPECT_NE(TypeParam::pop(this->v), nullptr);
    EXPECT_NE(TypeParam::pop(this->v), nullptr);
    EXPECT_EQ(TypeParam::pop(this->v), nullptr);
    EXPECT_EQ(this->v->count, 0u);
}

TYPED_TEST(VectorTest, GetElementChecksTheIndex)
{
    this->fill({10, 20});
    EXPECT_EQ(*static_cast<uint32_t*>(TypeParam::get(this->v, 0)), 10u);
    EXPECT_EQ(*static_cast<uint32_t*>(TypeParam::get(this->v, 1)), 20u);
    EXPECT_EQ(TypeParam::get(this->v, 2), nullptr); // within capacity, beyond count
    // A bound check that adds 1 to the index would wrap to 0 here and accept it.
    EXPECT_EQ(TypeParam::get(this->v, UINT32_MAX), nullptr);
}

TYPED_TEST(VectorTest, EraseBeyondCountDoesNothing)
{
    this->fill({1, 2, 3});
    // Three elements sit in a capacity of 4, so index 3 is the first slot without an element and
    // must be treated as out of range.
    TypeParam::erase_index(this->v, 3);
    TypeParam::erase_index(this->v, UINT32_MAX);
    EXPECT_EQ(contents(this->v), (std::vector<uint32_t>{1, 2, 3}));
}

TYPED_TEST(VectorTest, EraseElementIgnoresAddressesThatAreNoElement)
{
    this->fill({1, 2, 3});
    // Equal in value to the second element but stored elsewhere, which shows that the address
    // decides and not the value.
    uint32_t outside = 2;
    TypeParam::erase_element(this->v, &outside);
    // An index computed as 1 / 4 would be 0; only a check for a remainder keeps the first element
    // from being erased.
    TypeParam::erase_element(this->v, static_cast<uint8_t*>(this->v->data) + 1); // inside an element
    // Points 12 bytes into a block of 16, so it is inside the allocation and aligned to an
    // element, but at index 3 with a count of 3.
    uint8_t* past_end = static_cast<uint8_t*>(TypeParam::get(this->v, 2)) + sizeof(uint32_t);
    TypeParam::erase_element(this->v, past_end);
    EXPECT_EQ(contents(this->v), (std::vector<uint32_t>{1, 2, 3}));
}

TYPED_TEST(VectorTest, ClearKeepsStorageClearFreeReleasesIt)
{
    this->fill({1, 2, 3});
    // Remembered so that the checks can show clear keeps the same block and does not release and
    // allocate again.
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
    // With its storage released the vector grows from 0 again, so one push gives 2 and not the
    // earlier 4.
    EXPECT_EQ(this->v->capacity, 2u);
}

TYPED_TEST(VectorTest, InitVectorPreparesACallerRecord)
{
    typename TypeParam::V record;
    // Makes all fields start as garbage; init must set each of them without reading the old
    // values, above all the data pointer.
    memset(&record, 0xAB, sizeof(record));
    TypeParam::init(&record, 12);
    EXPECT_EQ(record.element_size, 12u);
    EXPECT_EQ(record.capacity, 0u);
    EXPECT_EQ(record.count, 0u);
    EXPECT_EQ(record.data, nullptr);
    // 12 bytes with the terminating zero, an element size that is neither 4 nor a power of two.
    const char element[12] = "eleven char";
    ASSERT_EQ(TypeParam::push(&record, element), 1);
    EXPECT_EQ(memcmp(TypeParam::get(&record, 0), element, 12), 0);
    // Releases the elements only. The record itself is a local variable and was not made by
    // create.
    TypeParam::clear_free(&record);
}

TYPED_TEST(VectorTest, PushOfItsOwnElementCopiesIt)
{
    this->fill({4, 5}); // full: the next push grows and frees the old block
    // With capacity 2 and two elements this push moves the storage, while its source still points
    // into the old block.
    ASSERT_EQ(TypeParam::push(this->v, TypeParam::get(this->v, 0)), 1);
    ASSERT_EQ(TypeParam::push(this->v, TypeParam::get(this->v, 1)), 1); // no growth
    EXPECT_EQ(contents(this->v), (std::vector<uint32_t>{4, 5, 4, 5}));
}

TYPED_TEST(VectorTest, GrowthBeyondFourGibibytesFails)
{
    // Two elements of 2 GiB + 1 would need more than 32 bits of bytes.
    typename TypeParam::V* huge = TypeParam::create(0x80000001u);
    // Needs no large allocation, since create only stores the element size. Growing to capacity 2
    // would take 0x100000002 bytes, which wraps to 2 in 32 bits.
    ASSERT_NE(huge, nullptr);
    // Keeps what a failed growth writes out of the test output. Each capture must be ended before
    // the next one starts, hence the pair of calls around each failing part.
    testing::internal::CaptureStderr();
    EXPECT_EQ(TypeParam::push_emplace(huge), nullptr);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(huge->capacity, 0u);
    EXPECT_EQ(huge->count, 0u);
    EXPECT_EQ(huge->data, nullptr);
    TypeParam::destroy(huge);

    // A full vector whose capacity cannot double within 32 bits; growth
    // fails before the storage is touched.
    uint8_t storage[1] = {0};
    // Claims 2^31 elements over a single byte of stack storage. That works only because the calls
    // below must fail before reading or writing elements, and the record is never released.
    typename TypeParam::V full;
    full.element_size = 1;
    full.capacity = 0x80000000u;
    full.count = 0x80000000u;
    full.data = storage;
    testing::internal::CaptureStderr();
    EXPECT_EQ(TypeParam::push_emplace(&full), nullptr);
    // The source is the vector's own first element, so the failure must also hold for a push that
    // has its source inside the storage.
    EXPECT_EQ(TypeParam::push(&full, storage), 0);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(full.capacity, 0x80000000u);
    EXPECT_EQ(full.count, 0x80000000u);
    // Count, capacity and data are compared with what was set, since a caller may go on using the
    // vector after a failed push.
    EXPECT_EQ(full.data, storage);
}

// Erasing one index from P, Q, R, S in both families.
struct EraseCase {
    // The position to erase, valid in all cases, with the contents expected from each family
    // afterwards.
    uint32_t index;
    std::vector<uint32_t> ordered;
    std::vector<uint32_t> unordered;
};

class EraseTest : public testing::TestWithParam<EraseCase> {};

TEST_P(EraseTest, ByIndexAndByAddress)
{
    const EraseCase& c = GetParam();
    const uint32_t start[] = {'P', 'Q', 'R', 'S'};
    // Runs the case once by index and once by address, each time on new vectors, since the first
    // erase changes them.
    for (int by_address = 0; by_address < 2; ++by_address) {
        ordered_vector* o = ordered_vector_create(sizeof(uint32_t));
        unordered_vector* u = unordered_vector_create(sizeof(uint32_t));
        for (uint32_t x : start) {
            ASSERT_EQ(ordered_vector_push(o, &x), 1);
            ASSERT_EQ(unordered_vector_push(u, &x), 1);
        }
        // The element's address is looked up after the last push, because a growing push may move
        // the storage and leave an older address dangling.
        if (by_address) {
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

// Erasing index 1 gives P R S when the rest closes up and P S R when the last element fills the
// hole. For indices 2 and 3 both ways end the same.
INSTANTIATE_TEST_SUITE_P(
    Vectors, EraseTest,
    testing::Values(EraseCase{0, {'Q', 'R', 'S'}, {'S', 'Q', 'R'}}, EraseCase{1, {'P', 'R', 'S'}, {'P', 'S', 'R'}},
                    EraseCase{2, {'P', 'Q', 'S'}, {'P', 'Q', 'S'}}, EraseCase{3, {'P', 'Q', 'R'}, {'P', 'Q', 'R'}}));

TEST(UnorderedVector, EraseOfFirstOfThreeMovesTheLast)
{
    unordered_vector* u = unordered_vector_create(sizeof(uint32_t));
    // The chars are converted to uint32_t on assignment to x, so &x covers the four bytes that
    // push reads.
    for (uint32_t x : {'P', 'Q', 'R'}) {
        ASSERT_EQ(unordered_vector_push(u, &x), 1);
    }
    unordered_vector_erase_index(u, 0);
    EXPECT_EQ(contents(u), (std::vector<uint32_t>{'R', 'Q'}));
    // Index 1 is the last element of R, Q, so nothing has to move; the following erase empties the
    // vector.
    unordered_vector_erase_index(u, 1);
    unordered_vector_erase_index(u, 0);
    EXPECT_EQ(u->count, 0u);
    unordered_vector_destroy(u);
}

// Inserting 'X' into a vector holding the first n of 0, 1, 2, ...
struct InsertCase {
    // n also fixes the starting capacity through doubling: 0 for n = 0 and 4 for n = 3 or 4. The
    // expected capacity below is the one after the insert.
    uint32_t n;
    uint32_t index;
    int result;
    std::vector<uint32_t> after;
    uint32_t capacity;
};

class OrderedInsertTest : public testing::TestWithParam<InsertCase> {};

// Each case runs through insert and through insert_emplace, which must agree on success, contents
// and capacity.
TEST_P(OrderedInsertTest, InsertsOrFailsUnchanged)
{
    const InsertCase& c = GetParam();
    for (int emplace = 0; emplace < 2; ++emplace) {
        ordered_vector* v = ordered_vector_create(sizeof(uint32_t));
        for (uint32_t i = 0; i < c.n; ++i) {
            ASSERT_EQ(ordered_vector_push(v, &i), 1);
        }
        const uint32_t x = 'X';
        if (emplace) {
            // On success this opens a slot at the index and leaves its value to the caller, so the
            // contents are compared only after the memcpy below.
            void* gap = ordered_vector_insert_emplace(v, c.index);
            // Null must come back exactly in the cases where insert would return 0.
            EXPECT_EQ(gap != nullptr, c.result == 1);
            if (gap != nullptr) {
                EXPECT_EQ(gap, ordered_vector_get_element(v, c.index));
                memcpy(gap, &x, sizeof(x));
            }
        } else {
            EXPECT_EQ(ordered_vector_insert(v, c.index, &x), c.result);
        }
        EXPECT_EQ(contents(v), c.after) << "emplace " << emplace;
        // A refused index must not grow the vector either: n = 4 with index 5 stays at capacity 4
        // although the vector is full.
        EXPECT_EQ(v->capacity, c.capacity) << "emplace " << emplace;
        ordered_vector_destroy(v);
    }
}

// An index equal to n is allowed and appends, while n + 1 is refused, so no gap of unset elements
// can arise. With n = 4 the vector is full and a valid insert doubles it to 8.
INSTANTIATE_TEST_SUITE_P(Vectors, OrderedInsertTest,
                         testing::Values(
                             // into an empty vector
                             InsertCase{0, 0, 1, {'X'}, 2}, InsertCase{0, 1, 0, {}, 0},
                             // with room: the tail moves up
                             InsertCase{3, 0, 1, {'X', 0, 1, 2}, 4}, InsertCase{3, 1, 1, {0, 'X', 1, 2}, 4},
                             InsertCase{3, 3, 1, {0, 1, 2, 'X'}, 4}, InsertCase{3, 4, 0, {0, 1, 2}, 4},
                             // full: growth leaves the gap at the index
                             InsertCase{4, 0, 1, {'X', 0, 1, 2, 3}, 8}, InsertCase{4, 2, 1, {0, 1, 'X', 2, 3}, 8},
                             InsertCase{4, 4, 1, {0, 1, 2, 3, 'X'}, 8}, InsertCase{4, 5, 0, {0, 1, 2, 3}, 4}));

TEST(OrderedVector, InsertOfItsOwnElementCopiesIt)
{
    ordered_vector* v = ordered_vector_create(sizeof(uint32_t));
    // Three pushes leave a capacity of 4, so the first insert below fits and the second has to
    // grow.
    for (uint32_t x : {10u, 20u, 30u}) {
        ASSERT_EQ(ordered_vector_push(v, &x), 1);
    }
    // With room: the source element moves up with the tail.
    ASSERT_EQ(ordered_vector_insert(v, 0, ordered_vector_get_element(v, 1)), 1);
    // The source was slot 1, holding 20. After the tail moves up, that slot holds 10, so reading
    // the source too late would give 10, 10, 20, 30.
    EXPECT_EQ(contents(v), (std::vector<uint32_t>{20, 10, 20, 30}));
    // Full: the source lives in the block that growth releases.
    ASSERT_EQ(ordered_vector_insert(v, 1, ordered_vector_get_element(v, 3)), 1);
    // The source was the 30 at index 3 of the full vector. It is inserted at index 1 and also
    // remains at the end, now at index 4.
    EXPECT_EQ(contents(v), (std::vector<uint32_t>{20, 30, 10, 20, 30}));
    ordered_vector_destroy(v);
}

// capacity is what the target must have after the append, given that its first elements were
// pushed one at a time.
struct PushVectorCase {
    uint32_t first;  // elements 0 .. first-1 in the target
    uint32_t second; // elements 100 .. 100+second-1 appended
    uint32_t capacity;
};

class PushVectorTest : public testing::TestWithParam<PushVectorCase> {};

// push_vector grows to the exact sum and does not double: 3 elements plus 2 exceed the capacity of
// 4 and give 5, not 8.
TEST_P(PushVectorTest, GrowsToExactlyTheSum)
{
    const PushVectorCase& c = GetParam();
    ordered_vector* a = ordered_vector_create(sizeof(uint32_t));
    ordered_vector* b = ordered_vector_create(sizeof(uint32_t));
    std::vector<uint32_t> want;
    for (uint32_t i = 0; i < c.first; ++i) {
        ASSERT_EQ(ordered_vector_push(a, &i), 1);
        want.push_back(i);
    }
    // Starting at 100 keeps the appended values apart from the target's 0, 1, 2, so a wrong source
    // or offset is visible in the contents.
    for (uint32_t i = 100; i < 100 + c.second; ++i) {
        ASSERT_EQ(ordered_vector_push(b, &i), 1);
        want.push_back(i);
    }
    // A snapshot taken before the call, to show that the appended vector is only read.
    const std::vector<uint32_t> b_before = contents(b);
    const uint32_t b_capacity = b->capacity;
    EXPECT_EQ(ordered_vector_push_vector(a, b), 1);
    EXPECT_EQ(contents(a), want);
    EXPECT_EQ(a->capacity, c.capacity);
    EXPECT_EQ(contents(b), b_before);
    EXPECT_EQ(b->capacity, b_capacity);
    ordered_vector_destroy(a);
    ordered_vector_destroy(b);
}

// Covers an empty source, an empty target and both. With 3 and 1 the sum just fits the capacity of
// 4 and nothing grows; 5 and 6 exceed 8 and give 11.
INSTANTIATE_TEST_SUITE_P(Vectors, PushVectorTest,
                         testing::Values(PushVectorCase{0, 0, 0}, PushVectorCase{0, 3, 3}, PushVectorCase{3, 0, 4},
                                         PushVectorCase{3, 1, 4}, PushVectorCase{3, 2, 5},
                                         PushVectorCase{5, 6, 11}));

// Source and target are one record here, so the append must not depend on a count or data pointer
// that it has already changed.
TEST(OrderedVector, PushVectorOntoItselfDoublesTheContents)
{
    ordered_vector* v = ordered_vector_create(sizeof(uint32_t));
    for (uint32_t x : {1u, 2u, 3u}) {
        ASSERT_EQ(ordered_vector_push(v, &x), 1);
    }
    ASSERT_EQ(ordered_vector_push_vector(v, v), 1); // 6 > capacity 4: grows
    EXPECT_EQ(v->capacity, 6u);
    // Two pops leave 1, 2, 3, 1 in a capacity of 6, so the next self-append of four elements needs
    // 8.
    ordered_vector_pop(v);
    ordered_vector_pop(v);
    ASSERT_EQ(ordered_vector_push_vector(v, v), 1); // 8 > 6: grows again
    EXPECT_EQ(contents(v), (std::vector<uint32_t>{1, 2, 3, 1, 1, 2, 3, 1}));
    ordered_vector_destroy(v);
}

TEST(OrderedVector, PushVectorFailsUnchanged)
{
    ordered_vector* a = ordered_vector_create(sizeof(uint32_t));
    ordered_vector* b = ordered_vector_create(sizeof(uint16_t));
    const uint32_t x = 1;
    const uint16_t y = 2;
    ASSERT_EQ(ordered_vector_push(a, &x), 1);
    ASSERT_EQ(ordered_vector_push(b, &y), 1);
    // The element sizes are 4 and 2 bytes. Copying raw bytes between them would mix up the
    // elements, so the call refuses before changing the target.
    EXPECT_EQ(ordered_vector_push_vector(a, b), 0);
    EXPECT_EQ(contents(a), (std::vector<uint32_t>{1}));
    EXPECT_EQ(a->capacity, 2u);

    // A sum of counts beyond 32 bits fails before any storage is touched.
    uint8_t storage[1] = {0};
    // Adding the counts gives 4294967295 + 1, which wraps to 0 in 32 bits and would then seem to
    // fit the capacity.
    ordered_vector full = {1, UINT32_MAX, UINT32_MAX, storage};
    ordered_vector one = {1, 1, 1, storage};
    EXPECT_EQ(ordered_vector_push_vector(&full, &one), 0);
    EXPECT_EQ(full.count, UINT32_MAX);
    EXPECT_EQ(full.data, storage);
    // Only the created vectors are destroyed; full and one borrow the stack array and own nothing.
    ordered_vector_destroy(a);
    ordered_vector_destroy(b);
}

}
