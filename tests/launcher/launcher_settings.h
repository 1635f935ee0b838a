// Settings files for the launcher tests: the text of one that lists test
// modules, with the framework's test module directory.
#ifndef TARROW_TESTS_LAUNCHER_LAUNCHER_SETTINGS_H
#define TARROW_TESTS_LAUNCHER_LAUNCHER_SETTINGS_H

#include <string>
#include <vector>

namespace tarrow_test {

// Settings text listing the test modules, with the test module directory;
// extra goes between the two.
inline std::string settings_with(const std::vector<std::string>& plugins, const std::string& extra = "")
{
    std::string text = "plugin_directory: " + std::string(TEST_MODULE_DIR) + "\n" + extra + "plugins:\n";
    for (const std::string& name : plugins) {
        text += "  - " + name + "\n";
    }
    return text;
}

} // namespace tarrow_test

#endif
