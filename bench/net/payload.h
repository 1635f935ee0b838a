// What one round trip of the network benchmarks carries, shared by the raw
// ENet floor and the Tarrow plugin that is measured against it: the payload
// of round trip i (printable text, so it also travels as a string argument),
// a checksum of what came back, and the report line both programs print.
#ifndef TARROW_BENCH_NET_PAYLOAD_H
#define TARROW_BENCH_NET_PAYLOAD_H

#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <time.h>

#include <algorithm>
#include <string>
#include <vector>

namespace bench_net {

// Microseconds on the monotonic clock: what both programs time round trips with.
inline double now_us()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) * 1e-3;
}

// The payload of round trip index: size bytes of 'a'..'z' that differ from
// one round trip to the next, so an echo of a stale or wrong payload shows.
inline std::string payload(uint32_t index, uint32_t size)
{
    std::string text(size, 'a');
    for (uint32_t i = 0; i < size; ++i) {
        text[i] = static_cast<char>('a' + (index * 7u + i * 3u) % 26u);
    }
    return text;
}

// FNV-1a over the bytes, continued from hash (start with k_checksum_start).
constexpr uint64_t k_checksum_start = 0xcbf29ce484222325ull;
inline uint64_t checksum(uint64_t hash, const void* bytes, size_t size)
{
    const unsigned char* p = static_cast<const unsigned char*>(bytes);
    for (size_t i = 0; i < size; ++i) {
        hash = (hash ^ p[i]) * 0x100000001b3ull;
    }
    return hash;
}

// The median of the samples (0 for none); sorts them.
inline double median(std::vector<double>& samples)
{
    if (samples.empty()) {
        return 0.0;
    }
    std::sort(samples.begin(), samples.end());
    const size_t n = samples.size();
    return n % 2 == 1 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2.0;
}

// The report of a round-trip run on standard output, one line that
// bench/run_net reads: the program, the payload size, how many round trips
// were timed, the checksum of every echo received (warm-up ones included)
// and the median and spread of the round trips in microseconds.
inline void print_round_trips(const char* program, uint32_t payload_bytes, uint32_t warmup,
                              std::vector<double> micros, uint64_t echoed)
{
    const size_t n = micros.size();
    const double mid = median(micros);
    const double low = n > 0 ? micros[n / 10] : 0.0;
    const double high = n > 0 ? micros[n - 1 - n / 10] : 0.0;
    printf("tarrow-bench-net program=%s payload_bytes=%u warmup=%u round_trips=%zu echo_checksum=%016llx "
           "median_us=%.2f p10_us=%.2f p90_us=%.2f\n",
           program, payload_bytes, warmup, n, static_cast<unsigned long long>(echoed), mid, low, high);
    fflush(stdout);
}

} // namespace bench_net

#endif
