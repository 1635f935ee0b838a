/* Per-game records: one per game under the hash of the plugin name, set up
 * before they are filed and released when they go; a second record for one
 * game is refused; the key is kept or reset as the plugin chooses. */
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "capture_stderr.h"
#include "plugin_game.h"
#include "plugin_record.h"
#include "tarrow/hash.h"

namespace {

// Drives per_game_create, per_game_find and per_game_destroy on games made by the PluginGames
// fixture. Each test builds a per_game value around the fixture's key, so creating a record writes
// the key through a pointer and the test can read it back. setup stores the game in the record and
// release counts in g_releases, which is how the callbacks become visible. The live count is
// checked beside the lookups.
struct test_record {
    struct game* game;
};

int g_releases = 0;

void setup(test_record* record, game* g) { record->game = g; }

void release(test_record*) { ++g_releases; }

const char* const k_name = "scaffold_test";

class PerGameRecord : public tarrow_test::PluginGames {
protected:
    void SetUp() override
    {
        PluginGames::SetUp();
        // The count is a global that outlives each fixture object; without this reset the exact
        // counts expected below would depend on which tests ran before.
        g_releases = 0;
        key = 0;
    }

    // The value points at the fixture's key, so it must not outlive the test that asked for it.
    per_game<test_record> records(key_lifetime lifetime) { return {k_name, &key, lifetime, setup, release}; }

    uint32_t key = 0;
};

}

TEST_F(PerGameRecord, EachGameHasItsOwnUnderOneKey)
{
    per_game<test_record> kind = records(key_lifetime::kept);
    game* first = make_game();
    game* second = make_game();
    test_record* a = per_game_create(kind, first);
    test_record* b = per_game_create(kind, second);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(key, hash_jenkins_oaat(k_name, static_cast<int32_t>(strlen(k_name))));
    // Looks in the game's own map, past per_game_find, to show that the key alone reaches the
    // record.
    EXPECT_EQ(map_find(&first->plugin_globals, key), a);
    EXPECT_EQ(map_find(&second->plugin_globals, key), b);
    EXPECT_EQ(a->game, first); /* set up before it was filed */
    EXPECT_EQ(kind.live, 2u);

    per_game_destroy(kind, first);
    EXPECT_EQ(per_game_find(kind, first), nullptr);
    EXPECT_EQ(per_game_find(kind, second), b);
    EXPECT_EQ(g_releases, 1);
    per_game_destroy(kind, first); /* none left there: nothing */
    EXPECT_EQ(g_releases, 1);
    per_game_destroy(kind, second);
    EXPECT_EQ(kind.live, 0u);
    EXPECT_EQ(per_game_find(kind, nullptr), nullptr);
}

TEST_F(PerGameRecord, ASecondRecordForOneGameIsRefused)
{
    per_game<test_record> kind = records(key_lifetime::reset_with_last_record);
    game* g = make_game();
    test_record* first = per_game_create(kind, g);
    ASSERT_NE(first, nullptr);
    // Starts as the first record, so a null afterwards can only come from the refused call.
    test_record* second = first;
    const std::vector<std::string> log = tarrow_test::capture_stderr_lines([&] { second = per_game_create(kind, g); });
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{
                       "[error] scaffold-1/scaffold_test: The plugin is already initialised for this game"}));
    EXPECT_EQ(per_game_find(kind, g), first);
    EXPECT_EQ(kind.live, 1u);
    EXPECT_EQ(g_releases, 0); /* nothing was made to release */
    per_game_destroy(kind, g);
}

TEST_F(PerGameRecord, TheKeyIsKeptOrGoesWithTheLastRecord)
{
    struct lifetime_case {
        key_lifetime lifetime;
        bool key_after_last;
    };
    const lifetime_case cases[] = {{key_lifetime::kept, true}, {key_lifetime::reset_with_last_record, false}};
    for (const lifetime_case& c : cases) {
        // The kept case leaves a key behind; starting each case from 0 shows that creation filled
        // it in.
        key = 0;
        per_game<test_record> kind = records(c.lifetime);
        game* first = make_game();
        game* second = make_game();
        per_game_create(kind, first);
        per_game_create(kind, second);
        // Remembered while both records exist, to be compared once one of them is gone.
        const uint32_t filed_under = key;
        per_game_destroy(kind, first);
        EXPECT_EQ(key, filed_under); /* the other game's record stays reachable */
        ASSERT_NE(per_game_find(kind, second), nullptr);
        per_game_destroy(kind, second);
        EXPECT_EQ(key != 0, c.key_after_last);
        EXPECT_EQ(per_game_find(kind, second), nullptr);
    }
}
