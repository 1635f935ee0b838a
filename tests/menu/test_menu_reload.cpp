/* Live reload of menu files: what a notice means, which screen a reloaded
 * menu shows, a reload that replaces the menu in place and one that is
 * refused with one line, and the frame listener that loads a changed file
 * through a real inotify watch of the test's folder. */
#include <gmock/gmock.h>

#include <stdio.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "capture_stderr.h"
#include "menu_fixture.h"
#include "nav.h"
#include "reload.h"
#include "tarrow/hash.h"
#include "watch.h"

using tarrow_test::capture_stderr;
using tarrow_test::k_example_menu;
using tarrow_test::menu_line;
using testing::UnorderedElementsAre;

namespace {

uint32_t key_of(const char* name) { return hash_jenkins_oaat(name, static_cast<int32_t>(strlen(name))); }

/* The example menu with the title's Start captioned otherwise. */
std::string example_with(const std::string& from, const std::string& to)
{
    std::string text = k_example_menu;
    text.replace(text.find(from), from.size(), to);
    return text;
}

class MenuReload : public tarrow_test::MenuGame {
protected:
    /* Replaces the loaded file's text as an editor does: a new file renamed over it. */
    void edit(const std::string& yaml)
    {
        const std::string scratch = dir + "/other.yml";
        std::ofstream(scratch, std::ios::binary) << yaml;
        ASSERT_EQ(rename(scratch.c_str(), loaded_path.c_str()), 0);
    }

    /* One frame: the framework's "render", the log of it kept. */
    std::string frame()
    {
        return capture_stderr([&] { event_fire(event_get(g, "render"), nullptr); });
    }

    /* menu_reload with the log kept. */
    int reload(menu* m, std::string* out)
    {
        int replaced = 0;
        *out = capture_stderr([&] { replaced = menu_reload(m); });
        return replaced;
    }
};

}

