// Allocation failures of the launcher, walked through the allocation hook:
// init_game reading a settings file from a scratch directory fails each of
// its allocations in turn; every run says what went wrong and leaves the games
// as init_game's result promises, and a second, unfailed set-up succeeds.
// Also the flags record of argv_parse.
#include <gtest/gtest.h>

#include <string>

#include "argv.h"
#include "fault_walk.h"
#include "launcher_fixture.h"

namespace {

using tarrow_test::FaultRun;
using tarrow_test::run_failing;

class InitGameFaults : public tarrow_test::LauncherFixture {
protected:
    void SetUp() override
    {
        LauncherFixture::SetUp();
        dir->write("cfg/settings.yml",
                   tarrow_test::settings_with({"menu_stub", "rec_a"}, "frame_rate: 30\ninput:\n  up: [W, Up]\n"));
    }
};

TEST_F(InitGameFaults, EachFailedAllocationIsReportedAndTheGamesAreAsTheResultSays)
{
    bool ready = false;
    const FaultRun clean = run_failing(0, [&] { ready = init_game(0); });
    ASSERT_TRUE(ready) << clean.messages;
    ASSERT_EQ(games_get_frame_rate(), 30u);
    ASSERT_STREQ(yaml_get_value(game_get_setting_node(game_get("localhost"), "input"), "up.1"), "Up");
    // The settings document is read right after the host game is made; the
    // YAML layer drops an entry it cannot store without a message of its own,
    // so only failures inside that read may go unreported.
    forget();
    const uint64_t before_settings = run_failing(0, [] { game_create("localhost", GAME_MODE_HOST); }).attempted;
    forget();
    ptree* doc = nullptr;
    const uint64_t settings = run_failing(0, [&] { doc = yaml_load("cfg/settings.yml"); }).attempted;
    yaml_destroy(doc);

    uint64_t refused = 0;
    const uint64_t total = tarrow_test::walk_failures(
        [&] { forget(); }, [&] { ready = init_game(0); },
        [&](const FaultRun& run) {
            SCOPED_TRACE("allocation " + std::to_string(run.n) + ":\n" + run.messages);
            game* host = game_get("localhost");
            game* client = game_get("localclient");
            if (!run.failed()) {
                EXPECT_TRUE(ready);
                EXPECT_EQ(run.messages, clean.messages);
                return;
            }
            if (ready) {
                ASSERT_NE(client, nullptr);
                EXPECT_EQ(game_get_host(client), host);
            } else {
                ++refused;
                EXPECT_EQ(client, nullptr);
                if (host == nullptr) {
                    EXPECT_EQ(g_settings_doc, nullptr) << "dropped with the game";
                }
            }
            const bool in_settings = run.n > before_settings && run.n <= before_settings + settings;
            if (!in_settings) {
                EXPECT_TRUE(tarrow_test::any_reports_no_memory(tarrow_test::lines_of(run.messages)));
            }
            forget();
            const FaultRun again = run_failing(0, [&] { ready = init_game(0); });
            EXPECT_TRUE(ready) << "a second try";
            EXPECT_EQ(again.messages, clean.messages);
        });
    EXPECT_EQ(total, clean.attempted);
    EXPECT_GT(settings, 0u);
    EXPECT_GT(refused, 0u);
}

TEST(ArgvFaults, AFlagsRecordWithoutMemoryIsReportedAndNull)
{
    char program[] = "launcher";
    char* argv[] = {program, nullptr};
    argv_flags* flags = nullptr;
    const FaultRun run = run_failing(1, [&] { flags = argv_parse(1, argv); });
    EXPECT_EQ(flags, nullptr);
    EXPECT_EQ(run.messages, "[critical] malloc() failed in argv_parse() - not enough memory\n");
}

}
