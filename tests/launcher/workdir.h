// A fresh temporary working directory for one launcher test: files are
// written relative to it, and it is removed with everything in it.
#ifndef TARROW_TESTS_LAUNCHER_WORKDIR_H
#define TARROW_TESTS_LAUNCHER_WORKDIR_H

#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace test {

class workdir {
public:
    // enter: make it the working directory until destruction.
    explicit workdir(bool enter = true)
    {
        char pattern[] = "/tmp/tarrow_launcher_XXXXXX";
        const char* made = mkdtemp(pattern);
        path_ = made != nullptr ? made : "";
        if (enter && getcwd(previous_, sizeof previous_) != nullptr && chdir(path_.c_str()) == 0) {
            entered_ = true;
        }
    }

    ~workdir()
    {
        if (entered_ && chdir(previous_) != 0) {
            /* Nothing sensible to do: the directory is removed anyway. */
        }
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }

    workdir(const workdir&) = delete;
    workdir& operator=(const workdir&) = delete;

    const std::string& path() const { return path_; }

    void write(const std::string& relative, const std::string& text) const
    {
        const std::filesystem::path file = std::filesystem::path(path_) / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }

    void link(const std::string& relative, const std::string& target) const
    {
        std::filesystem::create_directory_symlink(target, std::filesystem::path(path_) / relative);
    }

private:
    std::string path_;
    char previous_[PATH_MAX] = {};
    bool entered_ = false;
};

// Settings text listing the test modules, with the test module directory.
inline std::string settings_with(const std::vector<std::string>& plugins, const std::string& extra = "")
{
    std::string text = "plugin_directory: " + std::string(TEST_MODULE_DIR) + "\n" + extra + "plugins:\n";
    for (const std::string& name : plugins) {
        text += "  - " + name + "\n";
    }
    return text;
}

}

#endif
