// Settings files for the launcher tests: the text of one that lists test
// modules, with the framework's test module directory, and one nested too
// deep to load.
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

// A mapping nested levels deep, one key a level: deeper than the YAML layer
// goes for levels over 256.
inline std::string nested_keys(int levels)
{
    std::string text;
    for (int i = 0; i < levels; ++i) {
        text += std::string(2 * static_cast<size_t>(i), ' ') + "k" + std::to_string(i) + ":\n";
    }
    return text;
}

// The last line of every launcher run left without a plugin.
inline const char* const k_nothing_to_run = "[fatal] localhost: No plugins were loaded; nothing to run";

} // namespace tarrow_test

#endif
