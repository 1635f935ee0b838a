/* The file watch over real inotify in scratch folders: what editors do to a
 * file (write in place, rename over, delete and make again), a folder that
 * goes and comes back, a storm of writes, and notices applied by hand. The
 * kernel queues a notice before the call that caused it returns, so a poll
 * right after sees it: nothing here waits. */
#include <gmock/gmock.h>

#include <stdio.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "scratch_dir.h"
#include "watch.h"

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

class FileWatch : public testing::Test {
protected:
    void SetUp() override
    {
        w = file_watch_create();
        ASSERT_NE(w, nullptr) << "no inotify queue";
    }
    void TearDown() override { file_watch_destroy(w); }

    /* The tags a poll hands out now, in order. */
    std::vector<uint32_t> poll()
    {
        ordered_vector tags;
        ordered_vector_init_vector(&tags, sizeof(uint32_t));
        EXPECT_TRUE(file_watch_poll(w, &tags));
        std::vector<uint32_t> out(static_cast<const uint32_t*>(tags.data),
                                  static_cast<const uint32_t*>(tags.data) + tags.count);
        ordered_vector_clear_free(&tags);
        return out;
    }

    tarrow_test::ScratchDir dir;
    file_watch* w = nullptr;
};

}

TEST_F(FileWatch, EditsAsEditorsMakeThemAreSeen)
{
    const std::string menu = dir.write("cfg/menu.yml", "a");
    ASSERT_EQ(file_watch_add(w, menu.c_str(), 7), 1);
    EXPECT_THAT(poll(), IsEmpty());

    dir.write("cfg/menu.yml", "written in place");
    EXPECT_THAT(poll(), ElementsAre(7u));
    EXPECT_THAT(poll(), IsEmpty()) << "handed out once";

    const std::string scratch = dir.write("cfg/.menu.yml.swp", "renamed over");
    ASSERT_EQ(rename(scratch.c_str(), menu.c_str()), 0);
    EXPECT_THAT(poll(), ElementsAre(7u));

    ASSERT_EQ(unlink(menu.c_str()), 0);
    EXPECT_THAT(poll(), IsEmpty()) << "a deleted file keeps what was loaded";
    dir.write("cfg/menu.yml", "made again");
    EXPECT_THAT(poll(), ElementsAre(7u));

    dir.write("cfg/other.yml", "another file of the folder");
    EXPECT_THAT(poll(), IsEmpty());
}

TEST_F(FileWatch, AFolderThatGoesIsWatchedAgainWhenItIsBack)
{
    const std::string menu = dir.write("cfg/menu.yml", "a");
    ASSERT_EQ(file_watch_add(w, menu.c_str(), 3), 1);
    EXPECT_EQ(file_watch_armed_folders(w), 1u);

    std::filesystem::remove_all(dir.path("cfg"));
    EXPECT_THAT(poll(), IsEmpty());
    EXPECT_EQ(file_watch_armed_folders(w), 0u);
    EXPECT_THAT(poll(), IsEmpty()) << "still gone";

    /* Back with the file in it: the re-armed folder's file counts as changed. */
    dir.write("cfg/menu.yml", "back");
    EXPECT_THAT(poll(), ElementsAre(3u));
    EXPECT_EQ(file_watch_armed_folders(w), 1u);
    dir.write("cfg/menu.yml", "and written again");
    EXPECT_THAT(poll(), ElementsAre(3u));

    /* Moved away: the watch follows the path, not the folder. */
    ASSERT_EQ(rename(dir.path("cfg").c_str(), dir.path("old").c_str()), 0);
    EXPECT_THAT(poll(), IsEmpty());
    dir.write("old/menu.yml", "written where it no longer counts");
    EXPECT_THAT(poll(), IsEmpty());
    dir.mkdir("cfg");
    EXPECT_THAT(poll(), IsEmpty()) << "back, but without the file yet";
    dir.write("cfg/menu.yml", "c");
    EXPECT_THAT(poll(), ElementsAre(3u));
}

