/* The benchmark scenes drawn with SDL2's accelerated renderer on its OpenGL
 * backend. The menu scene: all button outlines in one SDL_RenderDrawRectsF
 * call, captions rendered once with SDL_ttf into textures, sprites copied
 * from one texture, and counter lines rendered anew with SDL_ttf every frame
 * (a surface, then a texture, as SDL_ttf draws changing text); shapes, then
 * sprites, then text, as Tarrow draws. The moving-sprites scene
 * (--moving=N): one SDL_RenderCopyF per sprite from its frame of the sheet,
 * with SDL's render batching on. */
#include <SDL.h>
#include <SDL_ttf.h>
#include <stb_image.h>

#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "menu_file.h"
#include "scene.h"

namespace {

struct caption {
    SDL_Texture* texture;
    SDL_FRect place;
};

SDL_FRect pixel_rect(const bench::box& b)
{
    return SDL_FRect{bench::scene_pixel_x(b.x - b.width * 0.5f), bench::scene_pixel_y(b.y + b.height * 0.5f),
                     b.width * 0.5f * bench::k_window_width, b.height * 0.5f * bench::k_window_height};
}

SDL_Texture* load_image(SDL_Renderer* renderer, const char* path)
{
    int width = 0;
    int height = 0;
    int channels = 0;
    stbi_uc* pixels = stbi_load(path, &width, &height, &channels, 4);
    if (pixels == nullptr) {
        fprintf(stderr, "cannot load \"%s\": %s\n", path, stbi_failure_reason());
        return nullptr;
    }
    /* ABGR8888 is R, G, B, A in memory on a little-endian machine. */
    SDL_Texture* texture =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, width, height);
    if (texture != nullptr) {
        SDL_UpdateTexture(texture, nullptr, pixels, width * 4);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    }
    stbi_image_free(pixels);
    return texture;
}

/* The tallest glyph of the character set Tarrow renders, above the baseline. */
/* The captions' font at the scene's size and, when the scene has sprites,
 * their image; false (said on stderr, nothing left open) when either cannot
 * be had. The caller closes both. */
bool open_font_and_image(const bench::scene_config& config, SDL_Renderer* renderer, TTF_Font** font,
                         SDL_Texture** image)
{
    *font = TTF_OpenFontDPI(config.font, static_cast<int>(bench::k_font_points), bench::k_font_dpi,
                            bench::k_font_dpi);
    if (*font == nullptr) {
        fprintf(stderr, "cannot open \"%s\": %s\n", config.font, TTF_GetError());
        return false;
    }
    *image = nullptr;
    if (config.sprites > 0 && (*image = load_image(renderer, config.image)) == nullptr) {
        TTF_CloseFont(*font);
        *font = nullptr;
        return false;
    }
    return true;
}

int caption_max_top(TTF_Font* font)
{
    int top = 0;
    for (const char* c = bench::k_caption_character_set; *c != '\0'; ++c) {
        int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
        if (*c != ' ' && TTF_GlyphMetrics32(font, static_cast<unsigned char>(*c), &minx, &maxx, &miny, &maxy,
                                            &advance) == 0) {
            top = std::max(top, maxy);
        }
    }
    return top;
}

/* A caption rendered once, as Tarrow lays it out: TTF_RenderUTF8_Blended
 * places glyphs by the font's advances, so each glyph is rendered by
 * TTF_RenderGlyph32_Blended and copied into the caption's surface where
 * scene_caption_layout puts it, at the rendering's size (its pen lands on
 * whole pixels there), with a transparent margin of two pixels for the
 * filtering. The texture is drawn at half size; place gets its window
 * rectangle. A label is drawn size times as large, in its colour, centred
 * or starting at centre_x. Null when SDL_ttf fails. */
