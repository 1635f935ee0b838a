// Bytes per second of the name hash over keys of a few lengths, from short
// names to long paths.
#include <benchmark/benchmark.h>

#include <string>

#include "tarrow/hash.h"

namespace {

void BM_hash_jenkins_oaat(benchmark::State& state)
{
    const int32_t len = static_cast<int32_t>(state.range(0));
    std::string key(static_cast<size_t>(len), '\0');
    for (int32_t i = 0; i < len; ++i) {
        key[i] = static_cast<char>('a' + i % 26);
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(key.data());
        benchmark::DoNotOptimize(hash_jenkins_oaat(key.data(), len));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * len);
}

BENCHMARK(BM_hash_jenkins_oaat)->Arg(4)->Arg(11)->Arg(32)->Arg(256)->Arg(4096);

}
