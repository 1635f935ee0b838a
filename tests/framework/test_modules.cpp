// Which module files the loader trusts with code: it opens one only from a
// plugin folder and a file (its real path, after every link) that no one but
// the user or root could have written, and says why it refused one.
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "scratch_dir.h"
#include "support.h"

namespace {

namespace fs = std::filesystem;
using tarrow_test::capture_stderr_lines;
using tarrow_test::load;
using tarrow_test::plugin_list;
using tarrow_test::ScratchDir;
using lines = std::vector<std::string>;

const std::string k_rec_a = std::string(TEST_MODULE_DIR) + "/rec_a.so";

// The real path of something that exists.
std::string real(const std::string& path)
{
    char out[PATH_MAX];
    EXPECT_NE(realpath(path.c_str(), out), nullptr) << path;
    return out;
}

// A copy of the rec_a module at path with the given mode.
void copy_module(const std::string& path, mode_t mode)
{
    fs::copy_file(k_rec_a, path, fs::copy_options::overwrite_existing);
    ASSERT_EQ(chmod(path.c_str(), mode), 0) << path;
}

// A layout in a scratch folder: the plugin folder "plugins" (mode 0755)
// with rec_a.so in some form, and "elsewhere" (mode 0755) for link targets.
struct layout {
    const char* what;
    std::function<void(const ScratchDir&)> make;
    // The path the refusal names and why, or null when the module loads.
    std::function<std::string(const ScratchDir&)> at_fault;
    const char* why;
};

const layout k_layouts[] = {
    {"a plain module", [](const ScratchDir& d) { copy_module(d.path("plugins/rec_a.so"), 0755); }, nullptr, nullptr},
    {"a link to a module elsewhere that only the user may write",
     [](const ScratchDir& d) {
         copy_module(d.path("elsewhere/rec_a.so"), 0644);
         fs::create_symlink(d.path("elsewhere/rec_a.so"), d.path("plugins/rec_a.so"));
     },
     nullptr, nullptr},
    {"a world-writable plugin folder",
     [](const ScratchDir& d) {
         copy_module(d.path("plugins/rec_a.so"), 0755);
         ASSERT_EQ(chmod(d.path("plugins").c_str(), 0777), 0);
     },
     [](const ScratchDir& d) { return real(d.path("plugins")); }, " is writable by others"},
    {"a group-writable module file", [](const ScratchDir& d) { copy_module(d.path("plugins/rec_a.so"), 0775); },
     [](const ScratchDir& d) { return real(d.path("plugins/rec_a.so")); }, " is writable by others"},
    {"a link to a group-writable module elsewhere",
     [](const ScratchDir& d) {
         copy_module(d.path("elsewhere/rec_a.so"), 0664);
         fs::create_symlink(d.path("elsewhere/rec_a.so"), d.path("plugins/rec_a.so"));
     },
     [](const ScratchDir& d) { return real(d.path("elsewhere/rec_a.so")); }, " is writable by others"},
    {"a link out to a module in a world-writable folder",
     [](const ScratchDir& d) {
         copy_module(d.path("elsewhere/rec_a.so"), 0755);
         ASSERT_EQ(chmod(d.path("elsewhere").c_str(), 01777), 0);
         fs::create_symlink(d.path("elsewhere/rec_a.so"), d.path("plugins/rec_a.so"));
     },
     [](const ScratchDir& d) { return real(d.path("elsewhere")); }, " is writable by others"},
    {"a plugin folder that is a link to a world-writable folder",
     [](const ScratchDir& d) {
         copy_module(d.path("elsewhere/rec_a.so"), 0755);
         ASSERT_EQ(chmod(d.path("elsewhere").c_str(), 0777), 0);
         fs::remove(d.path("plugins"));
         fs::create_directory_symlink(d.path("elsewhere"), d.path("plugins"));
     },
     [](const ScratchDir& d) { return real(d.path("elsewhere")); }, " is writable by others"},
    {"a FIFO as the module",
     [](const ScratchDir& d) { ASSERT_EQ(mkfifo(d.path("plugins/rec_a.so").c_str(), 0644), 0); },
     [](const ScratchDir& d) { return real(d.path("plugins/rec_a.so")); }, " is not a regular file"},
    {"a folder as the module", [](const ScratchDir& d) { d.mkdir("plugins/rec_a.so"); },
     [](const ScratchDir& d) { return real(d.path("plugins/rec_a.so")); }, " is not a regular file"},
    {"a link to a device as the module",
     [](const ScratchDir& d) { fs::create_symlink("/dev/zero", d.path("plugins/rec_a.so")); },
     [](const ScratchDir&) { return std::string("/dev/zero"); }, " is not a regular file"},
};

// What loading rec_a from the plugin folder of the layout logs, when the
// load gives the expected result.
lines load_from(game* host, const ScratchDir& d, bool loads)
{
    EXPECT_EQ(plugins_set_directory(d.path("plugins").c_str()), 1);
    return capture_stderr_lines([&] { EXPECT_EQ(load(host, plugin_list({"rec_a"})), loads); });
}

class ModuleTrust : public tarrow_test::HostGameFixture {};

TEST_F(ModuleTrust, OnlyModulesNoOneElseCouldHaveWrittenAreOpened)
{
    for (const layout& c : k_layouts) {
        SCOPED_TRACE(c.what);
        ScratchDir d;
        ASSERT_EQ(chmod(d.path().c_str(), 0755), 0);
        ASSERT_EQ(chmod(d.mkdir("plugins").c_str(), 0755), 0);
        ASSERT_EQ(chmod(d.mkdir("elsewhere").c_str(), 0755), 0);
        c.make(d);
        const bool loads = c.at_fault == nullptr;
        const lines logged = load_from(host, d, loads);
        if (loads) {
            EXPECT_EQ(logged, (lines{"[progress] localhost/rec_a: init", "[progress] localhost/rec_a: start"}));
            /* Unloaded again before the next layout. */
            capture_stderr_lines([&] { game_destroy(host); });
            host = game_create("localhost", GAME_MODE_HOST);
            ASSERT_NE(host, nullptr);
            continue;
        }
        /* Refused before it was opened: its constructors never ran, so
         * nothing is unloaded either. */
        EXPECT_EQ(logged, lines{"[error] localhost/quenby: Failed to load plugin \"rec_a\": " + c.at_fault(d) + c.why});
        EXPECT_EQ(plugin_get(host, "rec_a"), nullptr);
    }
}

// A file (or folder) of another user could hold anyone's code. Changing an
// owner needs root.
TEST_F(ModuleTrust, AModuleOrFolderOfAnotherUserIsRefused)
{
    constexpr uid_t k_other = 65534;
    for (const char* owned : {"plugins/rec_a.so", "plugins"}) {
        SCOPED_TRACE(owned);
        ScratchDir d;
        ASSERT_EQ(chmod(d.path().c_str(), 0755), 0);
        ASSERT_EQ(chmod(d.mkdir("plugins").c_str(), 0755), 0);
        copy_module(d.path("plugins/rec_a.so"), 0755);
        if (chown(d.path(owned).c_str(), k_other, static_cast<gid_t>(-1)) != 0) {
            GTEST_SKIP() << "changing a file's owner needs root";
        }
        EXPECT_EQ(load_from(host, d, false), lines{"[error] localhost/quenby: Failed to load plugin \"rec_a\": " +
                                                    real(d.path(owned)) + " is owned by another user"});
    }
}

// Nothing is opened in a plugin folder that is not there.
TEST_F(ModuleTrust, AMissingPluginFolderOpensNothing)
{
    ScratchDir d;
    const std::string last_folder = tarrow_test::default_plugin_folder();
    EXPECT_EQ(load_from(host, d, false),
              (lines{"[error] localhost/quenby: Failed to load plugin \"rec_a\": cannot open " + d.path("plugins/rec_a.so"),
                     "[error] localhost/quenby: \"rec_a.so\" is in none of the plugin folders: \"" + d.path("plugins") +
                         "\", \"" + last_folder + "\""}));
}

}