TEST_F(FileWatch, AStormOfWritesIsHandedOutOnce)
{
    const std::string menu = dir.write("menu.yml", "0");
    const std::string image = dir.write("title.png", "0");
    const std::string other = dir.write("second.yml", "0");
    ASSERT_EQ(file_watch_add(w, menu.c_str(), 1), 1);
    ASSERT_EQ(file_watch_add(w, image.c_str(), 1), 1);
    ASSERT_EQ(file_watch_add(w, other.c_str(), 2), 1);
    EXPECT_EQ(file_watch_armed_folders(w), 1u) << "one folder for all three";
    for (int i = 0; i < 100; ++i) {
        dir.write(i % 2 == 0 ? "menu.yml" : "title.png", std::to_string(i));
    }
    EXPECT_THAT(poll(), ElementsAre(1u)) << "one tag for its two files' hundred writes";
    EXPECT_THAT(poll(), IsEmpty());
}

TEST_F(FileWatch, DroppedTagsAndUnwatchableFoldersGiveNothing)
{
    const std::string menu = dir.write("menu.yml", "0");
    ASSERT_EQ(file_watch_add(w, menu.c_str(), 5), 1);
    ASSERT_EQ(file_watch_add(w, menu.c_str(), 6), 1);
    EXPECT_EQ(file_watch_files(w), 2u);
    file_watch_drop(w, 5);
    dir.write("menu.yml", "1");
    EXPECT_THAT(poll(), ElementsAre(6u));
    file_watch_drop(w, 6);
    EXPECT_EQ(file_watch_files(w), 0u);
    EXPECT_EQ(file_watch_armed_folders(w), 0u);
    dir.write("menu.yml", "2");
    EXPECT_THAT(poll(), IsEmpty());

    EXPECT_EQ(file_watch_add(w, dir.path("absent/menu.yml").c_str(), 8), 0);
    EXPECT_EQ(file_watch_files(w), 0u);
}

/* A reload renews its menu's watch: a write queued before the renewal (an
 * edit landing while the menu was being loaded again) is still handed out,
 * and a file the menu no longer names is dropped. Dropping and adding the
 * folder again instead ended its watch and lost the queued notice. */
TEST_F(FileWatch, ARenewedWatchKeepsAWriteQueuedDuringTheReload)
{
    const std::string menu = dir.write("menu.yml", "0");
    const std::string image = dir.write("logo.png", "0");
    ASSERT_EQ(file_watch_add(w, menu.c_str(), 3), 1);
    ASSERT_EQ(file_watch_add(w, image.c_str(), 3), 1);
    dir.write("menu.yml", "written while the reload ran");
    file_watch_renew_begin(w, 3);
    ASSERT_EQ(file_watch_add(w, menu.c_str(), 3), 1);
    file_watch_renew_end(w, 3);
    EXPECT_EQ(file_watch_files(w), 1u) << "the image the menu no longer names is dropped";
    EXPECT_EQ(file_watch_armed_folders(w), 1u);
    EXPECT_THAT(poll(), ElementsAre(3u));
    dir.write("logo.png", "1");
    EXPECT_THAT(poll(), IsEmpty());
}

TEST_F(FileWatch, NoticesAppliedByHandFollowTheVerdicts)
{
    const std::string menu = dir.write("menu.yml", "0");
    const std::string other = dir.write("sub/other.yml", "0");
    ASSERT_EQ(file_watch_add(w, menu.c_str(), 1), 1);
    ASSERT_EQ(file_watch_add(w, other.c_str(), 2), 1);
    /* The watch numbers of the two folders, in the order they were added:
     * the kernel gives a new queue 1, 2, ... */
    struct row {
        const char* label;
        watch_notice notice;
        std::vector<uint32_t> tags;
    };
    const row rows[] = {
        {"written, the watched name", {1, watch_change::written, "menu.yml"}, {1}},
        {"written, another name", {1, watch_change::written, "menu.yml~"}, {}},
        {"written in the other folder", {2, watch_change::written, "other.yml"}, {2}},
        {"created", {1, watch_change::created, "menu.yml"}, {}},
        {"removed", {2, watch_change::removed, "other.yml"}, {}},
        {"a folder no one watches", {99, watch_change::written, "menu.yml"}, {}},
        {"overflow: every file", {-1, watch_change::overflow, ""}, {1, 2}},
    };
    for (const row& r : rows) {
        file_watch_apply(w, r.notice);
        EXPECT_EQ(poll(), r.tags) << r.label;
    }
}
