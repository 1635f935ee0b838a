// A fresh temporary working directory for one launcher test: files are
// written relative to it, and it is removed with everything in it.
#ifndef TARROW_TESTS_LAUNCHER_WORKDIR_H
#define TARROW_TESTS_LAUNCHER_WORKDIR_H

#include <string>
#include <vector>

#include "scratch_dir.h"

namespace test {

// The launcher tests' working directory: entered unless told otherwise.
class workdir : public tarrow_test::ScratchDir {
public:
    explicit workdir(bool enter = true) : ScratchDir(enter) {}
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
