/* Frames at rest counted by the GL call counter the benchmark uses
 * (bench/glcount, preloaded): the real launcher runs the bench scene for
 * two numbers of frames, and with the renderer's skip of unchanged frames
 * the frames past the first few add no draw call and no swap; with
 * renderer.skip_unchanged: false, the bench plugin's default, every frame
 * draws and swaps. */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "child_process.h"
#include "scratch_dir.h"

namespace {

/* Every call of a run, by GL function ("glcount-total" of $GLCOUNT_OUT). */
using call_counts = std::map<std::string, long>;

/* Runs the launcher in dir with glcount preloaded; the run's counts, empty
 * when it did not end well within a minute. */
call_counts counted_run(const std::string& dir)
{
    const std::string out = dir + "/glcount.out";
    std::filesystem::remove(out);
    pid_t pid = fork();
    if (pid == 0) {
        const int quiet = open("/dev/null", O_WRONLY);
        if (chdir(dir.c_str()) != 0 || setenv("LD_PRELOAD", GLCOUNT_LIBRARY, 1) != 0 ||
            setenv("GLCOUNT_OUT", out.c_str(), 1) != 0 || quiet < 0 || dup2(quiet, 1) < 0 || dup2(quiet, 2) < 0) {
            _exit(127);
        }
        execl(TARROW_LAUNCHER, TARROW_LAUNCHER, static_cast<char*>(nullptr));
        _exit(127);
    }
    call_counts counts;
    if (pid < 0 || tarrow_test::child_exit_status(&pid, 60.0) != 0) {
        if (pid > 0) {
            kill(pid, SIGKILL);
            tarrow_test::child_exit_status(&pid, 5.0);
        }
        return counts;
    }
    std::ifstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("glcount-total", 0) != 0) {
            continue;
        }
        std::istringstream fields(line.substr(13));
        std::string field;
        while (fields >> field) {
            const size_t equals = field.find('=');
            counts[field.substr(0, equals)] += atol(field.c_str() + equals + 1);
        }
    }
    return counts;
}

long draws(const call_counts& counts)
{
    long n = 0;
    for (const char* name : {"glDrawArrays", "glDrawElements", "glDrawRangeElements", "glDrawArraysInstanced",
                             "glDrawElementsInstanced", "glDrawElementsBaseVertex", "glMultiDrawArrays",
                             "glMultiDrawElements"}) {
        const auto found = counts.find(name);
        n += found != counts.end() ? found->second : 0;
    }
    return n;
}

long swaps(const call_counts& counts)
{
    const auto found = counts.find("glXSwapBuffers");
    return found != counts.end() ? found->second : 0;
}

class IdleFrames : public testing::Test {
protected:
    void SetUp() override
    {
        namespace fs = std::filesystem;
        for (const char* part : {"fx", "ttf"}) {
            fs::copy(fs::path(TARROW_GAME_DIR) / part, fs::path(m_dir.path()) / part, fs::copy_options::recursive);
        }
        m_dir.write("cfg/menu.yml", "name: bench\nstart_screen: main\nscreens:\n  - name: main\n");
    }

    /* The counts of a run of the 10-button scene for that many frames. */
    call_counts run(const std::string& renderer_settings, int frames)
    {
        m_dir.write("cfg/settings.yml", "frame_rate: 0\nstart_image: false\n" + renderer_settings +
                                            "plugins:\n  - render_module\n  - input_module\n  - menu_module\n"
                                            "  - bench_scene_module\n");
        m_dir.write("cfg/bench_scene.yml", "buttons: 10\nsprites: 0\nwarmup: 5\nframes: " + std::to_string(frames) + "\n");
        return counted_run(m_dir.path());
    }

    tarrow_test::ScratchDir m_dir;
};

TEST_F(IdleFrames, FramesAtRestDrawAndSwapNothing)
{
    const char* const on = "renderer:\n  skip_unchanged: true\n";
    const call_counts shorter = run(on, 40);
    const call_counts longer = run(on, 140);
    ASSERT_GT(swaps(shorter), 0) << "no run, or glcount saw no frame";
    ASSERT_GT(draws(shorter), 0);
    EXPECT_EQ(swaps(longer), swaps(shorter)) << "100 frames more at rest swapped";
    EXPECT_EQ(draws(longer), draws(shorter)) << "100 frames more at rest drew";
}

/* Switched off in the settings, and by the bench plugin where the settings
 * do not say: the meter times drawing. */
TEST_F(IdleFrames, WithTheSkipOffEveryFrameDrawsAndSwaps)
{
    for (const char* off : {"renderer:\n  skip_unchanged: false\n", ""}) {
        SCOPED_TRACE(*off != '\0' ? "skip_unchanged: false" : "the bench plugin's default");
        const call_counts shorter = run(off, 40);
        const call_counts longer = run(off, 140);
        ASSERT_GT(swaps(shorter), 40) << "no run, or glcount saw too few frames";
        EXPECT_EQ(swaps(longer) - swaps(shorter), 100);
        /* The 10 outlines are one draw, their captions another. */
        EXPECT_GE(draws(longer) - draws(shorter), 200);
    }
}

}
