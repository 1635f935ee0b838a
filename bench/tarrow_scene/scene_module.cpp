/* The benchmark menu scene as a Tarrow plugin ("bench_scene"): at start it
 * makes the buttons through "menu.button_create" and the sprites through
 * "renderer_gl.sprite_create", then meters the frames on "render" (listed
 * after the renderer, so each call follows a presented frame), prints the
 * result line and ends the game with "game.quit".
 * Reads "cfg/bench_scene.yml": buttons, sprites, warmup, frames, image. */
#include <stdio.h>
#include <stdlib.h>

#include <optional>

#include "quenby/plugin_module.h"
#include "quenby/quenby.h"
#include "scene.h"
#include "tarrow/yaml.h"

namespace {

const char* const k_plugin_name = "bench_scene";
const char* const k_config_file = "cfg/bench_scene.yml";

/* One game runs the scene; the module serves only that one. */
game* g_game = nullptr;
plugin* g_plugin = nullptr;
bench::scene_config g_config;
std::optional<bench::frame_meter> g_meter;
service* g_quit = nullptr;
char g_image[256] = "sprite.png";

uint32_t read_count(ptree* doc, const char* key, uint32_t fallback)
{
    const char* text = yaml_get_value(doc, key);
    return text != nullptr ? static_cast<uint32_t>(strtoul(text, nullptr, 10)) : fallback;
}

void read_config()
{
    ptree* doc = yaml_load(k_config_file);
    if (doc == nullptr) {
        LLOG(LLOG_WARNING, g_game, k_plugin_name, "No \"", k_config_file, "\": default scene");
        return;
    }
    g_config.buttons = read_count(doc, "buttons", g_config.buttons);
    g_config.sprites = read_count(doc, "sprites", g_config.sprites);
    g_config.warmup = read_count(doc, "warmup", g_config.warmup);
    g_config.frames = read_count(doc, "frames", g_config.frames);
    const char* image = yaml_get_value(doc, "image");
    if (image != nullptr) {
        snprintf(g_image, sizeof g_image, "%s", image);
    }
    g_config.image = g_image;
    yaml_destroy(doc);
}

/* Logs and returns null when the game has no service of that name. */
service* need_service(const char* name)
{
    service* svc = service_get(g_game, name);
    if (svc == nullptr) {
        LLOG(LLOG_ERROR, g_game, k_plugin_name, "Service \"", name, "\" is missing");
    }
    return svc;
}

bool build_scene()
{
    service* button_create = need_service("menu.button_create");
    service* sprite_create = need_service("renderer_gl.sprite_create");
    g_quit = need_service("game.quit");
    if (button_create == nullptr || sprite_create == nullptr || g_quit == nullptr) {
        return false;
    }
    char caption[32];
    for (uint32_t i = 0; i < g_config.buttons; ++i) {
        bench::box b = bench::scene_button(i, g_config.buttons);
        bench::scene_caption(i, caption, sizeof caption);
        void* argv[] = {caption, &b.x, &b.y, &b.width, &b.height};
        uint32_t id = 0;
        button_create->exec(button_create, &id, argv);
        if (id == 0) {
            LLOG(LLOG_ERROR, g_game, k_plugin_name, "menu.button_create made no button");
            return false;
        }
    }
    uint16_t frame_values[3] = {1, 1, 1};
    for (uint32_t i = 0; i < g_config.sprites; ++i) {
        void* argv[] = {g_image, &frame_values[0], &frame_values[1], &frame_values[2]};
        uint32_t id = 0;
        sprite_create->exec(sprite_create, &id, argv);
        if (id == 0) {
            return false; /* the renderer logged the image */
        }
    }
    return true;
}

void on_render(event*, void**)
{
    if (!g_meter || g_meter->done()) {
        return;
    }
    if (g_meter->frame_presented()) {
        g_meter->report("tarrow");
        g_quit->exec(g_quit, nullptr, nullptr);
    }
}

}

extern "C" {

TARROW_API plugin* plugin_init(game* g)
{
    g_game = g;
    g_plugin = plugin_create(g, k_plugin_name, "benchmark", "Tarrow developers",
                             "Draws the benchmark menu scene and meters its frames", "https://tarrow.invalid");
    if (g_plugin != nullptr) {
        plugin_set_programming_language(g_plugin, PLUGIN_LANGUAGE_NATIVE);
        plugin_set_version(g_plugin, 0, 0, 1);
    }
    return g_plugin;
}

TARROW_API int plugin_start(game* g)
{
    read_config();
    if (!build_scene()) {
        return 0;
    }
    g_meter.emplace(g_config);
    return event_register_listener(g, "render", on_render);
}

TARROW_API void plugin_stop(game*)
{
    g_meter.reset();
}

TARROW_API void plugin_deinit(game*)
{
    plugin_destroy(g_plugin);
    g_plugin = nullptr;
    g_game = nullptr;
}
}
