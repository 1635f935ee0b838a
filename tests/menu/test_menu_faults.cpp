/* The menu plugin without memory, walked over every allocation through the
 * allocation hook, with the recording stand-in renderer: loading the demo's
 * menu file (from the game directory) gives no menu, reported, or a whole
 * one whose buttons click; init and start are refused with nothing left, or
 * end whole. */
#include <gtest/gtest.h>
#include <stdio.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "button.h"
#include "decor.h"
#include "fault_walk.h"
#include "glob.h"
#include "menu.h"
#include "plugin_assets.h"
#include "reload.h"
#include "watch.h"
#include "quenby/plugin_module.h"
#include "stand_in_renderer.h"
#include "tarrow/dynamic_call.h"
#include "tarrow/platform.h"
#include "tarrow/yaml.h"

namespace {

using tarrow_test::stand_in_recorder;
using tarrow_test::stand_in_recording;
using tarrow_test::stand_in_add_peers;

using tarrow_test::FaultRun;
using tarrow_test::lines_of;

const char* const k_demo_menu = "cfg/menu.yml";
const char* const k_menu_services[] = {"menu.button_create", "menu.button_destroy", "menu.button_get_text",
                                       "menu.load",          "menu.destroy",        "menu.set_active_screen"};

std::vector<uint32_t> g_clicked;
void on_button_clicked(event*, void** argv) { g_clicked.push_back(*static_cast<const uint32_t*>(argv[0])); }

std::string narrow(const wchar_t* text)
{
    std::string out;
    for (; text != nullptr && *text != 0; ++text) {
        out += static_cast<char>(*text);
    }
    return out;
}

/* What a button is, apart from its ids: caption, place, binding. */
std::string describe(const button* b)
{
    char place[96];
    snprintf(place, sizeof place, " at %g,%g size %g,%g", b->base.x, b->base.y, b->base.width, b->base.height);
    std::string text = (b->text != nullptr ? narrow(b->text) : "<no caption>") + place;
    const service* action = b->base.action_service;
    if (action != nullptr) {
        text += std::string(" -> ") + action->name + "(";
        for (uint32_t i = 0; i < action->type_info->argument_count; ++i) {
            const bool string = action->type_info->argument_types[i] == TYPE_STRING;
            text += (i > 0 ? ", " : "") +
                    std::string(string ? static_cast<const char*>(b->base.action_arguments[i]) : "?");
        }
        text += ")";
    }
    return text;
}

/* A menu as the player meets it: screens by name hash, each with its
 * buttons described, and which screen is shown. */
struct menu_picture {
    std::map<uint32_t, std::vector<std::string>> screens;
    uint32_t active = MAP_INVALID_KEY;
    bool operator==(const menu_picture&) const = default;
};

void PrintTo(const menu_picture& p, std::ostream* out)
{
    for (const auto& [hash, buttons] : p.screens) {
        *out << "\n  screen " << hash << (hash == p.active ? " (shown)" : "") << ":";
        for (const std::string& b : buttons) {
            *out << "\n    " << b;
        }
    }
}

/* A label: its text as the renderer holds it, and its place. */
std::string describe_label(const element* e)
{
    char place[64];
    snprintf(place, sizeof place, " at %g,%g", e->x, e->y);
    const auto& texts = tarrow_test::stand_in_recorder().texts;
    const auto found = e->texts.count == 1 ? texts.find(static_cast<const text_ref*>(e->texts.data)[0].text_id)
                                           : texts.end();
    return "label " + (found != texts.end() ? found->second.text : std::string("<no text>")) + place;
}

menu_picture picture_of(const menu* m)
{
    menu_picture picture;
    for (uint32_t i = 0; i < m->screens.count; ++i) {
        std::vector<std::string>& buttons = picture.screens[m->screens.data[i].hash];
        const screen* s = static_cast<const screen*>(m->screens.data[i].value);
        for (uint32_t k = 0; k < s->count; ++k) {
            const element* e = static_cast<const element*>(s->data[k].value);
            buttons.push_back(decor_is_label(e) ? describe_label(e) : describe(reinterpret_cast<const button*>(e)));
        }
    }
    if (m->active_screen != nullptr) {
        picture.active = map_find_element(&m->screens, m->active_screen);
    }
    return picture;
}

class MenuFaults : public testing::Test {
protected:
    void SetUp() override
    {
        previous_directory = std::filesystem::current_path();
        std::filesystem::current_path(TARROW_GAME_DIR);
        // The game's folder, its one asset folder, settled before any walk.
        assets_clear_folders();
        ASSERT_EQ(assets_add_folder(TARROW_GAME_DIR), 1);
        yaml_init();
        game_init();
    }

    void TearDown() override
    {
        forget();
        tarrow_test::capture_stderr(game_deinit);
        yaml_deinit();
        std::filesystem::current_path(previous_directory);
        assets_clear_folders();
    }