TEST(ReloadDecision, EachChangeHasItsVerdict)
{
    struct row {
        watch_change change;
        bool load_named;
        bool load_everything;
        bool rearm;
    };
    const row rows[] = {
        {watch_change::written, true, false, false},     /* closed after writing, or renamed over */
        {watch_change::created, false, false, false},    /* its writing is still to come */
        {watch_change::removed, false, false, false},    /* the old menu stays until the file is back */
        {watch_change::folder_gone, false, false, true}, /* watched again once it exists */
        {watch_change::overflow, false, true, false},    /* anything may have changed */
        {watch_change::other, false, false, false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(static_cast<int>(r.change));
        const watch_verdict v = watch_decide(r.change);
        EXPECT_EQ(v.load_named, r.load_named);
        EXPECT_EQ(v.load_everything, r.load_everything);
        EXPECT_EQ(v.rearm, r.rearm);
    }
}

TEST_F(MenuReload, TheScreenShownIsTheOldOneWhenTheNewFileHasIt)
{
    /* The fresh menus: the example (title shown), and one without options
     * that starts nowhere. */
    menu* fresh = load(k_example_menu);
    ASSERT_NE(fresh, nullptr);
    screen* title = static_cast<screen*>(map_find(&fresh->screens, key_of("title")));
    screen* options = static_cast<screen*>(map_find(&fresh->screens, key_of("options")));
    ASSERT_NE(title, nullptr);
    ASSERT_NE(options, nullptr);
    struct row {
        const char* label;
        uint32_t old_active;
        screen* shown;
    };
    const row rows[] = {
        {"options stays options", key_of("options"), options},
        {"title stays title", key_of("title"), title},
        {"a screen the new file lacks: its start", key_of("credits"), title},
        {"none was active: its start", 0, title},
    };
    /* The old menu as menu_carry_state reads it: its shown screen's key. */
    const auto carried = [&](uint32_t old_active) {
        menu old{};
        old.record = fresh->record;
        old.active_screen = old_active != 0 ? title : nullptr; /* any screen: only its key is read */
        old.active_hash = old_active;
        menu_carry_state(&old, fresh);
        return fresh->active_screen;
    };
    for (const row& r : rows) {
        menu_show_screen(fresh, key_of("title")); /* the new file's start */
        EXPECT_EQ(carried(r.old_active), r.shown) << r.label;
    }
    screen_hide(fresh->active_screen);
    fresh->active_screen = nullptr; /* a new file without a start screen */
    EXPECT_EQ(carried(key_of("credits")), nullptr);
    EXPECT_EQ(carried(key_of("options")), options);
}

TEST_F(MenuReload, AnEditReplacesTheMenuInPlaceOnTheScreenThatWasShown)
{
    menu* m = load(k_example_menu);
    ASSERT_NE(m, nullptr);
    const uint32_t id = m->id;
    click(0.0, 0.2); /* Start: to options */
    ASSERT_THAT(renderer.visible_texts(), UnorderedElementsAre("Back"));

    edit(example_with("text: Back", "text: Return"));
    std::string out;
    EXPECT_EQ(reload(m, &out), 1);
    EXPECT_EQ(out, menu_line("progress", "Reloaded menu \"main\" from \"" + loaded_path + "\""));
    EXPECT_EQ(map_find(&record->menus, id), m) << "the same menu, under the same id";
    EXPECT_EQ(record->menus.count, 1u);
    EXPECT_THAT(renderer.visible_texts(), UnorderedElementsAre("Return"));
    EXPECT_EQ(record->buttons.count, 3u) << "the old buttons went";
    EXPECT_TRUE(renderer.unknown_ids.empty());
    click(0.0, 0.0); /* Return is bound as Back was */
    EXPECT_THAT(renderer.visible_texts(), UnorderedElementsAre("Start", "Quit"));

    /* A file without the shown screen shows its start screen. */
    edit("name: main\nstart_screen: title\nscreens:\n  - name: title\n    buttons:\n"
         "      - {text: Play, position: {x: 0, y: 0}, size: {x: 0.5, y: 0.2}}\n");
    click(0.0, 0.2); /* Start: to options, which the new file lacks */
    EXPECT_EQ(reload(m, &out), 1);
    EXPECT_THAT(renderer.visible_texts(), UnorderedElementsAre("Play"));
    EXPECT_EQ(m->screens.count, 1u);
    EXPECT_EQ(record->buttons.count, 1u);
}

TEST_F(MenuReload, ABrokenEditKeepsTheOldMenuAndSaysWhereInOneLine)
{
    struct row {
        const char* label;
        std::string yaml;
        std::string why; /* after "refused, the menu stays as it was: " */
    };
    const row rows[] = {
        {"not YAML", "name: main\nscreens: [\n  - {name: x\n", "line 3, column 3: did not find expected node content"},
        {"no screens", "name: main\n", "line 1, column 1: Failed to find \"screens\" node"},
        {"an unknown service", example_with("service: menu.set_active_screen\n          argv:\n            - main",
                                            "service: menu.nothing\n          argv:\n            - main"),
         "line 14, column 20: Tried to bind button to service \"menu.nothing\", but the service was not found."},
        {"a start screen it lacks", example_with("start_screen: title", "start_screen: nowhere"),
         "line 2, column 15: Failed to set the active screen to \"nowhere\": Screen name not found"},
    };
    menu* m = load(k_example_menu);
    ASSERT_NE(m, nullptr);
    const std::vector<std::string> shown = renderer.visible_texts();
    for (const row& r : rows) {
        SCOPED_TRACE(r.label);
        edit(r.yaml);
        std::string out;
        EXPECT_EQ(reload(m, &out), 0);
        const std::string lead = "[error] menu-test/menu: Reload of \"" + loaded_path +
                                 "\" refused, the menu stays as it was: " + r.why;
        /* One line, the YAML layer's cause included: nothing else is written. */
        EXPECT_EQ(out.substr(0, lead.size()), lead) << out;
        EXPECT_EQ(out.find('\n'), out.size() - 1) << out;
        EXPECT_EQ(renderer.visible_texts(), shown);
        EXPECT_EQ(record->buttons.count, 3u);
        EXPECT_TRUE(renderer.unknown_ids.empty());
    }
    /* A button without size: the whole line, at the button's own place. */
    edit(example_with("        size: {x: 0.6, y: 0.15}\n", ""));
    std::string out;
    EXPECT_EQ(reload(m, &out), 0);
    EXPECT_EQ(out, menu_line("error", "Reload of \"" + loaded_path +
                                          "\" refused, the menu stays as it was: line 18, column 9: Not enough data "
                                          "to create button. Need at least position and size."));
    EXPECT_EQ(renderer.visible_texts(), shown);
}

TEST_F(MenuReload, UnknownKeysDoNotStopAReload)
{
    menu* m = load(k_example_menu);
    ASSERT_NE(m, nullptr);
    edit(example_with("      - text: Quit\n", "      - text: Leave\n        tooltip: bye\n"));
    std::string out;
    EXPECT_EQ(reload(m, &out), 1) << out;
    EXPECT_EQ(out, menu_line("warning", "Unknown key \"tooltip\" in a button is ignored") +
                       menu_line("warning", "at \"" + loaded_path + "\" line 19, column 18") +
                       menu_line("progress", "Reloaded menu \"main\" from \"" + loaded_path + "\""));
    EXPECT_THAT(renderer.visible_texts(), UnorderedElementsAre("Start", "Leave"));
}

TEST_F(MenuReload, AFrameLoadsAWatchedFileThatChanged)
{
    menu* m = load(k_example_menu);
    ASSERT_NE(m, nullptr);
    ASSERT_NE(record->watch, nullptr);
    EXPECT_EQ(file_watch_files(record->watch), 1u);
    EXPECT_EQ(frame(), "") << "nothing changed";

    /* Written in place (closed after writing). */
    write_file("menu.yml", example_with("text: Start", "text: Begin"));
    EXPECT_EQ(frame(), menu_line("progress", "Reloaded menu \"main\" from \"" + loaded_path + "\""));
    EXPECT_THAT(renderer.visible_texts(), UnorderedElementsAre("Begin", "Quit"));

    /* Replaced by a rename, as editors save. */
    edit(example_with("text: Start", "text: Go"));
    frame();
    EXPECT_THAT(renderer.visible_texts(), UnorderedElementsAre("Go", "Quit"));

    /* Deleted: the menu stays; made again: loaded. */
    ASSERT_EQ(unlink(loaded_path.c_str()), 0);
    EXPECT_EQ(frame(), "");
    EXPECT_THAT(renderer.visible_texts(), UnorderedElementsAre("Go", "Quit"));
    write_file("menu.yml", example_with("text: Start", "text: Again"));
    frame();
    EXPECT_THAT(renderer.visible_texts(), UnorderedElementsAre("Again", "Quit"));

    /* A broken edit: one line, the old menu stays; the mend is loaded. */
    write_file("menu.yml", "name: main\nscreens: {\n");
    const std::string refused = frame();
    EXPECT_THAT(refused, testing::HasSubstr("refused, the menu stays as it was: line 3, column 1: "));
    EXPECT_THAT(renderer.visible_texts(), UnorderedElementsAre("Again", "Quit"));
    write_file("menu.yml", k_example_menu);
    frame();
    EXPECT_THAT(renderer.visible_texts(), UnorderedElementsAre("Start", "Quit"));

    /* Another file of the folder changes nothing. */
    write_file("other.yml", "name: other\n");
    EXPECT_EQ(frame(), "");
    unlink((dir + "/other.yml").c_str());
    EXPECT_EQ(m, map_find(&record->menus, m->id));
}

TEST_F(MenuReload, AStormOfWritesIsOneLoadPerFrame)
{
    menu* m = load(k_example_menu);
    ASSERT_NE(m, nullptr);
    /* 100 writes, a frame after every tenth: ten frames, ten loads at most. */
    uint32_t loads = 0;
    for (int i = 1; i <= 100; ++i) {
        write_file("menu.yml", example_with("text: Start", "text: Start" + std::to_string(i)));
        if (i % 10 == 0) {
            const std::string out = frame();
            for (size_t at = out.find("Reloaded menu"); at != std::string::npos; at = out.find("Reloaded menu", at + 1)) {
                ++loads;
            }
        }
    }
    EXPECT_EQ(loads, 10u);
    EXPECT_THAT(renderer.visible_texts(), UnorderedElementsAre("Start100", "Quit"));
    EXPECT_EQ(record->buttons.count, 3u);
    EXPECT_EQ(renderer.texts.size(), 3u) << "no renderer object left behind";
    EXPECT_EQ(renderer.shapes.size(), 3u);
    EXPECT_EQ(frame(), "") << "nothing is left over for the next frame";
}

TEST_F(MenuReload, TheSettingSwitchesWatchingOff)
{
    ASSERT_EQ(game_set_setting(g, "menu_watch", "false"), 1);
    menu* m = load(k_example_menu);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(record->watch, nullptr);
    write_file("menu.yml", example_with("text: Start", "text: Begin"));
    EXPECT_EQ(frame(), "");
    EXPECT_THAT(renderer.visible_texts(), UnorderedElementsAre("Start", "Quit"));
}

TEST_F(MenuReload, ADestroyedMenuIsNoLongerWatched)
{
    menu* m = load(k_example_menu);
    ASSERT_NE(m, nullptr);
    uint32_t id = m->id;
    call("menu.destroy", nullptr, std::vector<void*>{&id}.data());
    EXPECT_EQ(file_watch_files(record->watch), 0u);
    EXPECT_EQ(file_watch_armed_folders(record->watch), 0u);
    write_file("menu.yml", k_example_menu);
    EXPECT_EQ(frame(), "");
    EXPECT_EQ(record->menus.count, 0u);
}

TEST_F(MenuReload, NotedFilesAreWatchedWithTheMenu)
{
    menu* m = load(k_example_menu);
    ASSERT_NE(m, nullptr);
    write_file("other.yml", "an image, as far as the watch knows\n");
    /* What a file names (an image) is noted while it loads; noted here by hand. */
    ASSERT_EQ(menu_note_asset(m, "other.yml"), 1);
    menu_watch_stop(m);
    menu_watch_start(m);
    EXPECT_EQ(file_watch_files(record->watch), 2u);
    EXPECT_EQ(file_watch_armed_folders(record->watch), 1u) << "one folder, watched once";
    write_file("other.yml", "changed\n");
    EXPECT_EQ(frame(), menu_line("progress", "Reloaded menu \"main\" from \"" + loaded_path + "\""));
    EXPECT_EQ(file_watch_files(record->watch), 1u) << "the new file names nothing";
}

TEST_F(MenuReload, NamesOutsideTheAssetFoldersAreNotWatched)
{
    menu* m = load(k_example_menu);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(menu_note_asset(m, "../../etc/passwd"), 1);
    ASSERT_EQ(menu_note_asset(m, "/etc/hostname"), 1);
    menu_watch_stop(m);
    const std::string out = capture_stderr([&] { menu_watch_start(m); });
    EXPECT_EQ(file_watch_files(record->watch), 1u) << "only the menu file";
    EXPECT_EQ(file_watch_armed_folders(record->watch), 1u);
    EXPECT_THAT(out, testing::HasSubstr("Refused to open \"../../etc/passwd\""));
    EXPECT_THAT(out, testing::HasSubstr("Refused to open \"/etc/hostname\""));
}
