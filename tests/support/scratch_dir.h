// A private directory under /tmp for one test, removed with everything in it
// when the test ends, optionally the working directory meanwhile, and small
// helpers to put files into it.
#ifndef TARROW_TESTS_SUPPORT_SCRATCH_DIR_H
#define TARROW_TESTS_SUPPORT_SCRATCH_DIR_H

#include <gtest/gtest.h>

#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace tarrow_test {

class ScratchDir {
public:
    // enter: make it the working directory until destruction.
    explicit ScratchDir(bool enter = false)
    {
        char pattern[] = "/tmp/tarrow-test-XXXXXX";
        if (mkdtemp(pattern) == nullptr) {
            ADD_FAILURE() << "mkdtemp failed";
            return;
        }
        m_path = pattern;
        if (enter && getcwd(m_previous, sizeof m_previous) != nullptr && chdir(m_path.c_str()) == 0) {
            m_entered = true;
        }
    }
    ~ScratchDir()
    {
        if (m_entered && chdir(m_previous) != 0) {
            /* Nothing sensible to do: the directory is removed anyway. */
        }
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::string& path() const { return m_path; }
    // The directory with a trailing separator, as directory texts are given.
    std::string prefix() const { return m_path + "/"; }
    std::string path(const std::string& name) const { return prefix() + name; }

    // Writes bytes to name (making the folders on the way) and returns its full path.
    std::string write(const std::string& name, const std::string& bytes) const
    {
        const std::filesystem::path full = std::filesystem::path(m_path) / name;
        std::filesystem::create_directories(full.parent_path());
        std::ofstream out(full, std::ios::binary);
        EXPECT_TRUE(out.good()) << full;
        out << bytes;
        return full.string();
    }

    std::string mkdir(const std::string& name) const
    {
        const std::string full = path(name);
        EXPECT_TRUE(std::filesystem::create_directory(full)) << full;
        return full;
    }

    void link(const std::string& name, const std::string& target) const
    {
        std::filesystem::create_directory_symlink(target, std::filesystem::path(m_path) / name);
    }

private:
    std::string m_path;
    char m_previous[PATH_MAX] = {};
    bool m_entered = false;
};

} // namespace tarrow_test

#endif
