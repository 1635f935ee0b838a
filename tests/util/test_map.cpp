// Tests of the sorted key-to-pointer map: ordering, the reserved key,
// lookups that tell null values from missing keys, erasure and key search.
#include <gtest/gtest.h>

#include <stdint.h>

#include <map>
#include <random>
#include <vector>

#include "tarrow/map.h"

namespace {

// Distinct non-null values to store.
char g_values[64];
// The index wraps at 64, so value(1) and value(65) are the same address; a test that tells values
// apart must use indices that differ modulo 64.
void* value(uint32_t i) { return &g_values[i % 64]; }

// Reads the entry array directly instead of going through lookups, so the result shows the stored
// order as well as the stored keys.
std::vector<uint32_t> keys(const map* m)
{
    std::vector<uint32_t> out;
    for (uint32_t i = 0; i < m->count; ++i) {
        out.push_back(m->data[i].hash);
    }
    return out;
}

class Map : public testing::Test {
protected:
    void SetUp() override { m = map_create(); }
    void TearDown() override { map_destroy(m); }

    // Key k is stored with value(k), which lets a test work out the pointer it expects from the
    // key alone. A failed ASSERT here leaves this helper but not the test that called it.
    void fill(std::initializer_list<uint32_t> ks)
    {
        for (uint32_t k : ks) {
            ASSERT_EQ(map_insert(m, k, value(k)), 1) << "key " << k;
        }
    }

    map* m = nullptr;
};

TEST_F(Map, FreshMapIsEmptyWithTheEntrySize)
{
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->element_size, sizeof(map_entry));
    EXPECT_EQ(m->count, 0u);
    EXPECT_EQ(m->data, nullptr);
    EXPECT_EQ(map_find(m, 0), nullptr);
    EXPECT_EQ(map_key_exists(m, 0), 0);
    EXPECT_EQ(map_get_any(m), nullptr);
    EXPECT_EQ(map_erase(m, 0), nullptr);

    // A record on the stack needs no map_destroy here: initialising it leaves data null, so there
    // is no array to release.
    map record;
    map_init_map(&record);
    EXPECT_EQ(record.element_size, sizeof(map_entry));
    EXPECT_EQ(record.capacity, 0u);
    EXPECT_EQ(record.count, 0u);
    EXPECT_EQ(record.data, nullptr);
}

TEST_F(Map, EntriesStaySortedAndCapacityDoubles)
{
    const uint32_t order[] = {50, 10, 40, 0, 30, 0xFFFFFFFEu, 20};
    // Expected capacity after each insert: the first allocates room for 2, the third finds 2 full
    // and gets 4, the fifth finds 4 full and gets 8.
    const uint32_t capacity[] = {2, 2, 4, 4, 8, 8, 8};
    for (uint32_t i = 0; i < 7; ++i) {
        ASSERT_EQ(map_insert(m, order[i], value(i)), 1);
        EXPECT_EQ(m->capacity, capacity[i]);
    }
    // 0xFFFFFFFE must come last, which holds only if keys compare as unsigned; as a signed number
    // it would be -2 and sort before 0.
    EXPECT_EQ(keys(m), (std::vector<uint32_t>{0, 10, 20, 30, 40, 50, 0xFFFFFFFEu}));
    for (uint32_t i = 0; i < 7; ++i) {
        EXPECT_EQ(map_find(m, order[i]), value(i)) << "key " << order[i];
    }
}

TEST_F(Map, ReservedAndDuplicateKeysAreRefused)
{
    EXPECT_EQ(map_insert(m, MAP_INVALID_KEY, value(1)), 0);
    EXPECT_EQ(m->count, 0u);
    EXPECT_EQ(map_key_exists(m, MAP_INVALID_KEY), 0);
    ASSERT_EQ(map_insert(m, 7, value(1)), 1);
    // A second insert under key 7 returns 0 and leaves the first pointer in place, so replacing a
    // value takes map_set.
    EXPECT_EQ(map_insert(m, 7, value(2)), 0);
    EXPECT_EQ(map_find(m, 7), value(1));
    EXPECT_EQ(m->count, 1u);
}

TEST_F(Map, NullValueIsStoredAndTold)
{
    ASSERT_EQ(map_insert(m, 3, nullptr), 1);
    // A null result from map_find is ambiguous: key 3 holds null, while key 4 is absent.
    // map_key_exists tells the two apart.
    EXPECT_EQ(map_find(m, 3), nullptr);
    EXPECT_EQ(map_key_exists(m, 3), 1);
    EXPECT_EQ(map_key_exists(m, 4), 0);
    EXPECT_EQ(map_find_element(m, nullptr), 3u);
}

TEST_F(Map, SetReplacesOnlyExistingKeys)
{
    fill({1, 5});
    map_set(m, 5, value(9));
    // Key 3 is missing, so this call must change nothing; map_set does not insert.
    map_set(m, 3, value(8));
    EXPECT_EQ(keys(m), (std::vector<uint32_t>{1, 5}));
    EXPECT_EQ(map_find(m, 5), value(9));
    EXPECT_EQ(map_find(m, 1), value(1));
    EXPECT_EQ(map_key_exists(m, 3), 0);
}

TEST_F(Map, EraseReturnsTheValueAndKeepsOrder)
{
    fill({1, 2, 3, 4});
    EXPECT_EQ(map_erase(m, 2), value(2));
    EXPECT_EQ(map_erase(m, 2), nullptr);
    EXPECT_EQ(map_erase(m, 99), nullptr);
    EXPECT_EQ(keys(m), (std::vector<uint32_t>{1, 3, 4}));
    // With key 2 already taken from the middle, these two calls cover the last and the first entry
    // of what is left.
    EXPECT_EQ(map_erase(m, 4), value(4));
    EXPECT_EQ(map_erase(m, 1), value(1));
    EXPECT_EQ(keys(m), (std::vector<uint32_t>{3}));
}

