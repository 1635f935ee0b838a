// A launcher test's surroundings: the launcher's layers started in a fresh
// scratch working directory, and the way back to a framework without games
// or settings between two game set-ups.
#ifndef TARROW_TESTS_LAUNCHER_LAUNCHER_FIXTURE_H
#define TARROW_TESTS_LAUNCHER_LAUNCHER_FIXTURE_H

#include <gtest/gtest.h>

#include <stdlib.h> /* unsetenv */

#include <memory>

#include "capture_stderr.h"
#include "init.h"
#include "launcher_settings.h"
#include "quenby/quenby.h"
#include "scratch_dir.h"
#include "tarrow/yaml.h"

namespace tarrow_test {

class LauncherFixture : public testing::Test {
protected:
    void SetUp() override
    {
        unsetenv("TARROW_PLUGIN_PATH"); /* its folders would join every search */
        dir = std::make_unique<ScratchDir>(true);
        init();
    }

    void TearDown() override
    {
        forget();
        deinit();
        dir.reset();
    }

    // Back to a framework without games, as before init_game; what the
    // plugins log on the way out is dropped.
    void forget()
    {
        capture_stderr([] {
            yaml_destroy(g_settings_doc);
            g_settings_doc = nullptr;
            game_deinit();
            game_init();
        });
        init_set_config_file(nullptr);
        games_set_frame_rate(60);
    }

    std::unique_ptr<ScratchDir> dir; // the working directory meanwhile
};

} // namespace tarrow_test

#endif