    /* A game with the stand-in renderer's services and an input event; the
     * menu plugin initialised and started there when asked. */
    void fresh_game(bool start_menu, bool watch = false)
    {
        forget();
        g = game_create("menu-faults", GAME_MODE_HOST);
        ASSERT_NE(g, nullptr);
        ASSERT_NE(stand_in_add_peers(g), nullptr);
        /* Watching is walked on its own (below). */
        ASSERT_EQ(game_set_setting(g, "menu_watch", watch ? "true" : "false"), 1);
        if (start_menu) {
            ASSERT_NE(plugin_init(g), nullptr);
            ASSERT_EQ(plugin_start(g), 1);
            record = glob_get(g);
        }
    }

    /* The menu plugin taken out of the game, then the game. */
    void forget()
    {
        if (g == nullptr) {
            return;
        }
        if (glob_get(g) != nullptr) {
            plugin_stop(g);
            plugin_deinit(g);
        }
        game_destroy(g);
        g = nullptr;
        record = nullptr;
    }

    /* The player's click at a window position: the element ids it fired. */
    std::vector<uint32_t> click(double x, double y)
    {
        g_clicked.clear();
        event_register_listener(g, "menu.button_clicked", on_button_clicked);
        char mask = 0;
        void* argv[] = {&mask, &x, &y};
        /* What a bound service says (a screen missing from a smaller menu) is not looked at. */
        tarrow_test::capture_stderr([&] { event_fire(event_get(g, "input.mouse_clicked"), argv); });
        return g_clicked;
    }

    /* Nothing of any menu is left: no records, no renderer objects. */
    void expect_no_menu()
    {
        EXPECT_EQ(record->menus.count, 0u);
        EXPECT_EQ(record->buttons.count, 0u);
        EXPECT_TRUE(renderer.shapes.empty());
        EXPECT_TRUE(renderer.texts.empty());
        EXPECT_TRUE(renderer.unknown_ids.empty());
    }

    /* Whatever document it came from, the menu holds together: filed, every
     * button in one of its screens with its box and caption drawn by the
     * renderer, the shown screen's buttons visible and clickable, the rest
     * hidden. */
    void expect_whole(menu* m)
    {
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(map_find(&record->menus, m->id), m);
        uint32_t buttons = 0;
        uint32_t captions = 0;
        std::vector<const button*> shown;
        for (uint32_t i = 0; i < m->screens.count; ++i) {
            screen* s = static_cast<screen*>(m->screens.data[i].value);
            for (uint32_t k = 0; k < s->count; ++k) {
                const element* e = static_cast<const element*>(s->data[k].value);
                if (decor_is_label(e)) {
                    /* A label: its one text live, shown with its screen. */
                    SCOPED_TRACE(describe_label(e));
                    EXPECT_EQ(e->screen, s);
                    EXPECT_EQ(e->visible, s == m->active_screen ? 1 : 0);
                    ASSERT_EQ(e->texts.count, 1u);
                    const auto text = renderer.texts.find(static_cast<const text_ref*>(e->texts.data)[0].text_id);
                    ASSERT_NE(text, renderer.texts.end());
                    EXPECT_EQ(text->second.visible, s == m->active_screen);
                    ++captions; /* a text of the menu as a caption is */
                    continue;
                }
                const button* b = reinterpret_cast<const button*>(e);
                SCOPED_TRACE(describe(b));
                ++buttons;
                EXPECT_EQ(map_find(&record->buttons, b->base.id), b);
                EXPECT_EQ(b->base.screen, s);
                const bool visible = s == m->active_screen;
                EXPECT_EQ(b->base.visible, visible ? 1 : 0);
                ASSERT_EQ(b->base.shapes.count, 1u);
                const auto box = renderer.shapes.find(static_cast<const uint32_t*>(b->base.shapes.data)[0]);
                ASSERT_NE(box, renderer.shapes.end());
                EXPECT_EQ(box->second.boxes.size(), 1u);
                EXPECT_EQ(box->second.visible, visible);
                ASSERT_EQ(b->base.texts.count, b->text != nullptr ? 1u : 0u);
                if (b->text != nullptr) {
                    ++captions;
                    const auto caption = renderer.texts.find(static_cast<const text_ref*>(b->base.texts.data)[0].text_id);
                    ASSERT_NE(caption, renderer.texts.end());
                    EXPECT_EQ(caption->second.text, narrow(b->text));
                    EXPECT_EQ(caption->second.visible, visible);
                }
                EXPECT_EQ(b->base.action_service != nullptr, b->base.action_arguments != nullptr);
                if (visible) {
                    shown.push_back(b);
                }
            }
        }
        EXPECT_EQ(record->buttons.count, buttons);
        EXPECT_EQ(renderer.shapes.size(), buttons);
        EXPECT_EQ(renderer.texts.size(), captions); /* captions and labels */
        /* Clicks last: a bound service may switch the screen (or end the game). */
        for (const button* b : shown) {
            const uint32_t id = b->base.id;
            EXPECT_EQ(click(b->base.x, b->base.y), std::vector<uint32_t>{id});
            if (record->menus.count == 0 || m->active_screen == nullptr || map_find(m->active_screen, id) == nullptr) {
                break; /* the click switched away from the shown screen */
            }
        }
    }

