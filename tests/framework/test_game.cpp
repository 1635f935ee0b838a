// Games: names and modes, "game.quit", a client connected to its host and
// ending with it, and what destroying a game leaves.
#include <string>
#include <vector>

#include "support.h"

namespace {

using tarrow_test::capture_stderr_lines;

// The tests work on the fixture's host member, the game filed under "localhost". Further games are
// created inside each test and told apart by name, so a test that needs a second game has to
// choose a name not yet taken.
class Games : public tarrow_test::HostGameFixture {};

// The service is fetched from the client by name and run with no result slot and no arguments.
// Both games are alive, so the two checks show that the end reaches the client and leaves the host
// running.
TEST_F(Games, GameQuitEndsOnlyTheGameItIsRegisteredIn)
{
    game* client = game_create("localclient", GAME_MODE_CLIENT);
    ASSERT_NE(client, nullptr);
    service* quit = service_get(client, "game.quit");
    ASSERT_NE(quit, nullptr);
    quit->exec(quit, nullptr, nullptr);
    EXPECT_EQ(game_has_ended(client), 1);
    EXPECT_EQ(game_has_ended(host), 0);
}

// Creating a game fails with null and one logged line for a name already in use or an unknown
// mode. The twin is given a valid mode, so its refusal can only come from the name.
TEST_F(Games, NamesAndModesAreChecked)
{
    game* twin = nullptr;
    game* odd = nullptr;
    const auto lines = capture_stderr_lines([&] {
        twin = game_create("localhost", GAME_MODE_CLIENT);
        odd = game_create("odd", 3);
    });
    EXPECT_EQ(twin, nullptr);
    EXPECT_EQ(odd, nullptr);
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "[error] quenby: A game named \"localhost\" already exists",
                         "[error] quenby: Game \"odd\" was given an unknown mode",
                     }));
    // A null name and an empty one also give null. These two calls run outside the capture, so the
    // test does not pin what they log.
    EXPECT_EQ(game_create(nullptr, GAME_MODE_HOST), nullptr);
    EXPECT_EQ(game_create("", GAME_MODE_HOST), nullptr);
    // The refused calls must leave the registry as it was: "localhost" still leads to the first
    // game, and "odd" was not filed at all.
    EXPECT_EQ(game_get("localhost"), host);
    EXPECT_EQ(game_get("odd"), nullptr);
}

// An unknown name and the client's own name are tried first. Both must fail and leave the client
// without a host before the real connection is made.
TEST_F(Games, ConnectingRecordsTheHostAndTheClientEndsWithIt)
{
    game* client = game_create("localclient", GAME_MODE_CLIENT);
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(game_connect(client, "elsewhere"), 0);
    EXPECT_EQ(game_connect(client, "localclient"), 0);
    EXPECT_EQ(game_get_host(client), nullptr);
    EXPECT_EQ(game_connect(client, "localhost"), 1);
    EXPECT_EQ(game_get_host(client), host);
    EXPECT_EQ(game_get_host(host), nullptr);

    // The bystander has the same mode as the client but was not connected. It shows that ending
    // the host spreads along the connection and not to each client that exists.
    game* bystander = game_create("bystander", GAME_MODE_CLIENT);
    game_end(host);
    EXPECT_EQ(game_has_ended(client), 1);
    EXPECT_EQ(game_has_ended(bystander), 0);
}

// The connection works one way: the host's end reaches its clients, while a client's end must
// leave the host running, since other clients may depend on it.
TEST_F(Games, AClientDoesNotEndItsHost)
{
    game* client = game_create("localclient", GAME_MODE_CLIENT);
    ASSERT_EQ(game_connect(client, "localhost"), 1);
    game_end(client);
    EXPECT_EQ(game_has_ended(host), 0);
}

// Destroying a host differs from ending it. The client's link is cleared, since it would otherwise
// point at freed memory, but the client itself keeps running. The name becomes free again at once.
TEST_F(Games, ADestroyedGameIsGoneAndItsClientsForgetIt)
{
    game* client = game_create("localclient", GAME_MODE_CLIENT);
    ASSERT_EQ(game_connect(client, "localhost"), 1);
    game_destroy(host);
    EXPECT_EQ(game_get("localhost"), nullptr);
    EXPECT_EQ(game_get_host(client), nullptr);
    EXPECT_EQ(game_has_ended(client), 0);
    game* again = game_create("localhost", GAME_MODE_HOST);
    EXPECT_NE(again, nullptr);
    // A newly created game has its "render" event without any plugin being loaded, also when its
    // name was used before.
    EXPECT_NE(event_get(again, "render"), nullptr);
}

}

