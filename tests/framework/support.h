// Shared by the framework tests: a fixture that starts and ends the
// framework around each test, plugin lists given as YAML text, and the
// lines a piece of code writes to standard error.
#ifndef TARROW_TESTS_FRAMEWORK_SUPPORT_H
#define TARROW_TESTS_FRAMEWORK_SUPPORT_H

#include <gtest/gtest.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "capture_stderr.h"
#include "quenby/quenby.h"
#include "tarrow/yaml.h"

namespace test {

using tarrow_test::capture_stderr;
using tarrow_test::lines_of;

// Runs body with standard error captured; returns its lines.
template <typename F> std::vector<std::string> stderr_lines(F body) { return tarrow_test::capture_stderr_lines(body); }

// A YAML document parsed from text (destroy with yaml_destroy), or null.
inline ptree* parse(const std::string& text)
{
    FILE* stream = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
    if (stream == nullptr) {
        return nullptr;
    }
    ptree* doc = yaml_load_from_stream(stream);
    fclose(stream);
    return doc;
}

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

// Whether the module file of a test plugin is mapped in this process.
bool module_is_loaded(const char* name);

class framework : public testing::Test {
protected:
    void SetUp() override
    {
        yaml_init();
        game_init();
        ASSERT_EQ(plugins_set_directory(TEST_MODULE_DIR), 1);
        games_set_frame_rate(0);
    }

    void TearDown() override
    {
        /* What the plugins left running logs on the way out. */
        tarrow_test::capture_stderr(game_deinit);
        yaml_deinit();
        games_set_frame_rate(60);
    }
};

}

#endif
