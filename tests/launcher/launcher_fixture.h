// A launcher test's surroundings: the launcher's layers started in a fresh
// scratch working directory, and the way back to a framework without games
// or settings between two game set-ups.
#ifndef TARROW_TESTS_LAUNCHER_LAUNCHER_FIXTURE_H
#define TARROW_TESTS_LAUNCHER_LAUNCHER_FIXTURE_H

#include <gtest/gtest.h>

#include <memory>

#include "capture_stderr.h"
#include "init.h"
#include "quenby/quenby.h"
#include "tarrow/yaml.h"
#include "workdir.h"

namespace test {

class LauncherFixture : public testing::Test {
protected:
    void SetUp() override
    {
        dir = std::make_unique<test::workdir>();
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
        tarrow_test::capture_stderr([] {
            yaml_destroy(g_settings_doc);
            g_settings_doc = nullptr;
            game_deinit();
            game_init();
        });
        init_set_config_file(nullptr);
        games_set_frame_rate(60);
    }

    std::unique_ptr<test::workdir> dir;
};

}

#endif
