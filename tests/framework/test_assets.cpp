// The asset resolver: names found, missing and refused inside a scratch game
// folder with links and a FIFO, the order of several folders, the default
// folders (the working directory and <executable dir>/../share/tarrow, as a
// probe program in a staged install sees them), and its allocations.
#include <gmock/gmock.h>
#include <stdio.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "capture_stderr.h"
#include "fault_walk.h"
#include "quenby/quenby.h"
#include "scratch_dir.h"
#include "tarrow/string.h"

namespace {

using tarrow_test::capture_stderr;
using tarrow_test::ScratchDir;
using testing::HasSubstr;

// What resolving a name gave: the path (empty when refused) and the log.
struct resolved {
    std::string path;
    std::string log;
};

resolved resolve(const std::string& name)
{
    resolved out;
    out.log = capture_stderr([&] {
        char* path = assets_resolve(nullptr, "test", name.c_str());
        out.path = path != nullptr ? path : "";
        free_string(path);
    });
    return out;
}

// A game folder with files, a sub-folder, links that stay and links that
// leave, a FIFO, and a folder beside it that no asset folder holds.
class AssetsResolve : public testing::Test {
protected:
    void SetUp() override
    {
        scratch.write("game/menu.yml", "name: main\n");
        scratch.write("game/sub/x.png", "png");
        scratch.write("outside/secret.txt", "secret");
        game = scratch.path("game");
        make_link("game/link_in", "sub");
        make_link("game/link_abs_in", game + "/sub");
        make_link("game/link_out", scratch.path("outside"));
        make_link("game/link_up", "../outside");
        make_link("game/loop", "loop");
        ASSERT_EQ(mkfifo(scratch.path("game/fifo").c_str(), 0600), 0);
        assets_clear_folders();
        ASSERT_EQ(assets_add_folder(game.c_str()), 1);
    }
    void TearDown() override { assets_clear_folders(); }

    void make_link(const std::string& name, const std::string& target)
    {
        ASSERT_EQ(symlink(target.c_str(), scratch.path(name).c_str()), 0) << name;
    }