// Where a module is looked for: the folders set (plugins_set_directory, then
// plugins_add_directory), then those of TARROW_PLUGIN_PATH, then the default;
// the first folder holding <name>.so is the one loaded from, and it must
// pass the trust checks. Folders a, b, c, d of a scratch folder; "rec_a.so"
// in a folder is a copy of the recording module named by holds.
struct search_case {
    const char* what;
    std::vector<std::string> set;         // folders set, in order
    const char* variable;                 // TARROW_PLUGIN_PATH, folder names joined by ':' (null: unset)
    std::vector<std::string> held;        // folder:module pairs, e.g. "b:rec_b"
    const char* loaded;                   // the plugin that starts, or null when the load fails
    const char* refusal;                  // the end of the refusal line, when it fails
};

const search_case k_searches[] = {
    {"the folders set come first, in order", {"a", "b"}, "c", {"b:rec_b", "c:rec_c"}, "rec_b", nullptr},
    {"the first folder holding it wins", {"a", "b"}, nullptr, {"a:rec_a", "b:rec_b"}, "rec_a", nullptr},
    {"then the variable's folders, in order", {"a"}, "b:c", {"c:rec_c"}, "rec_c", nullptr},
    {"the variable's empty parts are skipped", {}, "::b:", {"b:rec_b"}, "rec_b", nullptr},
    {"a refused module is not replaced by a later one", {"a", "b"}, nullptr, {"a:writable", "b:rec_b"}, nullptr,
     " is writable by others"},
};

