// Lookups and insertions of the sorted map against std::map and
// std::unordered_map, with random keys from a fixed seed.
#include <benchmark/benchmark.h>

#include <stdint.h>

#include <algorithm>
#include <map>
#include <random>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "tarrow/map.h"

namespace {

// n distinct random keys, never the reserved one, in random order.
std::vector<uint32_t> random_keys(size_t n)
{
    // The seed is a constant, so each container type is measured with the same keys, and runs can
    // be compared with one another.
    std::mt19937 rng(20240601);
    std::unordered_set<uint32_t> seen;
    std::vector<uint32_t> keys;
    while (keys.size() < n) {
        const uint32_t k = rng();
        // The set's insert reports whether k was new, so a repeated draw is dropped and the loop
        // draws again until n keys are held.
        if (k != MAP_INVALID_KEY && seen.insert(k).second) {
            keys.push_back(k);
        }
    }
    return keys;
}

// The same lookups in an order other than insertion.
std::vector<uint32_t> shuffled(std::vector<uint32_t> keys)
{
    // Works on the by-value copy, so the caller's insertion order stays as it was.
    std::shuffle(keys.begin(), keys.end(), std::mt19937(7));
    return keys;
}

// Ties the C-style map's init and release calls to object lifetime, giving it the same insert and
// find interface as StdMap for the templates below.
struct TarrowMap {
    map m;
    TarrowMap() { map_init_map(&m); }
    ~TarrowMap() { map_clear_free(&m); }
    void insert(uint32_t k, void* v) { map_insert(&m, k, v); }
    void* find(uint32_t k) const { return map_find(&m, k); }
};

template <typename Std> struct StdMap {
    Std m;
    void insert(uint32_t k, void* v) { m.emplace(k, v); }
    void* find(uint32_t k) const
    {
        auto it = m.find(k);
        // Returns null for an absent key instead of an iterator, so that both wrappers have the
        // same find signature.
        return it != m.end() ? it->second : nullptr;
    }
};

using StdOrdered = StdMap<std::map<uint32_t, void*>>;
using StdUnordered = StdMap<std::unordered_map<uint32_t, void*>>;

// Filling the container happens before the timed loop. The probes are a permutation of the
// inserted keys, so each lookup is a hit and misses are not measured.
template <typename M> void BM_find(benchmark::State& state)
{
    const std::vector<uint32_t> keys = random_keys(static_cast<size_t>(state.range(0)));
    const std::vector<uint32_t> probes = shuffled(keys);
    M m;
    for (uint32_t k : keys) {
        // The container's own address serves as a handy non-null value; nothing dereferences it.
        m.insert(k, &m);
    }
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(m.find(probes[i]));
        // Wraps by comparison, which keeps a division out of the timed loop.
        if (++i == probes.size()) {
            i = 0;
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

// Builds a container of n random keys from empty, then releases it.
template <typename M> void BM_insert(benchmark::State& state)
{
    const std::vector<uint32_t> keys = random_keys(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        // Declared inside the loop so that construction, growth from empty and destruction are all
        // part of the timed work.
        M m;
        for (uint32_t k : keys) {
            m.insert(k, &m);
        }
        benchmark::DoNotOptimize(m.find(keys[0]));
    }
    // One iteration inserts range(0) keys, so 50 iterations at size 1000 report 50000 items.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

// Begins with a bare Arg because the use sites supply the first arrow.
#define MAP_SIZES Arg(10)->Arg(1000)->Arg(100000)

BENCHMARK(BM_find<TarrowMap>)->MAP_SIZES;
BENCHMARK(BM_find<StdOrdered>)->MAP_SIZES;
BENCHMARK(BM_find<StdUnordered>)->MAP_SIZES;
BENCHMARK(BM_insert<TarrowMap>)->MAP_SIZES;
BENCHMARK(BM_insert<StdOrdered>)->MAP_SIZES;
BENCHMARK(BM_insert<StdUnordered>)->MAP_SIZES;

}