SDL_Surface* render_caption(TTF_Font* font, int max_top, const char* text, float centre_x, float line_top,
                            SDL_FRect* place, float size = 1.0f, SDL_Color colour = SDL_Color{255, 255, 255, 255},
                            bool centred = true)
{
    const float scale = bench::k_glyph_scale * size;
    const int margin = 2;
    const int ascent = TTF_FontAscent(font);
    bench::caption_glyph metrics[64] = {};
    SDL_Surface* glyphs[64] = {};
    int boxes[64][2] = {}; /* the bitmap's left column and top row in its glyph's surface */
    size_t count = 0;
    int bottom = 0;
    for (const char* c = text; *c != '\0' && count < 64; ++c, ++count) {
        int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
        if (*c == ' ' || TTF_GlyphMetrics32(font, static_cast<unsigned char>(*c), &minx, &maxx, &miny, &maxy,
                                            &advance) != 0) {
            metrics[count] = {0.0f, 0.0f, 0.0f, 0.0f, true};
            continue;
        }
        metrics[count] = {static_cast<float>(maxx - minx), static_cast<float>(maxy - miny), static_cast<float>(maxy),
                          0.0f, false};
        glyphs[count] = TTF_RenderGlyph32_Blended(font, static_cast<unsigned char>(*c), colour);
        boxes[count][0] = std::max(minx, 0);
        boxes[count][1] = ascent - maxy;
        bottom = std::max(bottom, max_top - miny);
    }
    /* The font's kerning of each pair, as Tarrow's shaping applies it. */
    for (size_t i = 0; i + 1 < count; ++i) {
        metrics[i].kerning = static_cast<float>(TTF_GetFontKerningSizeGlyphs32(
            font, static_cast<unsigned char>(text[i]), static_cast<unsigned char>(text[i + 1])));
    }
    /* Laid out from 0 in window pixels, then copied at the rendering's
     * size, where every glyph lands on whole pixels. */
    bench::pixel_rect at[64] = {};
    const float width = bench::scene_caption_layout(metrics, count, static_cast<float>(max_top), scale, 0.0f, 0.0f,
                                                    false, at, size);
    SDL_Surface* caption = SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(width / scale + 0.5f) + 2 * margin,
                                                          bottom + 2 * margin, 32, SDL_PIXELFORMAT_ARGB8888);
    if (caption != nullptr) {
        SDL_FillRect(caption, nullptr, SDL_MapRGBA(caption->format, colour.r, colour.g, colour.b, 0));
    }
    for (size_t i = 0; i < count; ++i) {
        if (glyphs[i] == nullptr) {
            continue;
        }
        if (caption != nullptr) {
            SDL_Rect from = {boxes[i][0], boxes[i][1], static_cast<int>(metrics[i].width),
                             static_cast<int>(metrics[i].rows)};
            SDL_Rect to = {static_cast<int>(at[i].left / scale + 0.5f) + margin,
                           static_cast<int>(at[i].top / scale + 0.5f) + margin, 0, 0};
            SDL_SetSurfaceBlendMode(glyphs[i], SDL_BLENDMODE_NONE);
            SDL_BlitSurface(glyphs[i], &from, caption, &to);
        }
        SDL_FreeSurface(glyphs[i]);
    }
    if (caption != nullptr) {
        /* The layout's width includes its last gap: centred as Tarrow centres it. */
        *place = {centre_x - (centred ? width * 0.5f : 0.0f) - margin * scale, line_top - margin * scale,
                  static_cast<float>(caption->w) * scale, static_cast<float>(caption->h) * scale};
    }
    return caption;
}

/* SDL's rectangle of whole pixels that covers the columns and rows of
 * Tarrow's outline of b. */
SDL_FRect outline_rect(const bench::box& b)
{
    const bench::outline_pixels o = bench::scene_outline(b);
    return SDL_FRect{static_cast<float>(o.left), static_cast<float>(o.top), static_cast<float>(o.right - o.left + 1),
                     static_cast<float>(o.bottom - o.top + 1)};
}

