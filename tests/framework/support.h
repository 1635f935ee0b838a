// Shared by the framework tests: fixtures that start and end the framework
// around each test (with or without a host game), plugin lists given as
// YAML text, and whether a test module is mapped.
#ifndef TARROW_TESTS_FRAMEWORK_SUPPORT_H
#define TARROW_TESTS_FRAMEWORK_SUPPORT_H

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h> /* unsetenv */

#include <string>
#include <vector>

#include "capture_stderr.h"
#include "quenby/quenby.h"
#include "tarrow/yaml.h"
#include "yaml_text.h" // parse

namespace tarrow_test {

// Loads the "plugins" node of the YAML text into g.
inline bool load(game* g, const std::string& yaml_text)
{
    ptree* doc = parse(yaml_text);
    EXPECT_NE(doc, nullptr) << yaml_text;
    if (doc == nullptr) {
        return false;
    }
    const bool loaded = load_plugins_from_yaml(g, yaml_get_node(doc, "plugins"));
    yaml_destroy(doc);
    return loaded;
}

// "plugins:" followed by one sequence item per name.
inline std::string plugin_list(const std::vector<std::string>& names)
{
    std::string text = "plugins:\n";
    for (const std::string& name : names) {
        text += "  - " + name + "\n";
    }
    return text;
}

// The folder searched last for modules, beside the test program; the folders
// set are forgotten.
inline std::string default_plugin_folder()
{
    EXPECT_EQ(plugins_set_directory(nullptr), 1);
    return plugins_get_directory();
}

// Whether the module file of a test plugin is mapped in this process.
bool module_is_loaded(const char* name);

// The framework started around each test, with the test modules' directory
// and no frame pacing; what the plugins log on the way out is dropped.
class FrameworkFixture : public testing::Test {
protected:
    void SetUp() override
    {
        /* Folders from the environment would join every search. */
        unsetenv("TARROW_PLUGIN_PATH");
        yaml_init();
        game_init();
        ASSERT_EQ(plugins_set_directory(TEST_MODULE_DIR), 1);
        games_set_frame_rate(0);
    }

    void TearDown() override
    {
        capture_stderr(game_deinit);
        yaml_deinit();
        games_set_frame_rate(60);
    }
};

// The same with the host game "localhost" made, which most tests work in.
class HostGameFixture : public FrameworkFixture {
protected:
    void SetUp() override
    {
        FrameworkFixture::SetUp();
        host = game_create("localhost", GAME_MODE_HOST);
        ASSERT_NE(host, nullptr);
    }

    game* host = nullptr;
};

} // namespace tarrow_test

#endif