    ScratchDir scratch;
    std::string game;
};

TEST_F(AssetsResolve, FindsNamesInsideTheFolderAndPlacesMissingOnesThere)
{
    struct found_case {
        std::string name;
        std::string path; // below the game folder
    };
    const std::vector<found_case> cases = {
        {"menu.yml", "/menu.yml"},
        {"./sub//x.png", "/sub/x.png"},
        {"sub/../menu.yml", "/menu.yml"},
        {"link_in/x.png", "/sub/x.png"},
        {"link_abs_in/x.png", "/sub/x.png"},
        {game + "/sub/x.png", "/sub/x.png"},
        {"absent.png", "/absent.png"},
        {"absent/../menu.yml", "/absent/../menu.yml"}, // as the system would fail on it
        {"menu.yml/x", "/menu.yml/x"},
    };
    for (const found_case& c : cases) {
        SCOPED_TRACE(c.name);
        const resolved r = resolve(c.name);
        EXPECT_EQ(r.path, game + c.path);
        EXPECT_EQ(r.log, "");
    }
}

// Each refusal is one line naming the name and why, and a name outside is
// refused alike whether its file exists or not.
TEST_F(AssetsResolve, RefusesNamesThatLeaveTheFolderWhateverExistsOutside)
{
    struct refused_case {
        std::string existing;
        std::string absent; // the same way out, to a file that does not exist
        const char* why;
    };
    const std::vector<refused_case> cases = {
        {"../outside/secret.txt", "../outside/none.txt", "\"..\" leads out of the asset folders"},
        {"sub/../../outside/secret.txt", "none/../../outside/none.txt", "\"..\" leads out of the asset folders"},
        {game + "/../outside/secret.txt", game + "/../outside/none.txt", "\"..\" leads out of the asset folders"},
        {scratch.path("outside/secret.txt"), scratch.path("outside/none.txt"),
         "an absolute name must lie inside an asset folder"},
        {"/etc/passwd", "/etc/no-such-file", "an absolute name must lie inside an asset folder"},
        {"link_out/secret.txt", "link_out/none.txt", "a link leads out of the asset folders"},
        {"link_up/secret.txt", "link_up/none.txt", "\"..\" leads out of the asset folders"},
    };
    for (const refused_case& c : cases) {
        for (const std::string& name : {c.existing, c.absent}) {
            SCOPED_TRACE(name);
            const resolved r = resolve(name);
            EXPECT_EQ(r.path, "");
            EXPECT_EQ(r.log, "[warning] test: Refused to open \"" + name + "\": " + c.why + "\n");
        }
    }
}

TEST_F(AssetsResolve, RefusesWhatIsNoRegularFile)
{
    const struct {
        const char* name;
        const char* why;
    } cases[] = {
        {"fifo", "it is not a regular file"},
        {"sub", "it is not a regular file"},
        {"", "it is not a regular file"},
        {"loop", "too many links"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const resolved r = resolve(c.name);
        EXPECT_EQ(r.path, "");
        EXPECT_EQ(r.log, std::string("[warning] test: Refused to open \"") + c.name + "\": " + c.why + "\n");
    }
    EXPECT_EQ(assets_resolve(nullptr, "test", nullptr), nullptr);
}

TEST(AssetsFolders, AreAskedInOrderAndAMissingFileBelongsToTheFirst)
{
    ScratchDir first;
    ScratchDir second;
    first.write("both.txt", "1");
    second.write("both.txt", "2");
    second.write("fx/only.vsh", "2");
    assets_clear_folders();
    ASSERT_EQ(assets_add_folder(first.path().c_str()), 1);
    ASSERT_EQ(assets_add_folder(second.path().c_str()), 1);
    EXPECT_EQ(resolve("both.txt").path, first.path("both.txt"));
    EXPECT_EQ(resolve("fx/only.vsh").path, second.path("fx/only.vsh"));
    EXPECT_EQ(resolve("fx/none.vsh").path, first.path("fx/none.vsh"));
    EXPECT_EQ(resolve(second.path("both.txt")).path, second.path("both.txt"));

    const std::string log = capture_stderr([&] { EXPECT_EQ(assets_add_folder(first.path("both.txt").c_str()), 0); });
    EXPECT_EQ(log, "[warning] quenby: Asset folder \"" + first.path("both.txt") + "\" is not a folder\n");
    assets_clear_folders();
}

// A name in single quotes for the shell, unless it is probe arguments already.
std::string quoted(const std::string& name)
{
    return name.find(' ') != std::string::npos ? name : "'" + name + "'";
}

// The probe program lives in <staged install>/bin with share/tarrow beside
// it; it prints what each name resolves to (or "refused").
std::string probe(const ScratchDir& game, const std::string& name)
{
    const std::string command = "cd '" + game.path() + "' && '" TARROW_ASSETS_PROBE "' " + quoted(name) + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    char buffer[512];
    while (pipe != nullptr && fgets(buffer, sizeof buffer, pipe) != nullptr) {
        out += buffer;
    }
    if (pipe != nullptr) {
        pclose(pipe);
    }
    return out;
}

// The default folders: the working directory at the first use, then the
// engine's folder beside the program.
TEST(AssetsFolders, AreTheGamesWorkingDirectoryThenTheEnginesBesideTheProgram)
{
    ScratchDir game;
    game.write("fx/both.vsh", "game");
    EXPECT_EQ(probe(game, "fx/none.vsh"), game.path("fx/none.vsh") + "\n");
    EXPECT_EQ(probe(game, "fx/both.vsh"), game.path("fx/both.vsh") + "\n");
    EXPECT_EQ(probe(game, "fx/engine.vsh"), std::string(TARROW_ASSETS_SHARE "/fx/engine.vsh\n"));
    EXPECT_EQ(probe(game, "../share/tarrow/fx/engine.vsh"), "refused\n");
}

// A game folder set stands in for the working directory among the defaults,
// also once they were taken; the engine's folder stays, and a path that is no
// folder changes nothing.
TEST(AssetsFolders, AGameFolderTakesThePlaceOfTheWorkingDirectory)
{
    ScratchDir cwd;
    ScratchDir game;
    cwd.write("fx/both.vsh", "cwd");
    game.write("fx/both.vsh", "game");
    const std::string set = "--game '" + game.path() + "' ";
    struct probe_case {
        std::string args;
        std::string out;
    };
    const probe_case cases[] = {
        {set + "fx/both.vsh fx/engine.vsh",
         "game folder 1\n" + game.path("fx/both.vsh") + "\n" TARROW_ASSETS_SHARE "/fx/engine.vsh\n"},
        {"fx/both.vsh " + set + "fx/both.vsh fx/engine.vsh",
         cwd.path("fx/both.vsh") + "\ngame folder 1\n" + game.path("fx/both.vsh") + "\n" TARROW_ASSETS_SHARE
                                   "/fx/engine.vsh\n"},
        {"--game '" + game.path("fx/both.vsh") + "' fx/both.vsh", "game folder 0\n" + cwd.path("fx/both.vsh") + "\n"},
    };
    for (const probe_case& c : cases) {
        SCOPED_TRACE(c.args);
        EXPECT_EQ(probe(cwd, c.args), c.out);
    }
}

TEST(AssetsFaults, AResolveWithoutMemoryIsReportedAndTheNextOneWorks)
{
    ScratchDir game;
    game.write("menu.yml", "name: main\n");
    const std::string expected = game.path("menu.yml");
    tarrow_test::walk_failures([] { assets_clear_folders(); },
                               [&] {
                                   assets_add_folder(game.path().c_str());
                                   char* path = assets_resolve(nullptr, "test", "menu.yml");
                                   free_string(path);
                               },
                               [&](const tarrow_test::FaultRun& run) {
                                   SCOPED_TRACE(run.messages);
                                   if (run.failed()) {
                                       EXPECT_TRUE(tarrow_test::any_reports_no_memory(
                                           tarrow_test::lines_of(run.messages)));
                                   }
                                   assets_add_folder(game.path().c_str());
                                   EXPECT_EQ(resolve("menu.yml").path, expected);
                               });
    assets_clear_folders();
}

} // namespace