/* The moving-sprites scene until the meter is done. */
int run_moving(const bench::scene_config& config, SDL_Renderer* renderer)
{
    SDL_Texture* sheet = load_image(renderer, config.sheet);
    if (sheet == nullptr) {
        return 1;
    }
    const float side = static_cast<float>(bench::k_frame_pixels);
    double t = bench::scene_start_time(config);
    bench::frame_meter meter(config);
    while (!meter.done()) {
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0) {
        }
        SDL_SetRenderDrawColor(renderer, 0, 0, bench::k_clear_blue, 0);
        SDL_RenderClear(renderer);
        for (uint32_t i = 0; i < config.moving; ++i) {
            const bench::moving_sprite m = bench::scene_moving_sprite(i, t);
            const SDL_Rect frame = {static_cast<int>(m.frame * bench::k_frame_pixels), 0,
                                    static_cast<int>(bench::k_frame_pixels), static_cast<int>(bench::k_frame_pixels)};
            const SDL_FRect place = {bench::scene_pixel_x(m.x) - side * 0.5f, bench::scene_pixel_y(m.y) - side * 0.5f,
                                     side, side};
            SDL_RenderCopyF(renderer, sheet, &frame, &place);
        }
        SDL_RenderPresent(renderer);
        meter.frame_presented();
        t = bench::scene_next_time(config, t);
    }
    meter.report("sdl");
    SDL_DestroyTexture(sheet);
    return 0;
}

/* caption_max_top and render_caption made into a texture; a null texture
 * when SDL_ttf fails. */
caption menu_text(SDL_Renderer* renderer, TTF_Font* font, int max_top, const std::string& text, float x, float y,
                  float size, SDL_Color colour, bool centred)
{
    caption c{nullptr, SDL_FRect{}};
    SDL_Surface* surface = render_caption(font, max_top, text.c_str(), bench::scene_pixel_x(x),
                                          bench::scene_pixel_y(y), &c.place, size, colour, centred);
    if (surface != nullptr) {
        c.texture = SDL_CreateTextureFromSurface(renderer, surface);
        SDL_FreeSurface(surface);
    }
    return c;
}

/* One screen of a menu file as SDL draws it, as the menu scene: all
 * outlines in one call, a texture per caption and label. */
struct screen_drawing {
    std::vector<SDL_FRect> outlines;
    std::vector<caption> texts;
};

screen_drawing draw_screen_once(SDL_Renderer* renderer, TTF_Font* font, const bench::menu_screen& screen)
{
    screen_drawing d;
    const int max_top = caption_max_top(font);
    for (const bench::menu_button& b : screen.buttons) {
        d.outlines.push_back(outline_rect(b.place));
        /* Centred on the button, the line's top 0.02 above its centre. */
        d.texts.push_back(menu_text(renderer, font, max_top, b.text, b.place.x, b.place.y + 0.02f, 1.0f,
                                    SDL_Color{255, 255, 255, 255}, true));
    }
    for (const bench::menu_label& l : screen.labels) {
        const float size = l.points > 0.0f ? l.points / static_cast<float>(bench::k_font_points) : 1.0f;
        d.texts.push_back(menu_text(renderer, font, max_top, l.text, l.x, l.y, size,
                                    SDL_Color{l.colour[0], l.colour[1], l.colour[2], l.colour[3]}, l.centred));
    }
    return d;
}

/* Sleeps until the next frame's time at rate frames a second, as SDL games
 * cap their frames: SDL_Delay for the whole milliseconds left. */
void wait_for_frame(uint32_t rate, uint64_t& deadline)
{
    const uint64_t frequency = SDL_GetPerformanceFrequency();
    const uint64_t now = SDL_GetPerformanceCounter();
    deadline = deadline == 0 ? now + frequency / rate : deadline + frequency / rate;
    if (deadline + frequency / rate < now) {
        deadline = now; /* more than a frame late */
    } else if (deadline > now) {
        SDL_Delay(static_cast<uint32_t>((deadline - now) * 1000 / frequency));
    }
}

/* The menu workloads: the screens of config.menu, its start screen shown
 * or its first two in turn (config.screen_hold frames each), with
 * config.sprites sprites of config.image (the renderer's start image), at
 * most config.frame_cap frames a second. */
