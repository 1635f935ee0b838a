// The real launcher run by an end-to-end test: a copy of the demo game in a
// scratch folder, the launcher started there with its output in
// launcher.log, its window found with xdotool, and the files and commands
// such a test reads.
#ifndef TARROW_TESTS_SUPPORT_LAUNCHED_GAME_H
#define TARROW_TESTS_SUPPORT_LAUNCHED_GAME_H

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"

namespace tarrow_test {

// The whole file, empty when it cannot be read.
inline std::string read_file(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Runs a shell command and returns its standard output.
inline std::string run(const std::string& command)
{
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return out;
    }
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe) != nullptr) {
        out += buffer;
    }
    pclose(pipe);
    return out;
}

// Copies the game's cfg, fx, menu and ttf folders into a new scratch folder
// (its path, empty when none could be made); remove it with
// std::filesystem::remove_all.
inline std::filesystem::path copy_game(const char* game_dir)
{
    char pattern[] = "/tmp/tarrow-e2e-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        return {};
    }
    const std::filesystem::path dir = pattern;
    for (const char* part : {"cfg", "fx", "menu", "ttf"}) {
        std::filesystem::copy(std::filesystem::path(game_dir) / part, dir / part,
                              std::filesystem::copy_options::recursive);
    }
    return dir;
}

// Starts the launcher with dir as its working directory, the arguments
// after its name, and its output going to dir/log_name; prepare (may be
// null) runs in the child just before the launcher replaces it. The child's
// pid, or -1.
inline pid_t start_launcher_with(const char* launcher, const std::filesystem::path& dir, const char* log_name,
                                 const std::vector<std::string>& arguments, void (*prepare)())
{
    std::vector<char*> argv{const_cast<char*>(launcher)};
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid != 0) {
        return pid;
    }
    const int log_fd = open((dir / log_name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (log_fd < 0 || chdir(dir.c_str()) != 0) {
        _exit(127);
    }
    dup2(log_fd, STDOUT_FILENO);
    dup2(log_fd, STDERR_FILENO);
    if (prepare != nullptr) {
        prepare();
    }
    execv(launcher, argv.data());
    _exit(127);
}

// start_launcher_with, its output going to dir/launcher.log; args follow the program name.
inline pid_t start_launcher(const char* launcher, const std::filesystem::path& dir, void (*prepare)(),
                            const std::vector<std::string>& args = {})
{
    return start_launcher_with(launcher, dir, "launcher.log", args, prepare);
}

// In a sanitizer build (TARROW_SANITIZED defined for the test), LeakSanitizer
// would report every block that Mesa's GLX library and software driver keep
// in their globals, because the renderer's shutdown unloads them before the
// leak check runs: preloading them keeps them mapped, so only blocks nothing
// points to are reported (our own modules are still unloaded and checked).
// Call in the child before the launcher replaces it; elsewhere it does nothing.
inline void keep_mesa_loaded()
{
#ifdef TARROW_SANITIZED
    std::string preload;
    for (const char* library :
         {"/lib/x86_64-linux-gnu/libGLX_mesa.so.0", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"}) {
        if (access(library, R_OK) == 0) {
            preload += (preload.empty() ? "" : ":") + std::string(library);
        }
    }
    setenv("LD_PRELOAD", preload.c_str(), 1);
    const char* options = getenv("ASAN_OPTIONS");
    /* The runtime then no longer comes first; it still interposes malloc. */
    const std::string asan = std::string(options != nullptr ? options : "") + ":verify_asan_link_order=0";
    setenv("ASAN_OPTIONS", asan.c_str(), 1);
#endif
}

// The X window titled "Tarrow" once it is there (xdotool waits up to 60 s), or 0.
inline unsigned long find_tarrow_window()
{
    const std::string found = run("timeout 60 xdotool search --sync --name '^Tarrow$' 2>/dev/null");
    return strtoul(found.c_str(), nullptr, 10);
}

// Kills a launcher still running and removes the scratch folder.
inline void end_launched_game(pid_t* pid, const std::filesystem::path& dir)
{
    if (*pid > 0) {
        kill(*pid, SIGKILL);
        waitpid(*pid, nullptr, 0);
        *pid = -1;
    }
    std::error_code ignored;
    if (!dir.empty()) {
        std::filesystem::remove_all(dir, ignored);
    }
}

} // namespace tarrow_test

#endif
