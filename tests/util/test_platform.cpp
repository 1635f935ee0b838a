// Tests of the platform helpers: whole-file loads, directory listings,
// dynamic libraries (with real test modules), the monotonic clock,
// backtraces and the networking placeholders.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <errno.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "capture_stderr.h"
#include "scratch_dir.h"
#include "tarrow/linked_list.h"
#include "tarrow/platform.h"
#include "tarrow/string.h"

using tarrow_test::capture_stderr;
using tarrow_test::ScratchDir;

namespace {

// ---- whole-file loads ---------------------------------------------------

struct LoadCase {
    const char* label;
    std::string content;
    uint32_t flags;
};

class FileLoadBytes : public testing::TestWithParam<LoadCase> {};

TEST_P(FileLoadBytes, HandsOutTheBytesInOneBlock)
{
    const LoadCase& c = GetParam();
    ScratchDir dir;
    const std::string name = dir.write("file", c.content);
    void* buffer = nullptr;
    uint32_t size = 0;
    EXPECT_EQ(capture_stderr([&] { size = file_load_into_memory(name.c_str(), &buffer, c.flags); }), "");
    ASSERT_EQ(size, c.content.size());
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(memcmp(buffer, c.content.data(), c.content.size()), 0);
    if ((c.flags & FILE_LOAD_BINARY) == 0) {
        EXPECT_EQ(static_cast<const char*>(buffer)[size], '\0');
    }
    free_file(buffer);
}

std::string patterned(size_t n)
{
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) {
        s[i] = static_cast<char>((i * 131u) ^ (i >> 8));
    }
    return s;
}

INSTANTIATE_TEST_SUITE_P(
    Files, FileLoadBytes,
    testing::Values(LoadCase{"Text5", "hello", 0}, LoadCase{"Binary5", std::string("h\0\xFF\r\n", 5), FILE_LOAD_BINARY},
                    LoadCase{"EmptyText", "", 0}, LoadCase{"EmptyBinary", "", FILE_LOAD_BINARY},
                    // Text mode adds the terminator only; the bytes stay as they are.
                    LoadCase{"TextVerbatim", std::string("a\r\nb\0c", 6), 0},
                    // Only bit 0 selects binary mode.
                    LoadCase{"OtherBitsText", "xyz", 0xFFFFFFFEu},
                    LoadCase{"BinaryLarge", patterned(3u << 20), FILE_LOAD_BINARY}),
    [](const testing::TestParamInfo<LoadCase>& info) { return info.param.label; });

TEST(FileLoad, MissingFileLeavesTheOutPointerAlone)
{
    ScratchDir dir;
    const std::string name = dir.path("missing.txt");
    int sentinel = 0;
    void* buffer = &sentinel;
    EXPECT_EQ(capture_stderr([&] { EXPECT_EQ(file_load_into_memory(name.c_str(), &buffer, 0), 0u); }),
              "CreateFile() failed for file \"" + name + "\"\n");
    EXPECT_EQ(buffer, &sentinel);
}