int run_menu(const bench::scene_config& config, SDL_Renderer* renderer)
{
    bench::menu_model model;
    if (!bench::menu_file_read(config.menu, model)) {
        return 1;
    }
    if (config.screen_hold > 0 && model.screens.size() < 2) {
        fprintf(stderr, "%s: switching needs two screens\n", config.menu);
        return 1;
    }
    TTF_Font* font = nullptr;
    SDL_Texture* image = nullptr;
    if (!open_font_and_image(config, renderer, &font, &image)) {
        return 1;
    }
    const SDL_FRect sprite_place = pixel_rect(bench::scene_sprite());
    std::vector<screen_drawing> screens;
    for (const bench::menu_screen& s : model.screens) {
        screens.push_back(draw_screen_once(renderer, font, s));
    }
    bench::frame_meter meter(config);
    uint32_t frame = 0;
    uint64_t deadline = 0;
    while (!meter.done()) {
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0) {
        }
        const size_t shown =
            config.screen_hold > 0 ? (config.first_screen + frame / config.screen_hold) % 2 : model.start;
        ++frame;
        const screen_drawing& d = screens[shown];
        SDL_SetRenderDrawColor(renderer, 0, 0, bench::k_clear_blue, 0);
        SDL_RenderClear(renderer);
        SDL_SetRenderDrawColor(renderer, 255, 255, 255, 255);
        SDL_RenderDrawRectsF(renderer, d.outlines.data(), static_cast<int>(d.outlines.size()));
        for (uint32_t i = 0; i < config.sprites; ++i) {
            SDL_RenderCopyF(renderer, image, nullptr, &sprite_place);
        }
        for (const caption& c : d.texts) {
            SDL_RenderCopyF(renderer, c.texture, nullptr, &c.place);
        }
        SDL_RenderPresent(renderer);
        meter.frame_presented();
        if (config.frame_cap > 0) {
            wait_for_frame(config.frame_cap, deadline);
        }
    }
    meter.report("sdl");
    if (image != nullptr) {
        SDL_DestroyTexture(image);
    }
    for (const screen_drawing& d : screens) {
        for (const caption& c : d.texts) {
            SDL_DestroyTexture(c.texture);
        }
    }
    TTF_CloseFont(font);
    return 0;
}

}

