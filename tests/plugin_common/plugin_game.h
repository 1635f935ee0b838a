/* Games for the scaffold tests: the framework set up around each test, with
 * games made on demand and destroyed by game_deinit at the end. A test takes
 * back the per-game records it filed: the games do not own them. */
#ifndef TESTS_PLUGIN_COMMON_PLUGIN_GAME_H
#define TESTS_PLUGIN_COMMON_PLUGIN_GAME_H

#include <gtest/gtest.h>

#include <string>

#include "quenby/quenby.h"

namespace tarrow_test {

class PluginGames : public testing::Test {
protected:
    void SetUp() override { game_init(); }
    void TearDown() override { game_deinit(); }

    /* A new game "scaffold-<n>", n counting from 1. */
    game* make_game()
    {
        game* g = game_create(("scaffold-" + std::to_string(++made_)).c_str(), GAME_MODE_HOST);
        EXPECT_NE(g, nullptr);
        return g;
    }

private:
    int made_ = 0;
};

} // namespace tarrow_test

#endif
