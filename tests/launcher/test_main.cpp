// The real launcher program run in a temporary working directory: its exit
// status and everything it writes, for a table of command lines and
// settings, settings files that do not load, and its clean end on SIGTERM,
// also during start-up.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h> /* mkfifo */
#include <sys/wait.h>
#include <unistd.h>

#include <limits.h> /* PATH_MAX */
#include <stdlib.h> /* realpath */

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "capture_stderr.h"
#include "launcher_settings.h"
#include "scratch_dir.h"

namespace {

using tarrow_test::k_nothing_to_run;
using tarrow_test::lines_of;
using tarrow_test::ScratchDir;
using tarrow_test::settings_with;
using lines = std::vector<std::string>;

// How long a launcher may run before the test takes it for one that never
// ends and kills it (a sanitized build is slow to start).
constexpr int k_patience_ms = 30000;

const std::string k_dir = TEST_MODULE_DIR;

struct outcome {
    int status = -1; // exit status, or -1 when the program did not exit
    std::string out;
    std::string err;
};

std::string read_all(int fd)
{
    std::string text;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = read(fd, buffer, sizeof buffer)) > 0) {
        text.append(buffer, static_cast<size_t>(n));
    }
    return text;
}

// Starts the launcher in dir with args; its standard output and error go to
// the two pipes' write ends.
pid_t start(const std::string& dir, const std::vector<std::string>& args, int out, int err)
{
    const pid_t pid = fork();
    if (pid == 0) {
        unsetenv("TARROW_PLUGIN_PATH"); /* its folders would join every search */
        if (chdir(dir.c_str()) != 0) {
            _exit(125);
        }
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        std::vector<char*> argv{const_cast<char*>(LAUNCHER_PATH)};
        for (const std::string& arg : args) {
            argv.push_back(const_cast<char*>(arg.c_str()));
        }
        argv.push_back(nullptr);
        execv(LAUNCHER_PATH, argv.data());
        _exit(126);
    }
    return pid;
}