int main(int argc, char** argv)
{
    bench::scene_config config;
    if (!bench::scene_parse_args(argc, argv, config)) {
        return 2;
    }
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    /* Textures sampled bilinearly, as Tarrow samples its sprites and atlas. */
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    /* Naming the driver turns SDL's batching off unless asked for; the
     * moving sprites are drawn its fastest way. */
    if (config.moving > 0) {
        SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0 || TTF_Init() != 0) {
        fprintf(stderr, "SDL start-up failed: %s\n", SDL_GetError());
        return 1;
    }
    if (config.samples > 1) {
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 1);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, static_cast<int>(config.samples));
    }
    SDL_Window* window = SDL_CreateWindow("Tarrow bench: SDL", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                          bench::k_window_width, bench::k_window_height, SDL_WINDOW_OPENGL);
    SDL_Renderer* renderer = window != nullptr ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    SDL_RendererInfo info{};
    if (renderer == nullptr || SDL_GetRendererInfo(renderer, &info) != 0 || strcmp(info.name, "opengl") != 0) {
        fprintf(stderr, "no accelerated OpenGL renderer: %s\n", SDL_GetError());
        return 1;
    }
    /* The driver behind the renderer, for the benchmark's notes. */
    using get_string_fn = const unsigned char* (*)(unsigned int);
    auto get_string = reinterpret_cast<get_string_fn>(SDL_GL_GetProcAddress("glGetString"));
    if (get_string != nullptr) {
        const unsigned int gl_renderer = 0x1F01;
        const unsigned int gl_version = 0x1F02;
        fprintf(stderr, "gl: %s; %s\n", get_string(gl_renderer), get_string(gl_version));
    }
    if (config.moving > 0 || config.menu != nullptr) {
        const int status = config.moving > 0 ? run_moving(config, renderer) : run_menu(config, renderer);
        SDL_DestroyRenderer(renderer);
        SDL_DestroyWindow(window);
        TTF_Quit();
        SDL_Quit();
        return status;
    }
    TTF_Font* font = nullptr;
    SDL_Texture* image = nullptr;
    if (!open_font_and_image(config, renderer, &font, &image)) {
        return 1;
    }

    std::vector<SDL_FRect> outlines;
    std::vector<caption> captions;
    outlines.reserve(config.buttons);
    captions.reserve(config.buttons);
    const SDL_Color white = {255, 255, 255, 255};
    char text[32];
    const int max_top = caption_max_top(font);
    for (uint32_t i = 0; i < config.buttons; ++i) {
        const bench::box b = bench::scene_button(i, config.buttons);
        outlines.push_back(outline_rect(b));
        bench::scene_caption(i, text, sizeof text);
        /* Centred on the button, the line's top 0.02 above its centre. */
        SDL_FRect place{};
        SDL_Surface* surface =
            render_caption(font, max_top, text, bench::scene_pixel_x(b.x), bench::scene_pixel_y(b.y + 0.02f), &place);
        if (surface == nullptr) {
            continue;
        }
        SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, surface);
        SDL_FreeSurface(surface);
        if (texture != nullptr) {
            captions.push_back(caption{texture, place});
        }
    }
    const SDL_FRect sprite_place = pixel_rect(bench::scene_sprite());

    std::vector<caption> counters(config.counters, caption{nullptr, SDL_FRect{}});

    bench::frame_meter meter(config);
    uint32_t frame = 0;
    char counter[64];
    while (!meter.done()) {
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0) {
        }
        /* The counters: the menu's font, drawn at half its size as Tarrow
         * draws its glyphs, the line's top at the counter's place. */
        for (uint32_t i = 0; i < config.counters; ++i) {
            bench::scene_counter_text(i, frame, config.counter_hold, counter, sizeof counter);
            if (counters[i].texture != nullptr) {
                SDL_DestroyTexture(counters[i].texture);
                counters[i].texture = nullptr;
            }
            SDL_Surface* surface = TTF_RenderUTF8_Blended(font, counter, white);
            if (surface == nullptr) {
                continue;
            }
            counters[i].texture = SDL_CreateTextureFromSurface(renderer, surface);
            const bench::box place = bench::scene_counter_place(i);
            counters[i].place = {bench::scene_pixel_x(place.x), bench::scene_pixel_y(place.y),
                                 static_cast<float>(surface->w) * bench::k_counter_scale,
                                 static_cast<float>(surface->h) * bench::k_counter_scale};
            SDL_FreeSurface(surface);
        }
        ++frame;
        SDL_SetRenderDrawColor(renderer, 0, 0, bench::k_clear_blue, 0);
        SDL_RenderClear(renderer);
        SDL_SetRenderDrawColor(renderer, 255, 255, 255, 255);
        SDL_RenderDrawRectsF(renderer, outlines.data(), static_cast<int>(outlines.size()));
        for (uint32_t i = 0; i < config.sprites; ++i) {
            SDL_RenderCopyF(renderer, image, nullptr, &sprite_place);
        }
        for (const caption& c : captions) {
            SDL_RenderCopyF(renderer, c.texture, nullptr, &c.place);
        }
        for (const caption& c : counters) {
            SDL_RenderCopyF(renderer, c.texture, nullptr, &c.place);
        }
        SDL_RenderPresent(renderer);
        meter.frame_presented();
    }
    meter.report("sdl");

    for (const caption& c : captions) {
        SDL_DestroyTexture(c.texture);
    }
    for (const caption& c : counters) {
        if (c.texture != nullptr) {
            SDL_DestroyTexture(c.texture);
        }
    }
    if (image != nullptr) {
        SDL_DestroyTexture(image);
    }
    TTF_CloseFont(font);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    TTF_Quit();
    SDL_Quit();
    return 0;
}
