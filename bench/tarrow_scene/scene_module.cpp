/* The benchmark scenes as a plugin ("bench_scene") on the plugin scaffold:
 * it builds the scene of "cfg/bench_scene.yml" through the menu and
 * renderer services (the menu scene, with counters, texts whose strings
 * change every frame; or with "moving" the moving-sprites scene, whose
 * sprites it moves every frame; or with "screen_hold" the menu file's
 * screens "a" and "b" in turn), meters the frames, prints the result and
 * quits. */
#include <stdio.h>
#include <stdlib.h>

#include <optional>

#include "plugin_scaffold.h"
#include "quenby/plugin_module.h"
#include "quenby/quenby.h"
#include "scene.h"
#include "tarrow/yaml.h"

namespace {

const char* const k_config_file = "cfg/bench_scene.yml";

struct scene_record {
    struct plugin* plugin;
    struct game* game;
    service* quit;       /* "game.quit", once the scene is built */
    service* set_string; /* "renderer_gl.text_set_string_utf8", with counters */
};

void setup(scene_record* record, game* g) { record->game = g; }

uint32_t g_key = 0;
per_game<scene_record> g_records = {"bench_scene", &g_key, key_lifetime::kept, setup, nullptr};

const plugin_identity k_identity = {"benchmark", "Tarrow developers",
                                    "Draws the benchmark menu scene and meters its frames", "https://tarrow.invalid",
                                    0, 0, 1};

/* One game runs the scene: the settings and the meter are the module's. */
bench::scene_config g_config;
std::optional<bench::frame_meter> g_meter;
char g_image[256] = "sprite.png";
/* The counters' text ids and the frame their strings show. */
uint32_t g_counter_ids[64];
uint32_t g_frame = 0;
char g_sheet[256] = "sheet.png";

/* The moving-sprites scene: its first sprite's id (the rest follow on), the
 * services it calls every frame, and its time. */
uint32_t g_first_moving = 0;
service* g_set_position = nullptr;
service* g_clock_advance = nullptr;
double g_time = 0.0;

/* Switching screens: "menu.set_active_screen" and the frames presented. */
service* g_set_screen = nullptr;
uint32_t g_screen_frame = 0;

uint32_t read_count(ptree* doc, const char* key, uint32_t fallback)
{
    const char* text = yaml_get_value(doc, key);
    return text != nullptr ? static_cast<uint32_t>(strtoul(text, nullptr, 10)) : fallback;
}

void read_config(scene_record* record)
{
    ptree* doc = yaml_load(k_config_file);
    if (doc == nullptr) {
        LLOG(LLOG_WARNING, record->game, g_records.plugin_name, "No \"", k_config_file, "\": default scene");
        return;
    }
    g_config.buttons = read_count(doc, "buttons", g_config.buttons);
    g_config.sprites = read_count(doc, "sprites", g_config.sprites);
    g_config.warmup = read_count(doc, "warmup", g_config.warmup);
    g_config.frames = read_count(doc, "frames", g_config.frames);
    g_config.counters = read_count(doc, "counters", g_config.counters);
    g_config.counter_hold = read_count(doc, "counter_hold", g_config.counter_hold);
    if (g_config.counters > sizeof g_counter_ids / sizeof g_counter_ids[0]) {
        g_config.counters = sizeof g_counter_ids / sizeof g_counter_ids[0];
    }
    if (g_config.counter_hold == 0) {
        g_config.counter_hold = 1;
    }
    g_config.moving = read_count(doc, "moving", g_config.moving);
    g_config.screen_hold = read_count(doc, "screen_hold", g_config.screen_hold);
    g_config.first_screen = read_count(doc, "first_screen", g_config.first_screen) % 2;
    const char* image = yaml_get_value(doc, "image");
    if (image != nullptr) {
        snprintf(g_image, sizeof g_image, "%s", image);
    }
    g_config.image = g_image;
    const char* sheet = yaml_get_value(doc, "sheet");
    if (sheet != nullptr) {
        snprintf(g_sheet, sizeof g_sheet, "%s", sheet);
    }
    g_config.sheet = g_sheet;
    const char* time = yaml_get_value(doc, "time");
    if (time != nullptr) {
        g_config.time = strtof(time, nullptr);
    }
    yaml_destroy(doc);
}

/* Logs and returns null when the game has no service of that name. */
service* need_service(const scene_record* record, const char* name)
{
    service* svc = service_get(record->game, name);
    if (svc == nullptr) {
        LLOG(LLOG_ERROR, record->game, g_records.plugin_name, "Service \"", name, "\" is missing");
    }
    return svc;
}

/* The counter lines: a text group of the menu's font and size with the
 * default character set (the counters' ':' is rendered on first use), one
 * text each, not centred, the line's top at the counter's place. */
int build_counters(scene_record* record)
{
    if (g_config.counters == 0) {
        return 1;
    }
    service* group_create = need_service(record, "renderer_gl.text_group_create");
    service* load_set = need_service(record, "renderer_gl.text_group_load_character_set");
    service* text_create = need_service(record, "renderer_gl.text_create_utf8");
    record->set_string = need_service(record, "renderer_gl.text_set_string_utf8");
    if (group_create == nullptr || load_set == nullptr || text_create == nullptr || record->set_string == nullptr) {
        return 0;
    }
    uint32_t group = 0;
    uint32_t points = bench::k_font_points;
    void* group_argv[] = {const_cast<char*>(g_config.font), &points};
    group_create->exec(group_create, &group, group_argv);
    void* set_argv[] = {&group, nullptr};
    load_set->exec(load_set, nullptr, set_argv);
    char line[64];
    for (uint32_t i = 0; i < g_config.counters; ++i) {
        bench::box place = bench::scene_counter_place(i);
        char centred = 0;
        bench::scene_counter_text(i, 0, g_config.counter_hold, line, sizeof line);
        void* argv[] = {&group, &centred, &place.x, &place.y, line};
        text_create->exec(text_create, &g_counter_ids[i], argv);
        if (g_counter_ids[i] == 0) {
            LLOG(LLOG_ERROR, record->game, g_records.plugin_name, "renderer_gl.text_create_utf8 made no text");
            return 0;
        }
    }
    return 1;
}

/* The strings of the next frame. */
void update_counters(const scene_record* record)
{
    ++g_frame;
    char line[64];
    for (uint32_t i = 0; i < g_config.counters; ++i) {
        bench::scene_counter_text(i, g_frame, g_config.counter_hold, line, sizeof line);
        void* argv[] = {&g_counter_ids[i], line};
        record->set_string->exec(record->set_string, nullptr, argv);
    }
}

/* Calls svc with the arguments (each by address); false without the service. */
template <typename... T> bool call(service* svc, uint32_t* result, T*... values)
{
    if (svc == nullptr) {
        return false;
    }
    void* argv[] = {values..., nullptr};
    svc->exec(svc, result, argv);
    return true;
}

/* Moves every moving sprite to its place at the scene time g_time. */
void place_moving_sprites()
{
    for (uint32_t i = 0; i < g_config.moving; ++i) {
        bench::moving_sprite m = bench::scene_moving_sprite(i, g_time);
        uint32_t id = g_first_moving + i;
        call(g_set_position, nullptr, &id, &m.x, &m.y);
    }
}

/* The moving-sprites scene: one sprite of the sheet and clones of it (one
 * image, drawn by one call), each animating at its own rate on the paused
 * animation clock, which the frames step as the scene's time. */
int build_moving_scene(scene_record* record)
{
    service* sprite_create = need_service(record, "renderer_gl.sprite_create");
    service* clone = need_service(record, "renderer_gl.sprite_clone");
    service* set_size = need_service(record, "renderer_gl.sprite_set_size");
    service* set_fps = need_service(record, "renderer_gl.sprite_set_fps");
    service* loop = need_service(record, "renderer_gl.sprite_loop");
    service* pause = need_service(record, "renderer_gl.sprite_clock_pause");
    g_set_position = need_service(record, "renderer_gl.sprite_set_position");
    g_clock_advance = need_service(record, "renderer_gl.sprite_clock_advance");
    record->quit = need_service(record, "game.quit");
    if (sprite_create == nullptr || clone == nullptr || set_size == nullptr || set_fps == nullptr || loop == nullptr ||
        pause == nullptr || g_set_position == nullptr || g_clock_advance == nullptr || record->quit == nullptr) {
        return 0;
    }
    char paused = 1;
    call(pause, nullptr, &paused);
    uint16_t sheet[3] = {bench::k_sheet_frames, 1, bench::k_sheet_frames};
    call(sprite_create, &g_first_moving, g_sheet, &sheet[0], &sheet[1], &sheet[2]);
    if (g_first_moving == 0) {
        return 0; /* the renderer logged the image */
    }
    float size[2] = {static_cast<float>(bench::k_frame_pixels) / (bench::k_window_width * 0.5f),
                     static_cast<float>(bench::k_frame_pixels) / (bench::k_window_height * 0.5f)};
    call(set_size, nullptr, &g_first_moving, &size[0], &size[1]);
    for (uint32_t i = 0; i < g_config.moving; ++i) {
        uint32_t id = g_first_moving;
        if (i > 0) {
            call(clone, &id, &g_first_moving);
            if (id != g_first_moving + i) {
                LLOG(LLOG_ERROR, record->game, g_records.plugin_name, "renderer_gl.sprite_clone made no sprite");
                return 0;
            }
        }
        float fps = bench::scene_sprite_fps(i);
        call(set_fps, nullptr, &id, &fps);
        call(loop, nullptr, &id);
    }
    g_time = bench::scene_start_time(g_config);
    float start = static_cast<float>(g_time);
    call(g_clock_advance, nullptr, &start);
    place_moving_sprites();
    return 1;
}

/* Shows the screen of the frame after g_screen_frame presented ones: the
 * menu file's "a" and "b" in turn, screen_hold frames each from the
 * first_screen'th. (The first frame shows the menu's start screen.) */
void switch_screen()
{
    ++g_screen_frame;
    const uint32_t shown = (g_config.first_screen + g_screen_frame / g_config.screen_hold) % 2;
    const uint32_t before = (g_config.first_screen + (g_screen_frame - 1) / g_config.screen_hold) % 2;
    if (shown != before || g_screen_frame == 1) {
        char menu_name[] = "bench";
        char* screen_name = const_cast<char*>(bench::scene_screen_name(shown));
        call(g_set_screen, nullptr, menu_name, screen_name);
    }
}

/* What it made stays with the menu and the renderer, which take it down. */
int build_scene(scene_record* record)
{
    if (g_config.moving > 0) {
        return build_moving_scene(record);
    }
    service* button_create = need_service(record, "menu.button_create");
    service* sprite_create = need_service(record, "renderer_gl.sprite_create");
    record->quit = need_service(record, "game.quit");
    if (button_create == nullptr || sprite_create == nullptr || record->quit == nullptr) {
        return 0;
    }
    if (g_config.screen_hold > 0 && (g_set_screen = need_service(record, "menu.set_active_screen")) == nullptr) {
        return 0;
    }
    char caption[32];
    for (uint32_t i = 0; i < g_config.buttons; ++i) {
        bench::box b = bench::scene_button(i, g_config.buttons);
        bench::scene_caption(i, caption, sizeof caption);
        void* argv[] = {caption, &b.x, &b.y, &b.width, &b.height};
        uint32_t id = 0;
        button_create->exec(button_create, &id, argv);
        if (id == 0) {
            LLOG(LLOG_ERROR, record->game, g_records.plugin_name, "menu.button_create made no button");
            return 0;
        }
    }
    uint16_t frame_values[3] = {1, 1, 1};
    for (uint32_t i = 0; i < g_config.sprites; ++i) {
        void* argv[] = {g_image, &frame_values[0], &frame_values[1], &frame_values[2]};
        uint32_t id = 0;
        sprite_create->exec(sprite_create, &id, argv);
        if (id == 0) {
            return 0; /* the renderer logged the image */
        }
    }
    return build_counters(record);
}

/* The frames the renderer was asked for ("render" events seen). */
uint32_t g_renders = 0;

/* The meter times drawing: a renderer that left frames with nothing new
 * undrawn (renderer.skip_unchanged) is said to have done so. */
void warn_undrawn(const scene_record* record)
{
    service* drawn_service = service_get(record->game, "renderer_gl.frames_drawn");
    uint32_t drawn = 0;
    if (drawn_service != nullptr) {
        drawn_service->exec(drawn_service, &drawn, nullptr);
    }
    if (drawn_service != nullptr && drawn < g_renders) {
        char counts[64];
        snprintf(counts, sizeof counts, "%u of %u", g_renders - drawn, g_renders);
        LLOG(LLOG_WARNING, record->game, g_records.plugin_name, counts,
             " frames were not drawn, so the figures do not time drawing: set renderer.skip_unchanged to false");
    }
}

/* The plugin is listed after the renderer, so each call follows a presented
 * frame. */
void on_render(event* evt, void**)
{
    if (!g_meter || g_meter->done()) {
        return;
    }
    if (g_config.moving > 0) {
        /* The next frame's places and animation time. */
        const double next = bench::scene_next_time(g_config, g_time);
        float step = static_cast<float>(next - g_time);
        g_time = next;
        call(g_clock_advance, nullptr, &step);
        place_moving_sprites();
    }
    if (g_config.screen_hold > 0) {
        switch_screen();
    }
    const scene_record* record = per_game_find(g_records, evt->owner->game);
    ++g_renders;
    if (g_meter->frame_presented()) {
        if (record != nullptr) {
            warn_undrawn(record);
        }
        g_meter->report("tarrow");
        if (record != nullptr) {
            record->quit->exec(record->quit, nullptr, nullptr);
        }
    } else if (record != nullptr && g_config.counters > 0) {
        update_counters(record);
    }
}

int listen(scene_record* record) { return event_register_listener(record->game, "render", on_render); }

using step = plugin_step<scene_record>;

const step k_start_order[] = {
    step::cannot_fail("settings", read_config, nullptr),
    step::may_fail("scene", build_scene, nullptr),
    step::cannot_fail("meter", [] { g_meter.emplace(g_config); }, [] { g_meter.reset(); }),
    step::may_fail("frame listener", listen, nullptr),
};

}

extern "C" {

TARROW_API plugin* plugin_init(game* g)
{
    /* The meter times drawing: unless the settings say otherwise, every
     * frame is drawn, also those of a still scene (the renderer reads the
     * setting when it starts, after every plugin's init). */
    if (game_get_setting(g, "renderer.skip_unchanged") == nullptr) {
        game_set_setting(g, "renderer.skip_unchanged", "false");
    }
    return scaffold_plugin_init(g_records, g, k_identity, {nullptr, nullptr});
}

TARROW_API int plugin_start(game* g)
{
    scene_record* record = per_game_find(g_records, g);
    return record != nullptr ? steps_start(k_start_order, record) : 0;
}

TARROW_API void plugin_stop(game* g)
{
    scene_record* record = per_game_find(g_records, g);
    if (record != nullptr) {
        steps_stop(k_start_order, record);
    }
}

TARROW_API void plugin_deinit(game* g) { scaffold_plugin_deinit(g_records, g); }
}
