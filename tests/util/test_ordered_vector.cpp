// Tests of the ordered vector's own operations: insertion at an index (of
// its own elements too), appending a whole vector and reserving room.
#include <gtest/gtest.h>

#include <stdint.h>
#include <string.h>

#include <vector>

#include "tarrow/ordered_vector.h"
#include "vector_contents.h"

namespace {

using tarrow_test::contents;

// Inserting 'X' into a vector holding the first n of 0, 1, 2, ...
struct InsertCase {
    uint32_t n;
    uint32_t index;
    int result;
    std::vector<uint32_t> after;
    uint32_t capacity;
};

class OrderedInsert : public testing::TestWithParam<InsertCase> {};

TEST_P(OrderedInsert, InsertsOrFailsUnchanged)
{
    const InsertCase& c = GetParam();
    for (int emplace = 0; emplace < 2; ++emplace) {
        ordered_vector* v = ordered_vector_create(sizeof(uint32_t));
        for (uint32_t i = 0; i < c.n; ++i) {
            ASSERT_EQ(ordered_vector_push(v, &i), 1);
        }
        const uint32_t x = 'X';
        if (emplace) {
            void* gap = ordered_vector_insert_emplace(v, c.index);
            EXPECT_EQ(gap != nullptr, c.result == 1);
            if (gap != nullptr) {
                EXPECT_EQ(gap, ordered_vector_get_element(v, c.index));
                memcpy(gap, &x, sizeof(x));
            }
        } else {
            EXPECT_EQ(ordered_vector_insert(v, c.index, &x), c.result);
        }
        EXPECT_EQ(contents(v), c.after) << "emplace " << emplace;
        EXPECT_EQ(v->capacity, c.capacity) << "emplace " << emplace;
        ordered_vector_destroy(v);
    }
}

INSTANTIATE_TEST_SUITE_P(Positions, OrderedInsert,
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
    for (uint32_t x : {10u, 20u, 30u}) {
        ASSERT_EQ(ordered_vector_push(v, &x), 1);
    }
    // With room: the source element moves up with the tail.
    ASSERT_EQ(ordered_vector_insert(v, 0, ordered_vector_get_element(v, 1)), 1);
    EXPECT_EQ(contents(v), (std::vector<uint32_t>{20, 10, 20, 30}));
    // Full: the source lives in the block that growth releases.
    ASSERT_EQ(ordered_vector_insert(v, 1, ordered_vector_get_element(v, 3)), 1);
    EXPECT_EQ(contents(v), (std::vector<uint32_t>{20, 30, 10, 20, 30}));
    ordered_vector_destroy(v);
}

struct PushVectorCase {
    uint32_t first;  // elements 0 .. first-1 in the target
    uint32_t second; // elements 100 .. 100+second-1 appended
    uint32_t capacity;
};

class OrderedPushVector : public testing::TestWithParam<PushVectorCase> {};

TEST_P(OrderedPushVector, GrowsToExactlyTheSum)
{
    const PushVectorCase& c = GetParam();
    ordered_vector* a = ordered_vector_create(sizeof(uint32_t));
    ordered_vector* b = ordered_vector_create(sizeof(uint32_t));
    std::vector<uint32_t> want;
    for (uint32_t i = 0; i < c.first; ++i) {
        ASSERT_EQ(ordered_vector_push(a, &i), 1);
        want.push_back(i);
    }
    for (uint32_t i = 100; i < 100 + c.second; ++i) {
        ASSERT_EQ(ordered_vector_push(b, &i), 1);
        want.push_back(i);
    }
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

INSTANTIATE_TEST_SUITE_P(Sizes, OrderedPushVector,
                         testing::Values(PushVectorCase{0, 0, 0}, PushVectorCase{0, 3, 3}, PushVectorCase{3, 0, 4},
                                         PushVectorCase{3, 1, 4}, PushVectorCase{3, 2, 5},
                                         PushVectorCase{5, 6, 11}));

TEST(OrderedVector, PushVectorOntoItselfDoublesTheContents)
{
    ordered_vector* v = ordered_vector_create(sizeof(uint32_t));
    for (uint32_t x : {1u, 2u, 3u}) {
        ASSERT_EQ(ordered_vector_push(v, &x), 1);
    }
    ASSERT_EQ(ordered_vector_push_vector(v, v), 1); // 6 > capacity 4: grows
    EXPECT_EQ(v->capacity, 6u);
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
    EXPECT_EQ(ordered_vector_push_vector(a, b), 0);
    EXPECT_EQ(contents(a), (std::vector<uint32_t>{1}));
    EXPECT_EQ(a->capacity, 2u);

    // A sum of counts beyond 32 bits fails before any storage is touched.
    uint8_t storage[1] = {0};
    ordered_vector full = {1, UINT32_MAX, UINT32_MAX, storage};
    ordered_vector one = {1, 1, 1, storage};
    EXPECT_EQ(ordered_vector_push_vector(&full, &one), 0);
    EXPECT_EQ(full.count, UINT32_MAX);
    EXPECT_EQ(full.data, storage);
    ordered_vector_destroy(a);
    ordered_vector_destroy(b);
}

// Reserving grows to exactly the capacity asked for, keeping the elements;
// less than the capacity changes nothing; later pushes double from there;
// a block of 4 GiB or more fails unchanged.
TEST(OrderedVector, ReserveGrowsToExactlyTheCapacityAskedFor)
{
    ordered_vector* v = ordered_vector_create(sizeof(uint32_t));
    for (uint32_t x : {7u, 8u, 9u}) {
        ASSERT_EQ(ordered_vector_push(v, &x), 1);
    }
    ASSERT_EQ(ordered_vector_reserve(v, 5), 1);
    EXPECT_EQ(v->capacity, 5u);
    EXPECT_EQ(contents(v), (std::vector<uint32_t>{7, 8, 9}));
    const void* block = v->data;
    EXPECT_EQ(ordered_vector_reserve(v, 2), 1);
    EXPECT_EQ(v->capacity, 5u);
    EXPECT_EQ(v->data, block);
    for (uint32_t x : {10u, 11u, 12u}) {
        ASSERT_EQ(ordered_vector_push(v, &x), 1);
    }
    EXPECT_EQ(v->capacity, 10u);
    EXPECT_EQ(contents(v), (std::vector<uint32_t>{7, 8, 9, 10, 11, 12}));

    EXPECT_EQ(ordered_vector_reserve(v, UINT32_MAX), 0);
    EXPECT_EQ(v->capacity, 10u);
    EXPECT_EQ(contents(v), (std::vector<uint32_t>{7, 8, 9, 10, 11, 12}));
    ordered_vector_destroy(v);
}

}
