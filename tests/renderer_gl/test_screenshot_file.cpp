// GL-free tests of screenshot files: folders that would leave the game
// folder are refused (by their text, and through links), names count up
// past files already there and never replace one, and the PNG holds the
// frame top row first and opaque.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "scratch_dir.h"
#include "screenshot_file.h"
#include "stb_image_decoder.h"

namespace {

using tarrow_test::ScratchDir;

std::string real(const std::string& path)
{
    char out[PATH_MAX];
    return realpath(path.c_str(), out) != nullptr ? out : "";
}

TEST(ScreenshotFile, FoldersLeavingTheGameFolderAreRefusedByTheirText)
{
    const char* const refused[] = {"", "/tmp", "..", "../x", "a/..", "a/../b", "a/b/.."};
    for (const char* folder : refused) {
        EXPECT_NE(screenshot_folder_refusal(folder), nullptr) << folder;
    }
    const char* const fine[] = {"screenshots", "a/b", "./shots", "..hidden", "a..b", "a/.../b"};
    for (const char* folder : fine) {
        EXPECT_EQ(screenshot_folder_refusal(folder), nullptr) << folder;
    }
}

TEST(ScreenshotFile, NamesCountUpPastFilesAlreadyThereAndNeverReplaceOne)
{
    ScratchDir game;
    game.write("shots/deep/screenshot-0002.png", "keep");
    screenshot_file file;
    ASSERT_EQ(screenshot_file_open(game.path().c_str(), "shots/deep", 1, &file), nullptr);
    EXPECT_EQ(file.counter, 1u);
    EXPECT_EQ(std::string(file.path), real(game.path()) + "/shots/deep/screenshot-0001.png");
    close(file.fd);
    ASSERT_EQ(screenshot_file_open(game.path().c_str(), "shots/deep", 1, &file), nullptr);
    EXPECT_EQ(file.counter, 3u);
    close(file.fd);
    std::ifstream kept(game.path("shots/deep/screenshot-0002.png"));
    std::string text;
    kept >> text;
    EXPECT_EQ(text, "keep");

    // A folder made from nothing, parts and all.
    ASSERT_EQ(screenshot_file_open(game.path().c_str(), "new/./er", 7, &file), nullptr);
    EXPECT_EQ(file.counter, 7u);
    EXPECT_TRUE(std::filesystem::is_regular_file(game.path("new/er/screenshot-0007.png")));
    close(file.fd);
}

TEST(ScreenshotFile, LinksLeadingOutAndFilesInTheWayAreRefused)
{
    ScratchDir game;
    ScratchDir elsewhere;
    game.link("out", elsewhere.path());
    game.write("plain", "a file");
    screenshot_file file;
    const char* why = screenshot_file_open(game.path().c_str(), "out", 1, &file);
    ASSERT_NE(why, nullptr);
    EXPECT_STREQ(why, "it leads outside the game folder");
    EXPECT_EQ(file.fd, -1);
    // Nothing was made on the far side of the link, not even a folder.
    why = screenshot_file_open(game.path().c_str(), "out/inner", 1, &file);
    EXPECT_STREQ(why, "it leads outside the game folder");
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere.path()));
    EXPECT_NE(screenshot_file_open(game.path().c_str(), "plain", 1, &file), nullptr);
    EXPECT_NE(screenshot_file_open(game.path().c_str(), "/tmp", 1, &file), nullptr);
    EXPECT_NE(screenshot_file_open((game.path() + "/missing").c_str(), "shots", 1, &file), nullptr);

    // A link inside the game folder, and a dangling link where a file would go.
    game.mkdir("inside");
    game.link("alias", game.path("inside"));
    std::filesystem::create_symlink(elsewhere.path("target.png"), game.path("inside/screenshot-0001.png"));
    ASSERT_EQ(screenshot_file_open(game.path().c_str(), "alias", 1, &file), nullptr);
    EXPECT_EQ(file.counter, 2u);
    close(file.fd);
    EXPECT_FALSE(std::filesystem::exists(elsewhere.path("target.png")));
}

TEST(ScreenshotFile, ThePngHoldsTheFrameTopRowFirstAndOpaque)
{
    ScratchDir dir;
    // 3 x 2 pixels as GL reads them: the bottom row first.
    const std::vector<uint8_t> pixels = {
        10, 20, 30, 0,   40, 50, 60, 128,  70, 80, 90, 255,    // bottom row
        1, 2, 3, 4,      5, 6, 7, 8,       9, 10, 11, 12,      // top row
    };
    const std::vector<uint8_t> before = pixels;
    const std::string path = dir.path("shot.png");
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(screenshot_png_write(fd, pixels.data(), 3, 2));
    close(fd);
    EXPECT_EQ(pixels, before);
    int w = 0, h = 0, channels = 0;
    stbi_uc* png = stbi_load(path.c_str(), &w, &h, &channels, 4);
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    const std::vector<uint8_t> read(png, png + 24);
    stbi_image_free(png);
    const std::vector<uint8_t> expected = {
        1, 2, 3, 255,    5, 6, 7, 255,     9, 10, 11, 255,
        10, 20, 30, 255, 40, 50, 60, 255,  70, 80, 90, 255,
    };
    EXPECT_EQ(read, expected);
    // A write that fails says so.
    const int closed = open(path.c_str(), O_RDONLY);
    EXPECT_FALSE(screenshot_png_write(closed, pixels.data(), 3, 2));
    close(closed);
    EXPECT_FALSE(screenshot_png_write(-1, pixels.data(), 0, 2));
}

}