namespace {

// Game settings: a value per key and game, replaced when set again; bad
// keys, values and games are refused and change nothing.
TEST_F(Games, SettingsAreKeptPerGameAndReplacedWhenSetAgain)
{
    // The second game has the same mode as the first and receives no settings, so a value set on
    // the host that turned up here would mean the store is shared.
    game* other = game_create("other", GAME_MODE_HOST);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(game_get_setting(host, "start_image"), nullptr);
    // The key is set to "false", then another key is set, then the first goes to "true". Reading
    // back "true" proves replacement, and the untouched "menu" value proves the other entry
    // survived it.
    ASSERT_EQ(game_set_setting(host, "start_image", "false"), 1);
    ASSERT_EQ(game_set_setting(host, "menu", "cfg/menu.yml"), 1);
    ASSERT_EQ(game_set_setting(host, "start_image", "true"), 1);
    EXPECT_STREQ(game_get_setting(host, "start_image"), "true");
    EXPECT_STREQ(game_get_setting(host, "menu"), "cfg/menu.yml");
    EXPECT_EQ(game_get_setting(other, "start_image"), nullptr);

    struct refused {
        game* g;
        const char* key;
        const char* value;
    };
    // Each row has exactly one bad argument: no game, no key, an empty key, no value. The last
    // uses "menu", which holds a value, so the check after the loop can tell a refusal from an
    // erasure.
    const refused cases[] = {{nullptr, "start_image", "x"}, {host, nullptr, "x"}, {host, "", "x"}, {host, "menu", nullptr}};
    for (const refused& c : cases) {
        EXPECT_EQ(game_set_setting(c.g, c.key, c.value), 0);
    }
    EXPECT_STREQ(game_get_setting(host, "menu"), "cfg/menu.yml");
    EXPECT_EQ(game_get_setting(host, nullptr), nullptr);
    EXPECT_EQ(game_get_setting(nullptr, "menu"), nullptr);
    game_destroy(other);
}

// A section of the settings is kept as a copy per game and key: the caller's
// tree may go at once, a new section replaces the old one, null forgets it,
// and the texts filed under the same key stay apart.
TEST_F(Games, SettingSectionsAreCopiedPerGameAndReplaced)
{
    // Dotted paths build the tree: "input.up.0" is entry 0 of "up" below "input". The node handed
    // over is "input" itself, so the kept copy is read with paths relative to it, such as "up.0".
    ptree* doc = yaml_create();
    ASSERT_NE(doc, nullptr);
    ASSERT_NE(yaml_set_value(doc, "input.up.0", "W"), nullptr);
    ASSERT_NE(yaml_set_value(doc, "input.repeat_delay", "0.5"), nullptr);
    ASSERT_EQ(game_set_setting_node(host, "input", yaml_get_node(doc, "input")), 1);
    ASSERT_EQ(game_set_setting(host, "input", "text"), 1);
    yaml_destroy(doc);

    ptree* kept = game_get_setting_node(host, "input");
    ASSERT_NE(kept, nullptr);
    EXPECT_STREQ(yaml_get_value(kept, "up.0"), "W");
    EXPECT_STREQ(yaml_get_value(kept, "repeat_delay"), "0.5");
    EXPECT_STREQ(game_get_setting(host, "input"), "text");

    game* other = game_create("other", GAME_MODE_HOST);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(game_get_setting_node(other, "input"), nullptr);
    // A key without a section gives null, just as a game without one does.
    EXPECT_EQ(game_get_setting_node(host, "menu"), nullptr);

    ptree* replacement = yaml_create();
    ASSERT_NE(yaml_set_value(replacement, "stick", "none"), nullptr);
    ASSERT_EQ(game_set_setting_node(host, "input", replacement), 1);
    yaml_destroy(replacement);
    // The old "up.0" must be gone, which shows that a new section replaces the whole tree and is
    // not merged into it. The section is fetched again because the pointer in kept belonged to the
    // one just replaced.
    EXPECT_EQ(yaml_get_value(game_get_setting_node(host, "input"), "up.0"), nullptr);
    EXPECT_STREQ(yaml_get_value(game_get_setting_node(host, "input"), "stick"), "none");

    EXPECT_EQ(game_set_setting_node(nullptr, "input", replacement), 0);
    // A null section means "forget" only together with a usable key. With an empty or null key the
    // call is refused and returns 0.
    EXPECT_EQ(game_set_setting_node(host, "", nullptr), 0);
    EXPECT_EQ(game_set_setting_node(host, nullptr, nullptr), 0);
    ASSERT_EQ(game_set_setting_node(host, "input", nullptr), 1);
    EXPECT_EQ(game_get_setting_node(host, "input"), nullptr);
    EXPECT_STREQ(game_get_setting(host, "input"), "text");
    // Forgetting a section that was not set counts as success, so a caller need not ask first
    // whether it exists.
    EXPECT_EQ(game_set_setting_node(host, "unset", nullptr), 1);
    EXPECT_EQ(game_get_setting_node(nullptr, "input"), nullptr);
    EXPECT_EQ(game_get_setting_node(host, nullptr), nullptr);
    game_destroy(other);
}

}