// A sysfs file is regular and reports a page's size, but reading it yields
// a few bytes: the loader must release the buffer it already handed out.
TEST(FileLoad, FailedReadReleasesTheBuffer)
{
    const std::string name = "/sys/devices/system/cpu/online";
    struct stat info;
    if (stat(name.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 64) {
        GTEST_SKIP() << name << " is not a regular file reporting a page's size here";
    }
    int sentinel = 0;
    void* buffer = &sentinel;
    EXPECT_EQ(capture_stderr([&] { EXPECT_EQ(file_load_into_memory(name.c_str(), &buffer, 0), 0u); }),
              "ReadFile() failed for file \"" + name + "\"\n");
    EXPECT_EQ(buffer, nullptr);
}

// A FIFO (which would block the open until a writer came), a directory and a
// device are refused before they are opened for reading.
TEST(FileLoad, RefusesWhatIsNotARegularFile)
{
    ScratchDir dir;
    const std::string fifo = dir.path("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0) << strerror(errno);
    dir.write("sub/entry", "x");
    for (const std::string& name : {fifo, dir.path("sub"), std::string("/dev/null")}) {
        int sentinel = 0;
        void* buffer = &sentinel;
        EXPECT_EQ(capture_stderr([&] { EXPECT_EQ(file_load_into_memory(name.c_str(), &buffer, 0), 0u); }),
                  "CreateFile() failed for file \"" + name + "\"\nerror: not a regular file\n");
        EXPECT_EQ(buffer, &sentinel) << name;
    }
    // A link to a regular file is followed.
    dir.write("real", "abc");
    dir.link("alias", dir.path("real"));
    void* buffer = nullptr;
    EXPECT_EQ(file_load_into_memory(dir.path("alias").c_str(), &buffer, 0), 3u);
    EXPECT_STREQ(static_cast<const char*>(buffer), "abc");
    free_file(buffer);
}

TEST(FileLoad, RefusesAFileBeyondThirtyTwoBits)
{
    ScratchDir dir;
    const std::string name = dir.write("huge", "");
    // Sparse: no blocks are written.
    ASSERT_EQ(truncate(name.c_str(), (5ll << 30)), 0);
    int sentinel = 0;
    void* buffer = &sentinel;
    EXPECT_EQ(capture_stderr([&] { EXPECT_EQ(file_load_into_memory(name.c_str(), &buffer, FILE_LOAD_BINARY), 0u); }),
              "GetFileSize() returned a file larger than a 32-bit integer, file \"" + name + "\"\n");
    EXPECT_EQ(buffer, &sentinel);
}

// ---- directory listings -------------------------------------------------

// Pops every string off the list (they are owned by the caller), in order.
std::vector<std::string> drain(list* l)
{
    std::vector<std::string> names;
    while (l->count != 0) {
        char* s = static_cast<char*>(list_erase_node(l, l->head));
        names.push_back(s != nullptr ? s : "(null)");
        free_string(s);
    }
    return names;
}

TEST(DirectoryListing, AppendsPlainFilesOnly)
{
    ScratchDir dir;
    dir.write("a.vsh", "v");
    dir.write("a.fsh", "f");
    dir.write(".hidden", "");
    dir.mkdir("sub");
    dir.write("sub/nested.vsh", "n");
    ASSERT_EQ(symlink(dir.path("a.vsh").c_str(), dir.path("to_file").c_str()), 0);
    ASSERT_EQ(symlink(dir.path("sub").c_str(), dir.path("to_dir").c_str()), 0);
    ASSERT_EQ(symlink(dir.path("gone").c_str(), dir.path("dangling").c_str()), 0);
    ASSERT_EQ(mkfifo(dir.path("pipe").c_str(), 0600), 0);

    list files;
    list_init_list(&files);
    char before[] = "kept";
    ASSERT_NE(list_push(&files, before), nullptr);

    EXPECT_EQ(capture_stderr([&] { EXPECT_EQ(get_directory_listing(&files, dir.prefix().c_str()), 1); }), "");
    ASSERT_GE(files.count, 1u);
    EXPECT_EQ(list_erase_node(&files, files.head), before);

    std::vector<std::string> names = drain(&files);
    std::sort(names.begin(), names.end());
    const std::vector<std::string> expected = {dir.path(".hidden"), dir.path("a.fsh"), dir.path("a.vsh"),
                                               dir.path("to_file")};
    EXPECT_EQ(names, expected);
}

TEST(DirectoryListing, EmptyDirectoryAddsNothing)
{
    ScratchDir dir;
    dir.mkdir("empty");
    list files;
    list_init_list(&files);
    EXPECT_EQ(get_directory_listing(&files, dir.path("empty/").c_str()), 1);
    EXPECT_EQ(files.count, 0u);
}

TEST(DirectoryListing, MissingDirectoryIsReported)
{
    ScratchDir dir;
    const std::string missing = dir.path("missing/");
    list files;
    list_init_list(&files);
    char before[] = "kept";
    ASSERT_NE(list_push(&files, before), nullptr);
    EXPECT_EQ(capture_stderr([&] { EXPECT_EQ(get_directory_listing(&files, missing.c_str()), 0); }),
              "Error searching directory \"" + missing + "\": " + strerror(ENOENT) + "\n");
    ASSERT_EQ(files.count, 1u);
    EXPECT_EQ(files.head->data, before);
    list_clear(&files);
}

// ---- dynamic libraries --------------------------------------------------

// What dlopen / dlsym would say themselves, to compare messages exactly.
std::string dl_open_error(const char* name)
{
    void* h = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    EXPECT_EQ(h, nullptr);
    const char* text = dlerror();
    return text != nullptr ? text : "";
}

TEST(Module, OpensResolvesAndCloses)
{
    void* module = module_open(TARROW_TEST_MODULE_ANSWER);
    ASSERT_NE(module, nullptr);
    using answer_fn = int (*)(void);
    answer_fn answer = reinterpret_cast<answer_fn>(module_sym(module, "tarrow_test_module_answer"));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);
    // Loaded locally: its symbols do not join the global scope.
    EXPECT_EQ(dlsym(RTLD_DEFAULT, "tarrow_test_module_answer"), nullptr);

    const std::string message =
        capture_stderr([&] { EXPECT_EQ(module_sym(module, "tarrow_test_no_such_symbol"), nullptr); });
    void* raw = dlopen(TARROW_TEST_MODULE_ANSWER, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(dlsym(raw, "tarrow_test_no_such_symbol"), nullptr);
    EXPECT_EQ(message, std::string("Error loading plugin: ") + dlerror() + "\n");
    dlclose(raw);

    EXPECT_NE(module_close(module), 0);
}

// A library that is not there, and one with an unresolved function: every
// symbol is bound at load, so the second is refused at once instead of
// failing at its first call. Either way the loader's own reason is passed on.
TEST(Module, RefusedLoadsReportTheLoadersReason)
{
    ScratchDir dir;
    const std::string missing = dir.path("no_such_module.so");
    const struct {
        const char* path;
        const char* named; // in the reason
    } cases[] = {
        {missing.c_str(), missing.c_str()},
        {TARROW_TEST_MODULE_UNRESOLVED, "tarrow_test_missing_function"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string message = capture_stderr([&] { EXPECT_EQ(module_open(c.path), nullptr); });
        EXPECT_EQ(message, "Error loading plugin: " + dl_open_error(c.path) + "\n");
        EXPECT_NE(message.find(c.named), std::string::npos);
    }
}

TEST(Module, NullHandleIsRefused)
{
    EXPECT_EQ(module_sym(nullptr, "malloc"), nullptr);
    EXPECT_EQ(module_close(nullptr), 0);
}

// ---- clock, backtrace, networking --------------------------------------

uint64_t monotonic_us()
{
    timespec now{};
    EXPECT_EQ(clock_gettime(CLOCK_MONOTONIC, &now), 0);
    return static_cast<uint64_t>(now.tv_sec) * 1000000u + static_cast<uint64_t>(now.tv_nsec) / 1000u;
}

TEST(Clock, ReadsTheMonotonicClockInMicroseconds)
{
    const uint64_t before = monotonic_us();
    const uint64_t t1 = get_time_in_microseconds();
    const uint64_t after = monotonic_us();
    EXPECT_LE(before, t1);
    EXPECT_LE(t1, after);

    const timespec pause{0, 3 * 1000 * 1000};
    ASSERT_EQ(nanosleep(&pause, nullptr), 0);
    const uint64_t t2 = get_time_in_microseconds();
    EXPECT_GE(t2 - t1, 3000u);
}

// Calls get_backtrace from depth extra frames below the caller.
__attribute__((noinline)) uint32_t frames_at_depth(int extra)
{
    uint32_t count = 0;
    if (extra > 0) {
        count = frames_at_depth(extra - 1);
        // Keeps the recursion from becoming a jump.
        asm volatile("" ::: "memory");
        return count;
    }
    char** frames = get_backtrace(&count);
    EXPECT_NE(frames, nullptr);
    for (uint32_t i = 0; frames != nullptr && i < count; ++i) {
        EXPECT_NE(frames[i], nullptr);
        if (frames[i] != nullptr) {
            EXPECT_GT(strlen(frames[i]), 0u);
        }
    }
    free_string(frames);
    return count;
}

TEST(Backtrace, ReportsTheRealStack)
{
    const uint32_t shallow = frames_at_depth(0);
    const uint32_t deep = frames_at_depth(5);
    EXPECT_GE(shallow, 2u);
    EXPECT_EQ(deep, shallow + 5);
}

TEST(Net, PlaceholdersKeepTheirResults)
{
    EXPECT_EQ(net_init(), 1);
    EXPECT_EQ(net_host_udp(4000), 1);
    EXPECT_EQ(net_join_udp("localhost", 4000), 0);
    net_disconnect();
    net_deinit();
}

} // namespace