// The exit status, or -1 when the program was ended by a signal or did not
// end in time (it is then killed).
int exit_status(pid_t pid)
{
    int status = 0;
    pid_t waited = 0;
    for (int ms = 0; (waited = waitpid(pid, &status, WNOHANG)) == 0; ms += 10) {
        if (ms >= k_patience_ms) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        usleep(10000);
    }
    if (waited != pid || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

outcome run(const std::string& dir, const std::vector<std::string>& args)
{
    /* Files, not pipes: the program may write more than a pipe holds. */
    const std::string out_path = dir + "/.stdout";
    const std::string err_path = dir + "/.stderr";
    const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const pid_t pid = start(dir, args, out, err);
    close(out);
    close(err);
    outcome result;
    result.status = exit_status(pid);
    const int out_read = open(out_path.c_str(), O_RDONLY);
    const int err_read = open(err_path.c_str(), O_RDONLY);
    result.out = read_all(out_read);
    result.err = read_all(err_read);
    close(out_read);
    close(err_read);
    return result;
}

// Expected lines; one ending in '*' only has to begin with the rest.
void expect_lines(const lines& got, const lines& expected, const std::string& what)
{
    ASSERT_EQ(got.size(), expected.size()) << what << "\n" << testing::PrintToString(got);
    for (size_t i = 0; i < got.size(); ++i) {
        const std::string& want = expected[i];
        if (!want.empty() && want.back() == '*') {
            EXPECT_EQ(got[i].rfind(want.substr(0, want.size() - 1), 0), 0u) << what << ": " << got[i];
        } else {
            EXPECT_EQ(got[i], want) << what;
        }
    }
}

// A run of k_game_settings; games is what the probe saw of the games.
lines full_run(const std::string& games)
{
    return {
        "[progress] localhost/rec_a: init",
        "[progress] localhost/rec_a: start",
        "[progress] localhost/menu_stub: menu.load cfg/menu.yml",
        "[progress] localhost/quitter: quit after 3 frames",
        "[progress] localhost/games_probe: " + games,
        "[progress] localhost/quenby: Stopped plugin \"games_probe\"",
        "[progress] localhost/quenby: Stopped plugin \"menu_stub\"",
        "[progress] localhost/quitter: stop",
        "[progress] localhost/quenby: Stopped plugin \"quitter\"",
        "[progress] localhost/rec_a: stop after 3 frames",
        "[progress] localhost/quenby: Stopped plugin \"rec_a\"",
        "[progress] localhost/rec_a: deinit",
        "[progress] rec_a: unload",
    };
}

const lines k_client_run = full_run("client game joined");
const lines k_server_run = full_run("no client game");
const char* const k_no_menu = "[warning] localhost: Service \"menu.load\" does not exist";

struct program_case {
    const char* what;
    std::vector<std::string> args;
    const char* settings_file; // null: none written
    std::string settings;
    int status;
    lines err;
    bool help;
};

const std::string k_game_settings = settings_with({"rec_a", "quitter", "menu_stub", "games_probe"});

const program_case k_programs[] = {
    {"help", {"-h"}, nullptr, "", 0, {}, true},
    {"a normal run ends when the game quits", {}, "cfg/settings.yml", k_game_settings, 0, k_client_run, false},
    {"server mode", {"-s"}, "cfg/settings.yml", k_game_settings, 0, k_server_run, false},
    {"a config file elsewhere", {"--config", "conf/game.yml"}, "conf/game.yml", k_game_settings, 0, k_client_run, false},
    {"failing plugins", {}, "cfg/settings.yml", settings_with({"missing"}), 1,
     {"Error loading plugin: *",
      "[error] localhost/quenby: Failed to load plugin \"missing\": cannot open " + k_dir + "/missing.so",
      "[error] localhost/quenby: \"missing.so\" is in none of the plugin folders: \"" + k_dir + "\", *",
      "[fatal] localhost: Couldn't start all core plugins"},
     false},
    {"-c without a file", {"-c"}, nullptr, "", 1, {"[fatal] Option \"-c\" needs a file name"}, false},
    /* Left without a plugin the loop would never end: no window, no menu. */
    {"no settings file",
     {},
     nullptr,
     "",
     1,
     {"Failed to open file \"cfg/settings.yml\"",
      "[warning] localhost: Config file \"cfg/settings.yml\" was not found. No core plugins will be loaded", k_no_menu,
      k_nothing_to_run},
     false},
    {"server mode with an empty plugin list", {"-s"}, "cfg/settings.yml", "plugins: []\n", 1, {k_no_menu, k_nothing_to_run},
     false},
};

TEST(LauncherProgram, ExitsWithTheStatusAndOutputOfEachCase)
{
    for (const program_case& c : k_programs) {
        ScratchDir dir;
        if (c.settings_file != nullptr) {
            dir.write(c.settings_file, c.settings);
        }
        const outcome result = run(dir.path(), c.args);
        EXPECT_EQ(result.status, c.status) << c.what << "\n" << result.err;
        expect_lines(lines_of(result.err), c.err, c.what);
        if (c.help) {
            EXPECT_EQ(result.out.rfind(std::string("Usage: ") + LAUNCHER_PATH + " [OPTIONS]...\n\nGeneral Options:\n", 0), 0u)
                << result.out;
            EXPECT_EQ(lines_of(result.out).size(), 7u) << result.out; // the required text's six lines and --connect
        } else {
            EXPECT_EQ(result.out, "") << c.what;
        }
    }
}

TEST(LauncherProgram, EndsCleanlyOnSigterm)
{
    ScratchDir dir;
    dir.write("cfg/settings.yml", settings_with({"rec_a", "first_frame"}));
    int err[2];
    ASSERT_EQ(pipe(err), 0);
    const int out = open("/dev/null", O_WRONLY);
    const pid_t pid = start(dir.path(), {"-s"}, out, err[1]);
    close(out);
    close(err[1]);
    /* Once the first frame is logged the run loop owns SIGTERM. */
    std::string text;
    char buffer[512];
    while (text.find("first frame\n") == std::string::npos) {
        const ssize_t n = read(err[0], buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        text.append(buffer, static_cast<size_t>(n));
    }
    kill(pid, SIGTERM);
    text += read_all(err[0]);
    close(err[0]);
    EXPECT_EQ(exit_status(pid), 0) << text;
    expect_lines(lines_of(text),
                 {
                     "[progress] localhost/rec_a: init",
                     "[progress] localhost/rec_a: start",
                     "[warning] localhost: Service \"menu.load\" does not exist",
                     "[progress] localhost/first_frame: first frame",
                     "[progress] quenby: Caught SIGTERM; ending every game",
                     "[progress] localhost/quenby: Stopped plugin \"first_frame\"",
                     "[progress] localhost/rec_a: stop after *",
                     "[progress] localhost/quenby: Stopped plugin \"rec_a\"",
                     "[progress] localhost/rec_a: deinit",
                     "[progress] rec_a: unload",
                 },
                 "SIGTERM");
}

// Settings files as a downloaded mod may bring them: each ends the launcher
// promptly with status 1, naming the file, never calling it missing.
struct hostile_settings {
    const char* what;
    std::vector<std::string> args;
    std::function<void(const ScratchDir&)> make; // puts the file in place
    std::string named;                           // the settings path as the launcher names it
};

// Bytes that are not text, the same in every run.
std::string noise(size_t size)
{
    std::string bytes(size, '\0');
    uint32_t state = 12345;
    for (char& byte : bytes) {
        state = state * 1103515245u + 12345u;
        byte = static_cast<char>(state >> 24);
    }
    return bytes;
}

const hostile_settings k_hostile[] = {
    {"random bytes", {}, [](const ScratchDir& d) { d.write("cfg/settings.yml", noise(4096)); }, "cfg/settings.yml"},
    {"a folder", {}, [](const ScratchDir& d) { d.write("cfg/settings.yml/x", ""); }, "cfg/settings.yml"},
    {"300 levels deep",
     {},
     [](const ScratchDir& d) { d.write("cfg/settings.yml", tarrow_test::nested_keys(300)); },
     "cfg/settings.yml"},
    {"a 100 MB scalar",
     {},
     [](const ScratchDir& d) { d.write("cfg/settings.yml", "title: " + std::string(100u << 20, 'a') + "\n"); },
     "cfg/settings.yml"},
    {"a device", {"-c", "/dev/zero"}, [](const ScratchDir&) {}, "/dev/zero"},
};

// What every run of hostile settings must show.
void expect_named_and_stopped(const outcome& result, const std::string& named, const std::string& what)
{
    EXPECT_EQ(result.status, 1) << what << "\n" << result.err;
    const lines err = lines_of(result.err);
    ASSERT_FALSE(err.empty()) << what;
    EXPECT_EQ(err.back(), k_nothing_to_run) << what;
    bool named_it = false;
    for (const std::string& line : err) {
        named_it = named_it || line.rfind("[error] localhost: Config file \"" + named + "\" ", 0) == 0 ||
                   line.rfind("[warning] localhost: Config file \"" + named + "\" ", 0) == 0;
        EXPECT_EQ(line.find("was not found"), std::string::npos) << what << ": " << line;
    }
    EXPECT_TRUE(named_it) << what << "\n" << result.err;
}

TEST(LauncherProgram, SettingsThatDoNotLoadEndItWithStatusOneNamingTheFile)
{
    for (const hostile_settings& c : k_hostile) {
        ScratchDir dir;
        c.make(dir);
        expect_named_and_stopped(run(dir.path(), c.args), c.named, c.what);
    }
}

// A FIFO as the settings file would block the read until something wrote
// to it: it is refused before it is opened.
TEST(LauncherProgram, AFifoAsSettingsEndsItPromptlyNamingThePath)
{
    ScratchDir dir;
    dir.mkdir("cfg");
    ASSERT_EQ(mkfifo(dir.path("cfg/settings.yml").c_str(), 0600), 0);
    const outcome result = run(dir.path(), {});
    expect_named_and_stopped(result, "cfg/settings.yml", "a FIFO");
    EXPECT_NE(result.err.find("[error] localhost: Config file \"cfg/settings.yml\" could not be loaded: it is a FIFO, "
                              "not a regular file"),
              std::string::npos)
        << result.err;
}

// A signal from a plugin's plugin_start, i.e. before the run loop: the rest
// of the start-up is skipped (no start menu) and the loop ends at its first
// step, stopping and deinitialising every plugin that started.
TEST(LauncherProgram, ASignalDuringStartUpEndsItInOrder)
{
    for (const std::string signal : {"SIGINT", "SIGTERM"}) {
        SCOPED_TRACE(signal);
        std::string module = signal == "SIGINT" ? "sigint_at_start" : "sigterm_at_start";
        ScratchDir dir;
        dir.write("cfg/settings.yml", settings_with({"rec_a", module, "menu_stub"}));
        const outcome result = run(dir.path(), {});
        EXPECT_EQ(result.status, 0) << result.err;
        expect_lines(lines_of(result.err),
                     {
                         "[progress] localhost/rec_a: init",
                         "[progress] localhost/rec_a: start",
                         "[progress] localhost/" + module + ": raising " + signal,
                         "[progress] quenby: Caught " + signal + "; ending every game",
                         "[progress] localhost/quenby: Stopped plugin \"menu_stub\"",
                         "[progress] localhost/quenby: Stopped plugin \"" + module + "\"",
                         "[progress] localhost/rec_a: stop after 0 frames",
                         "[progress] localhost/quenby: Stopped plugin \"rec_a\"",
                         "[progress] localhost/rec_a: deinit",
                         "[progress] rec_a: unload",
                     },
                     signal);
    }
}

}

// Game folders: the folder above the settings file's "cfg" folder is the
// game folder (else the working directory is); "assets" and "menu" are found inside it, and -c
// runs a game from any working directory. Paths below use @ for the scratch
// folder's real path.
struct folder_case {
    const char* what;
    const char* working;            // working directory below the scratch folder
    std::vector<std::string> args;  // after the program name
    const char* settings_file;      // below the scratch folder
    std::string extra;              // settings keys before "plugins"
    std::vector<std::string> files; // more files (empty) below the scratch folder
    lines expected;                 // lines the run logs, among others
    lines warnings;                 // every warning it logs
};

const char* const k_probe_plugins = "plugins:\n  - folder_probe\n  - menu_stub\n  - quitter\n";

const folder_case k_folders[] = {
    {"the demo layout run from its folder", "", {}, "cfg/settings.yml", "", {"fx/probe.vsh"},
     {"[progress] localhost/folder_probe: start_image unset", "[progress] localhost/folder_probe: menu_watch unset",
      "[progress] localhost/folder_probe: fx/probe.vsh at @/fx/probe.vsh",
      "[progress] localhost/menu_stub: menu.load cfg/menu.yml"},
     {}},
    {"-c naming a game's settings from another folder", "elsewhere", {"-c", "../game/cfg/settings.yml"},
     "game/cfg/settings.yml", "", {"game/fx/probe.vsh", "fx/probe.vsh"},
     {"[progress] localhost/folder_probe: fx/probe.vsh at @/game/fx/probe.vsh",
      "[progress] localhost/menu_stub: menu.load @/game/cfg/menu.yml"},
     {}},
    /* Only a cfg/ folder makes its parent the game folder. */
    {"a settings file outside a cfg folder keeps the working directory", "", {"-c", "game/settings.yml"},
     "game/settings.yml", "", {"game/fx/probe.vsh", "fx/probe.vsh"},
     {"[progress] localhost/folder_probe: fx/probe.vsh at @/fx/probe.vsh",
      "[progress] localhost/menu_stub: menu.load cfg/menu.yml"},
     {}},
    {"an asset folder, a menu file and no start image", "", {"-c", "game/cfg/settings.yml"}, "game/cfg/settings.yml",
     "assets: data\nmenu: menus/start.yml\nstart_image: off\nmenu_watch: no\n",
     {"game/data/fx/probe.vsh", "game/fx/probe.vsh"},
     {"[progress] localhost/folder_probe: start_image false", "[progress] localhost/folder_probe: menu_watch false",
      "[progress] localhost/folder_probe: fx/probe.vsh at @/game/data/fx/probe.vsh",
      "[progress] localhost/menu_stub: menu.load @/game/menus/start.yml"},
     {}},
    {"plugin folders in order, relative to the settings file", "", {}, "cfg/settings.yml",
     "plugin_directory:\n  - ../none\n  - " + k_dir + "\n", {},
     {"[progress] localhost/folder_probe: start_image unset"},
     {}},
    {"paths that leave the game folder and a yes-or-no that is neither", "", {}, "cfg/settings.yml",
     "assets: ../other\nmenu: /etc/passwd\nstart_image: maybe\nmenu_watch: sometimes\n",
     {"fx/probe.vsh", "other/fx/probe.vsh"},
     {"[progress] localhost/folder_probe: start_image unset", "[progress] localhost/folder_probe: menu_watch unset",
      "[progress] localhost/folder_probe: fx/probe.vsh at @/fx/probe.vsh",
      "[progress] localhost/menu_stub: menu.load cfg/menu.yml"},
     {"[warning] localhost: Ignored setting \"assets\": \"../other\" is not a path inside the game folder (relative, "
      "without \"..\")",
      "[warning] localhost: Ignored setting \"menu\": \"/etc/passwd\" is not a path inside the game folder (relative, "
      "without \"..\")",
      "[warning] localhost: Ignored setting \"start_image\": \"maybe\" is not true or false",
      "[warning] localhost: Ignored setting \"menu_watch\": \"sometimes\" is not true or false"}},
    /* Filed as they stand (the renderer checks them), keys it lacks refused. */
    {"the renderer's window, screenshot and renderer settings", "", {"-c", "game/cfg/settings.yml"},
     "game/cfg/settings.yml",
     "window:\n  width: 1024\n  title: \"Größe – Настройки\"\n  colour: red\nscreenshot: {folder: shots}\n"
     "renderer: {samples: 2, skip_unchanged: no, resolve_drawn: no, vsync: 1}\n",
     {"game/fx/probe.vsh"},
     {"[progress] localhost/folder_probe: window.width 1024",
      "[progress] localhost/folder_probe: window.title Größe – Настройки",
      "[progress] localhost/folder_probe: screenshot.folder shots",
      "[progress] localhost/folder_probe: renderer.samples 2",
      "[progress] localhost/folder_probe: renderer.skip_unchanged no",
      "[progress] localhost/folder_probe: renderer.resolve_drawn no",
      "[progress] localhost/folder_probe: settings_file game/cfg/settings.yml",
      "[progress] localhost/folder_probe: game_folder @/game"},
     {"[warning] localhost: Ignored setting \"window.colour\": the renderer has no such setting",
      "[warning] localhost: Ignored setting \"renderer.vsync\": the renderer has no such setting"}},
    {"a window group that is a value, a screenshot key not fit to repeat", "", {}, "cfg/settings.yml",
     "window: big\nscreenshot:\n  \"sh\\x01ot\": 1\n", {},
     {"[progress] localhost/folder_probe: settings_file cfg/settings.yml"},
     {"[warning] localhost: Ignored setting \"window\": it holds no keys such as window.width",
      "[warning] localhost: Ignored setting \"screenshot....\": the renderer has no such setting"}},
};

// text with every @ replaced by root.
std::string at_root(const std::string& text, const std::string& root)
{
    std::string out;
    for (char c : text) {
        out += c == '@' ? root : std::string(1, c);
    }
    return out;
}

TEST(LauncherProgram, TheSettingsChooseTheGameFolderItsAssetsAndItsMenu)
{
    for (const folder_case& c : k_folders) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        char real[PATH_MAX];
        ASSERT_NE(realpath(dir.path().c_str(), real), nullptr);
        const std::string root = real;
        const bool own_directory = c.extra.find("plugin_directory") != std::string::npos;
        dir.write(c.settings_file, (own_directory ? "" : "plugin_directory: " + k_dir + "\n") + c.extra + k_probe_plugins);
        for (const std::string& file : c.files) {
            dir.write(file, "");
        }
        std::filesystem::create_directories(dir.path(c.working));
        const outcome result = run(dir.path(c.working), c.args);
        EXPECT_EQ(result.status, 0) << result.err;
        const lines logged = lines_of(result.err);
        for (const std::string& line : c.expected) {
            EXPECT_NE(std::find(logged.begin(), logged.end(), at_root(line, root)), logged.end())
                << at_root(line, root) << "\n" << result.err;
        }
        lines warnings;
        for (const std::string& line : logged) {
            if (line.rfind("[warning]", 0) == 0) {
                warnings.push_back(line);
            }
        }
        EXPECT_EQ(warnings, c.warnings);
    }
}