    std::filesystem::path previous_directory;
    game* g = nullptr;
    glob* record = nullptr;
    stand_in_recording& renderer = stand_in_recorder();
};

}

TEST_F(MenuFaults, TheDemoMenuWithoutMemoryIsAbsentReportedOrWhole)
{
    fresh_game(true);
    menu* m = nullptr;
    const FaultRun clean = tarrow_test::run_failing(0, [&] { m = menu_load(record, k_demo_menu); });
    ASSERT_NE(m, nullptr) << clean.messages;
    const menu_picture demo = picture_of(m);
    ASSERT_EQ(demo.screens.size(), 2u);
    /* The file is resolved and read whole, then parsed from memory. The
     * YAML layer drops a value it cannot copy without failing the load
     * (its contract), so a failure inside the file's reading may give a
     * smaller menu, and a node it cannot add goes unreported. */
    ptree* document = nullptr;
    const uint64_t reading = tarrow_test::run_failing(0, [&] {
                                 void* text = nullptr;
                                 asset_load(g, "menu", k_demo_menu, &text, FILE_LOAD_BINARY);
                                 free_file(text);
                                 document = yaml_load(k_demo_menu);
                             }).attempted;
    yaml_destroy(document);

    uint64_t refused = 0;
    const uint64_t total = tarrow_test::walk_failures(
        [&] { fresh_game(true); }, [&] { m = menu_load(record, k_demo_menu); },
        [&](const FaultRun& run) {
            SCOPED_TRACE("allocation " + std::to_string(run.n) + ":\n" + run.messages);
            const bool in_reading = run.n <= reading;
            if (!run.failed()) {
                EXPECT_EQ(run.messages, clean.messages);
                EXPECT_EQ(picture_of(m), demo);
                expect_whole(m);
                return;
            }
            if (!in_reading) {
                EXPECT_TRUE(tarrow_test::any_reports_no_memory(lines_of(run.messages)));
                EXPECT_EQ(m, nullptr) << "a menu short of memory is not kept";
            }
            if (m != nullptr) {
                expect_whole(m);
                return;
            }
            ++refused;
            expect_no_menu();
            menu* again = nullptr;
            tarrow_test::capture_stderr([&] { again = menu_load(record, k_demo_menu); });
            ASSERT_NE(again, nullptr) << "a second load";
            EXPECT_EQ(picture_of(again), demo);
            expect_whole(again);
        });
    EXPECT_EQ(total, clean.attempted);
    EXPECT_GT(reading, 0u);
    EXPECT_GE(refused, total - reading);
}

TEST_F(MenuFaults, InitAndStartWithoutMemoryLeaveNothingOrEndWhole)
{
    plugin* p = nullptr;
    int started = 0;
    uint64_t refused = 0;
    uint64_t optional = 0; /* failures the start goes on after */
    const uint64_t total = tarrow_test::walk_failures(
        [&] { fresh_game(false); },
        [&] {
            p = plugin_init(g);
            started = p != nullptr ? plugin_start(g) : 0;
        },
        [&](const FaultRun& run) {
            SCOPED_TRACE("allocation " + std::to_string(run.n) + ":\n" + run.messages);
            if (run.failed()) {
                EXPECT_TRUE(tarrow_test::any_reports_no_memory(lines_of(run.messages)));
            }
            if (started != 0 && run.failed()) {
                /* Only looking for the optional fallback font may fail and the
                 * start go on, without the fallback. */
                ++optional;
                EXPECT_NE(run.messages.find("assets_resolve"), std::string::npos);
                EXPECT_TRUE(renderer.calls_of("text_group_set_fallback").empty());
            }
            if (started == 0) {
                ASSERT_TRUE(run.failed());
                ++refused;
                if (p != nullptr) {
                    plugin_deinit(g); /* as the loader follows a refused start */
                }
                EXPECT_EQ(glob_get(g), nullptr);
                EXPECT_EQ(plugin_get(g, "menu"), nullptr);
                for (const char* name : k_menu_services) {
                    EXPECT_EQ(service_get(g, name), nullptr) << name;
                }
                EXPECT_EQ(event_get(g, "menu.button_clicked"), nullptr);
                EXPECT_EQ(event_get(g, "input.mouse_clicked")->listeners.count, 0u);
                EXPECT_TRUE(renderer.calls.empty()) << "no text group was made";
                tarrow_test::capture_stderr([&] {
                    p = plugin_init(g);
                    started = p != nullptr ? plugin_start(g) : 0;
                });
                ASSERT_EQ(started, 1) << "a second init and start";
            }
            record = glob_get(g);
            ASSERT_NE(record, nullptr);
            for (const char* name : k_menu_services) {
                EXPECT_NE(service_get(g, name), nullptr) << name;
            }
            EXPECT_NE(record->evt_button_clicked, nullptr);
            EXPECT_EQ(renderer.groups.size(), 1u);
            menu* m = nullptr;
            tarrow_test::capture_stderr([&] { m = menu_load(record, k_demo_menu); });
            expect_whole(m);
        });
    EXPECT_GT(total, 5u);
    EXPECT_EQ(optional, 1u) << "the look-up of the fallback font";
    EXPECT_EQ(refused + optional, total) << "every other allocation of init and start is one the plugin cannot do "
                                            "without";
}