// A world-writable copy of a module stands for one anybody could have put there.
void hold(const ScratchDir& d, const std::string& pair)
{
    const std::string folder = pair.substr(0, pair.find(':'));
    const std::string module = pair.substr(pair.find(':') + 1);
    if (module == "writable") {
        copy_module(d.path(folder + "/rec_a.so"), 0777);
    } else {
        fs::copy_file(std::string(TEST_MODULE_DIR) + "/" + module + ".so", d.path(folder + "/rec_a.so"));
    }
}

class PluginFolders : public tarrow_test::HostGameFixture {
protected:
    void TearDown() override
    {
        unsetenv("TARROW_PLUGIN_PATH");
        tarrow_test::HostGameFixture::TearDown();
    }
};

TEST_F(PluginFolders, AModuleComesFromTheFirstFolderInTheSearchOrderThatHoldsIt)
{
    for (const search_case& c : k_searches) {
        SCOPED_TRACE(c.what);
        ScratchDir d;
        ASSERT_EQ(chmod(d.path().c_str(), 0755), 0);
        for (const char* folder : {"a", "b", "c", "d"}) {
            ASSERT_EQ(chmod(d.mkdir(folder).c_str(), 0755), 0);
        }
        for (const std::string& pair : c.held) {
            hold(d, pair);
        }
        ASSERT_EQ(plugins_set_directory(nullptr), 1);
        for (const std::string& folder : c.set) {
            ASSERT_EQ(plugins_add_directory(d.path(folder).c_str()), 1);
        }
        if (c.variable != nullptr) {
            std::string variable;
            for (const char* at = c.variable; *at != '\0'; ++at) {
                variable += *at == ':' ? std::string(":") : d.path(std::string(1, *at));
            }
            setenv("TARROW_PLUGIN_PATH", variable.c_str(), 1);
        } else {
            unsetenv("TARROW_PLUGIN_PATH");
        }
        bool loaded = false;
        const lines logged = capture_stderr_lines([&] { loaded = load(host, plugin_list({"rec_a"})); });
        ASSERT_FALSE(logged.empty());
        if (c.loaded != nullptr) {
            EXPECT_TRUE(loaded);
            EXPECT_EQ(logged[0], std::string("[progress] localhost/") + c.loaded + ": init");
        } else {
            EXPECT_FALSE(loaded);
            EXPECT_EQ(logged, lines{"[error] localhost/quenby: Failed to load plugin \"rec_a\": " +
                                    real(d.path("a/rec_a.so")) + c.refusal});
        }
        capture_stderr_lines([&] { game_destroy(host); });
        host = game_create("localhost", GAME_MODE_HOST);
        ASSERT_NE(host, nullptr);
    }
}

TEST_F(PluginFolders, AModuleInNoFolderIsReportedWithEveryFolderTried)
{
    ScratchDir d;
    const std::string last_folder = tarrow_test::default_plugin_folder();
    ASSERT_EQ(plugins_set_directory(d.path("a").c_str()), 1);
    ASSERT_EQ(plugins_add_directory(d.path("b/").c_str()), 1);
    setenv("TARROW_PLUGIN_PATH", (d.path("c") + ":" + d.path("d")).c_str(), 1);
    const lines logged = capture_stderr_lines([&] { EXPECT_FALSE(load(host, plugin_list({"rec_a"}))); });
    /* No folder is there, so nothing was opened. */
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_EQ(logged[0], "[error] localhost/quenby: Failed to load plugin \"rec_a\": cannot open " + d.path("a/rec_a.so"));
    EXPECT_EQ(logged[1], "[error] localhost/quenby: \"rec_a.so\" is in none of the plugin folders: \"" + d.path("a") +
                             "\", \"" + d.path("b/") + "\", \"" + d.path("c") + "\", \"" + d.path("d") + "\", \"" +
                             last_folder + "\"");
}

TEST_F(PluginFolders, SettingAFolderReplacesTheFoldersSetAndAddingOneAppends)
{
    const std::string last_folder = tarrow_test::default_plugin_folder();
    EXPECT_EQ(plugins_get_directory(), last_folder);
    EXPECT_EQ(plugins_add_directory(nullptr), 0);
    EXPECT_EQ(plugins_add_directory(""), 0);
    ASSERT_EQ(plugins_add_directory("/one"), 1);
    ASSERT_EQ(plugins_add_directory("/two"), 1);
    EXPECT_STREQ(plugins_get_directory(), "/one");
    ASSERT_EQ(plugins_set_directory("/three"), 1);
    EXPECT_STREQ(plugins_get_directory(), "/three");
    ASSERT_EQ(plugins_set_directory(TEST_MODULE_DIR), 1);
    /* Only the folder set is searched before the default: rec_a loads. */
    capture_stderr_lines([&] { EXPECT_TRUE(load(host, plugin_list({"rec_a"}))); });
    EXPECT_NE(plugin_get(host, "rec_a"), nullptr);
}