TEST_F(Map, ElementLookupsTakeTheFirstKeyHoldingTheValue)
{
    int shared = 0;
    int other = 0;
    // Key 9 goes in before key 4 with the same pointer, so finding 4 below proves that the search
    // follows key order and not insertion order.
    ASSERT_EQ(map_insert(m, 9, &shared), 1);
    ASSERT_EQ(map_insert(m, 4, &shared), 1);
    ASSERT_EQ(map_insert(m, 6, &other), 1);
    EXPECT_EQ(map_find_element(m, &shared), 4u);
    // The address was not stored, and MAP_INVALID_KEY is the answer for that; it cannot be
    // mistaken for a real key because inserts refuse it.
    EXPECT_EQ(map_find_element(m, &g_values[0]), MAP_INVALID_KEY);

    // One call removes one entry: key 4 goes, and key 9 still holds the same pointer.
    EXPECT_EQ(map_erase_element(m, &shared), &shared);
    EXPECT_EQ(keys(m), (std::vector<uint32_t>{6, 9}));
    EXPECT_EQ(map_find_element(m, &shared), 9u);
    EXPECT_EQ(map_erase_element(m, &g_values[0]), nullptr);
    EXPECT_EQ(keys(m), (std::vector<uint32_t>{6, 9}));
}

TEST_F(Map, GetAnyYieldsTheLargestKey)
{
    fill({3, 7});
    EXPECT_EQ(map_get_any(m), value(7));
    // Key 5 is the newest entry but not the largest, so the answer must stay with key 7.
    fill({5});
    EXPECT_EQ(map_get_any(m), value(7));
}

TEST_F(Map, ClearKeepsStorageClearFreeReleasesIt)
{
    fill({1, 2, 3});
    map_entry* data = m->data;
    map_clear(m);
    EXPECT_EQ(m->count, 0u);
    EXPECT_EQ(m->data, data);
    EXPECT_EQ(map_find(m, 1), nullptr);
    // Only the array is released; the map record itself stays valid and is destroyed in TearDown.
    map_clear_free(m);
    EXPECT_EQ(m->data, nullptr);
    EXPECT_EQ(m->capacity, 0u);
}

struct UnusedKeyCase {
    std::vector<uint32_t> keys;
    uint32_t unused;
};

class MapUnusedKey : public testing::TestWithParam<UnusedKeyCase> {};

TEST_P(MapUnusedKey, IsTheSmallestFreeKey)
{
    map* m = map_create();
    for (uint32_t k : GetParam().keys) {
        // The values are null on purpose: a key holding null still counts as used.
        ASSERT_EQ(map_insert(m, k, nullptr), 1);
    }
    EXPECT_EQ(map_find_unused_key(m), GetParam().unused);
    map_destroy(m);
}

// The last set is inserted out of order and sorts to 0, 1, 3, 4, 9; the entry at index 2 holds 3,
// so 2 is the first gap.
INSTANTIATE_TEST_SUITE_P(KeySets, MapUnusedKey,
                         testing::Values(UnusedKeyCase{{}, 0}, UnusedKeyCase{{0, 1, 2}, 3}, UnusedKeyCase{{0, 2}, 1},
                                         UnusedKeyCase{{1, 2}, 0}, UnusedKeyCase{{0}, 1}, UnusedKeyCase{{5}, 0},
                                         UnusedKeyCase{{3, 0, 1, 4, 9}, 2}));

// Random inserts, erasures and lookups checked against std::map.
TEST(MapModel, AgreesWithStdMap)
{
    map* m = map_create();
    std::map<uint32_t, void*> model;
    // The fixed seed makes each run repeat the same steps, so a failure can be reproduced.
    std::mt19937 rng(12345);
    std::uniform_int_distribution<uint32_t> small(0, 600);
    for (int step = 0; step < 5000; ++step) {
        // Every third step draws from all 32-bit keys; the others stay within 0 to 600, so that
        // duplicates and successful erasures happen often.
        const uint32_t key = step % 3 == 0 ? rng() : small(rng);
        void* v = value(static_cast<uint32_t>(step));
        switch (rng() % 4) {
        case 0:
        case 1:
            // The expected result is taken from the model before the model changes. Both
            // containers keep the old value when the key is already there.
            EXPECT_EQ(map_insert(m, key, v), model.count(key) == 0 && key != MAP_INVALID_KEY ? 1 : 0);
            if (key != MAP_INVALID_KEY) {
                model.emplace(key, v);
            }
            break;
        case 2: {
            auto it = model.find(key);
            EXPECT_EQ(map_erase(m, key), it == model.end() ? nullptr : it->second);
            if (it != model.end()) {
                model.erase(it);
            }
            break;
        }
        default:
            EXPECT_EQ(map_key_exists(m, key), model.count(key) ? 1 : 0);
            break;
        }
    }
    // This must stop the test on a mismatch, because the loop below indexes data by the model's
    // position.
    ASSERT_EQ(m->count, model.size());
    uint32_t i = 0;
    for (const auto& [k, v] : model) {
        EXPECT_EQ(m->data[i].hash, k);
        EXPECT_EQ(m->data[i].value, v);
        EXPECT_EQ(map_find(m, k), v);
        ++i;
    }
    map_destroy(m);
}

}