TEST_F(MenuFaults, WatchingWithoutMemoryKeepsTheMenuWholeAndSaysSo)
{
    /* The allocations of a load without watching come first; those after
     * them start the watch. */
    fresh_game(true, false);
    menu* m = nullptr;
    const uint64_t unwatched = tarrow_test::run_failing(0, [&] { m = menu_load(record, k_demo_menu); }).attempted;
    fresh_game(true, true);
    const FaultRun clean = tarrow_test::run_failing(0, [&] { m = menu_load(record, k_demo_menu); });
    ASSERT_NE(m, nullptr) << clean.messages;
    ASSERT_NE(record->watch, nullptr);
    EXPECT_EQ(file_watch_files(record->watch), 1u);
    ASSERT_GT(clean.attempted, unwatched);
    const menu_picture demo = picture_of(m);
    uint64_t in_watch = 0;
    tarrow_test::walk_failures(
        [&] { fresh_game(true, true); }, [&] { m = menu_load(record, k_demo_menu); },
        [&](const FaultRun& run) {
            SCOPED_TRACE("allocation " + std::to_string(run.n) + ":\n" + run.messages);
            if (!run.failed() || run.n <= unwatched) {
                if (m != nullptr) {
                    expect_whole(m);
                }
                return;
            }
            ++in_watch;
            ASSERT_NE(m, nullptr) << "a menu is not given up for its watch";
            EXPECT_EQ(picture_of(m), demo);
            expect_whole(m);
            /* Not watched, or watched all the same: either way it is said. */
            const bool watched = record->watch != nullptr && file_watch_files(record->watch) == 1;
            EXPECT_TRUE(watched || run.messages.find("Cannot watch") != std::string::npos ||
                        tarrow_test::any_reports_no_memory(lines_of(run.messages)));
        });
    EXPECT_EQ(in_watch, clean.attempted - unwatched);
}

TEST_F(MenuFaults, AReloadWithoutMemoryKeepsOneWholeMenu)
{
    fresh_game(true, true);
    menu* m = nullptr;
    tarrow_test::capture_stderr([&] { m = menu_load(record, k_demo_menu); });
    ASSERT_NE(m, nullptr);
    const menu_picture demo = picture_of(m);
    /* As for a load: a value the YAML layer cannot copy while the file is
     * read is dropped without failing, so such a reload may give less. */
    const uint64_t reading = tarrow_test::run_failing(0, [&] {
                                 void* text = nullptr;
                                 asset_load(g, "menu", k_demo_menu, &text, FILE_LOAD_BINARY);
                                 free_file(text);
                                 yaml_destroy(yaml_load(k_demo_menu));
                             }).attempted;
    int replaced = 0;
    uint64_t kept = 0;
    const uint64_t total = tarrow_test::walk_failures(
        [&] {
            fresh_game(true, true);
            tarrow_test::capture_stderr([&] { m = menu_load(record, k_demo_menu); });
        },
        [&] { replaced = menu_reload(m); },
        [&](const FaultRun& run) {
            SCOPED_TRACE("allocation " + std::to_string(run.n) + ":\n" + run.messages);
            ASSERT_EQ(record->menus.count, 1u);
            EXPECT_EQ(map_find(&record->menus, m->id), m);
            if (replaced == 0) {
                ++kept;
                EXPECT_TRUE(run.failed());
                EXPECT_NE(run.messages.find("refused, the menu stays as it was"), std::string::npos);
                EXPECT_EQ(picture_of(m), demo) << "the old menu, untouched";
            } else if (!run.failed() || run.n > reading) {
                EXPECT_EQ(picture_of(m), demo) << "the same file again";
            }
            expect_whole(m);
        });
    EXPECT_GT(total, 10u);
    EXPECT_GE(kept, total - reading);
}
