// Property-tree path lookups, loading a generated ~1 MB YAML document into a
// tree against libyaml's bare event parse of the same file (the floor: every
// event parsed and deleted, nothing built) and yaml-cpp, and how loading
// scales with the entries of one mapping or sequence, keys with one hash
// included.
#include <benchmark/benchmark.h>

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>
#include <yaml.h> /* libyaml's event parser, for the floor */

#include <chrono>
#include <string>
#include <vector>

#include <yaml-cpp/yaml.h>

#include "../tests/util/hash_collisions.h" // keys with one hash, as an attacker makes them
#include "tarrow/ptree.h"
#include "tarrow/yaml.h"

namespace {

// Groups of settings-like mappings with sequences of small records: the
// shapes the engine's settings and menu files use, scaled up to ~1 MB.
std::string generate_document()
{
    std::string text;
    for (int group = 0; group < 250; ++group) {
        text += "group_" + std::to_string(group) + ":\n";
        text += "  name: \"Group number " + std::to_string(group) + "\"\n";
        text += "  enabled: true\n";
        text += "  limits: {low: -1.5, high: 2.25, step: 0.125}\n";
        text += "  items:\n";
        for (int item = 0; item < 24; ++item) {
            text += "    - id: " + std::to_string(group * 100 + item) + "\n";
            text += "      label: button label " + std::to_string(item) + "\n";
            text += "      position: {x: 0." + std::to_string(item) + ", y: -0.25}\n";
            text += "      action:\n";
            text += "        service: menu.set_active_screen\n";
            text += "        argv: [main, screen_" + std::to_string(item) + "]\n";
        }
    }
    return text;
}

// The generated document in a temporary file, removed at exit.
class document_file {
public:
    document_file()
    {
        char pattern[] = "/tmp/tarrow-bench-yaml-XXXXXX";
        int fd = mkstemp(pattern);
        if (fd < 0) {
            abort();
        }
        path_ = pattern;
        const std::string text = generate_document();
        size_ = text.size();
        if (write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
            abort();
        }
        close(fd);
    }
    ~document_file() { unlink(path_.c_str()); }

    const char* path() const { return path_.c_str(); }
    size_t size() const { return size_; }

private:
    std::string path_;
    size_t size_ = 0;
};

const document_file& document()
{
    static const document_file file;
    return file;
}

void BM_PtreeGetNodeThreeSegments(benchmark::State& state)
{
    ptree* root = ptree_create(nullptr);
    for (int a = 0; a < 16; ++a) {
        for (int b = 0; b < 16; ++b) {
            for (int c = 0; c < 16; ++c) {
                const std::string path = "node" + std::to_string(a) + ".child" + std::to_string(b) + ".leaf" +
                                         std::to_string(c);
                ptree_add_node(root, path.c_str(), nullptr);
            }
        }
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(ptree_get_node(root, "node7.child11.leaf3"));
    }
    ptree_destroy(root);
}
BENCHMARK(BM_PtreeGetNodeThreeSegments);

void BM_YamlLoad(benchmark::State& state)
{
    yaml_init();
    for (auto _ : state) {
        ptree* loaded = yaml_load(document().path());
        if (loaded == nullptr) {
            state.SkipWithError("yaml_load failed");
            break;
        }
        yaml_destroy(loaded);
    }
    yaml_deinit();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * document().size()));
}
BENCHMARK(BM_YamlLoad)->Unit(benchmark::kMillisecond);

// Loads a document of state.range(0) entries, each line made by line(i)
// after the header; the time should grow with n log n at most. Only the
// load is timed; destroying the document is reported as destroy_ms.
template <typename Line> void load_entries(benchmark::State& state, const std::string& header, Line line)
{
    const size_t n = static_cast<size_t>(state.range(0));
    std::string text = header;
    for (size_t i = 0; i < n; ++i) {
        text += line(i);
    }
    yaml_init();
    double destroy_seconds = 0;
    for (auto _ : state) {
        FILE* in = fmemopen(const_cast<char*>(text.data()), text.size(), "rb");
        ptree* loaded = yaml_load_from_stream(in);
        fclose(in);
        state.PauseTiming();
        const auto start = std::chrono::steady_clock::now();
        yaml_destroy(loaded);
        destroy_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.ResumeTiming();
        if (loaded == nullptr) {
            state.SkipWithError("the load failed");
            break;
        }
    }
    yaml_deinit();
    state.counters["destroy_ms"] = benchmark::Counter(destroy_seconds * 1000, benchmark::Counter::kAvgIterations);
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_YamlLoadMappingKeys(benchmark::State& state)
{
    load_entries(state, "", [](size_t i) { return "k" + std::to_string(i) + ": v\n"; });
}
BENCHMARK(BM_YamlLoadMappingKeys)
    ->RangeMultiplier(10)
    ->Range(100000, 1000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

// Dotted keys all land below one node.
void BM_YamlLoadDottedKeys(benchmark::State& state)
{
    load_entries(state, "", [](size_t i) { return "a.k" + std::to_string(i) + ": v\n"; });
}
BENCHMARK(BM_YamlLoadDottedKeys)
    ->RangeMultiplier(10)
    ->Range(100000, 1000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

void BM_YamlLoadSequenceItems(benchmark::State& state)
{
    load_entries(state, "s:\n", [](size_t i) { return "  - v" + std::to_string(i) + "\n"; });
}
BENCHMARK(BM_YamlLoadSequenceItems)
    ->RangeMultiplier(10)
    ->Range(100000, 1000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

// Every key of the mapping has the same hash.
void BM_YamlLoadCollidingKeys(benchmark::State& state)
{
    static const std::vector<std::string> keys = tarrow_test::colliding_keys(17, "k");
    if (static_cast<size_t>(state.range(0)) > keys.size()) {
        state.SkipWithError("not that many colliding keys");
        return;
    }
    load_entries(state, "", [](size_t i) { return keys[i] + ": v\n"; });
}
BENCHMARK(BM_YamlLoadCollidingKeys)
    ->RangeMultiplier(8)
    ->Range(16384, 131072)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

void BM_LibyamlEventsOnly(benchmark::State& state)
{
    for (auto _ : state) {
        FILE* in = fopen(document().path(), "rb");
        yaml_parser_t parser;
        yaml_parser_initialize(&parser);
        yaml_parser_set_input_file(&parser, in);
        yaml_event_t event;
        bool done = false;
        while (!done) {
            if (!yaml_parser_parse(&parser, &event)) {
                state.SkipWithError("libyaml parse failed");
                break;
            }
            done = event.type == YAML_STREAM_END_EVENT;
            yaml_event_delete(&event);
        }
        yaml_parser_delete(&parser);
        fclose(in);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * document().size()));
}
BENCHMARK(BM_LibyamlEventsOnly)->Unit(benchmark::kMillisecond);

void BM_YamlCppLoadFile(benchmark::State& state)
{
    for (auto _ : state) {
        YAML::Node loaded = YAML::LoadFile(document().path());
        benchmark::DoNotOptimize(loaded);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * document().size()));
}
BENCHMARK(BM_YamlCppLoadFile)->Unit(benchmark::kMillisecond);

} // namespace
