/* The remote-call benchmark compares like with like: bench/run_net, run
 * here for one short interleaved run per payload size, has the raw ENet
 * ping-pong (polling and sleeping) and the launchers with the net plugin
 * (uncapped, polling and sleeping, and at 60 frames per second) carry the same payloads the same
 * number of times, and both report the checksum of every echo
 * they got back, which must be that of the payloads sent. */
#include <gmock/gmock.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <map>
#include <sstream>
#include <string>

#include "launched_game.h" /* run: a command's standard output */
#include "payload.h"

namespace {

/* The fields of a program's "tarrow-bench-net program=NAME ..." line. */
std::map<std::string, std::string> report_of(const std::string& output, const std::string& program)
{
    std::map<std::string, std::string> fields;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("tarrow-bench-net program=" + program + " ", 0) != 0) {
            continue;
        }
        std::istringstream words(line.substr(strlen("tarrow-bench-net ")));
        for (std::string word; words >> word;) {
            const size_t equals = word.find('=');
            fields[word.substr(0, equals)] = word.substr(equals + 1);
        }
    }
    return fields;
}

/* The checksum of the echoes of warmup + count round trips of the size. */
std::string expected_checksum(uint32_t size, uint32_t rounds)
{
    uint64_t hash = bench_net::k_checksum_start;
    for (uint32_t i = 0; i < rounds; ++i) {
        const std::string sent = bench_net::payload(i, size);
        hash = bench_net::checksum(hash, sent.data(), sent.size());
    }
    char text[17];
    snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

TEST(NetRoundTripBenchmark, FloorAndTarrowCarryTheSamePayloads)
{
    const struct {
        uint32_t payload, count, warmup;
    } cases[] = {{1, 30, 3}, {64, 40, 5}, {1000, 25, 2}};
    for (const auto& c : cases) {
        const std::string command = std::string("python3 ") + TARROW_BENCH_RUN_NET + " --build " + TARROW_BUILD_DIR +
                                    " --parts rtt --runs 1 --payload " + std::to_string(c.payload) + " --count " +
                                    std::to_string(c.count) + " --warmup " + std::to_string(c.warmup) + " 2>&1";
        const std::string output = tarrow_test::run(command);
        SCOPED_TRACE(testing::Message() << "payload " << c.payload << "\n" << output);
        /* The floor polling and sleeping, Tarrow uncapped (polling and sleeping) and at 60 frames per second. */
        for (const char* program : {"enet-floor-spin", "enet-floor-block", "tarrow", "tarrow-sleep", "tarrow-60fps"}) {
            const auto report = report_of(output, program);
            ASSERT_FALSE(report.empty()) << program;
            EXPECT_EQ(report.at("payload_bytes"), std::to_string(c.payload)) << program;
            EXPECT_EQ(report.at("round_trips"), std::to_string(c.count)) << program;
            EXPECT_EQ(report.at("warmup"), std::to_string(c.warmup)) << program;
            EXPECT_EQ(report.at("echo_checksum"), expected_checksum(c.payload, c.count + c.warmup)) << program;
        }
    }
}

/* The checksum tells payloads apart: another size or one round trip more
 * gives another, so equal checksums above mean equal work. */
TEST(NetRoundTripBenchmark, TheChecksumTellsPayloadsApart)
{
    EXPECT_NE(expected_checksum(64, 10), expected_checksum(65, 10));
    EXPECT_NE(expected_checksum(64, 10), expected_checksum(64, 11));
    EXPECT_NE(bench_net::payload(0, 64), bench_net::payload(1, 64));
    EXPECT_EQ(bench_net::payload(3, 64).size(), 64u);
}

} // namespace
