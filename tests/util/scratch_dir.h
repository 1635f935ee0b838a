// A private directory under /tmp for one test, removed with everything in it
// when the test ends, and small helpers to put files into it.
#ifndef TARROW_TESTS_UTIL_SCRATCH_DIR_H
#define TARROW_TESTS_UTIL_SCRATCH_DIR_H

#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

namespace tarrow_test {

class ScratchDir {
public:
    ScratchDir()
    {
        char pattern[] = "/tmp/tarrow-platform-XXXXXX";
        if (mkdtemp(pattern) == nullptr) {
            ADD_FAILURE() << "mkdtemp failed";
            return;
        }
        m_path = pattern;
    }
    ~ScratchDir()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    // The directory with a trailing separator, as directory texts are given.
    std::string prefix() const { return m_path + "/"; }
    std::string path(const std::string& name) const { return prefix() + name; }

    // Writes bytes to name and returns its full path.
    std::string write(const std::string& name, const std::string& bytes) const
    {
        const std::string full = path(name);
        FILE* out = fopen(full.c_str(), "wb");
        EXPECT_NE(out, nullptr) << full;
        if (out != nullptr) {
            EXPECT_EQ(fwrite(bytes.data(), 1, bytes.size(), out), bytes.size());
            fclose(out);
        }
        return full;
    }

    std::string mkdir(const std::string& name) const
    {
        const std::string full = path(name);
        EXPECT_TRUE(std::filesystem::create_directory(full)) << full;
        return full;
    }

private:
    std::string m_path;
};

} // namespace tarrow_test

#endif
