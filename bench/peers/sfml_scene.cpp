/* The benchmark scenes drawn with SFML 2.5. The menu scene: button outlines
 * either as one batched sf::VertexArray of lines (--variant=vertexarray) or
 * as one sf::RectangleShape per button (--variant=shapes), sf::Text
 * captions and sf::Sprite images, and counter lines whose sf::Text gets a
 * new string every frame; shapes, then sprites, then text, as Tarrow draws.
 * The moving-sprites scene (--moving=N): the sheet's frames either as one
 * sf::VertexArray of quads refilled every frame (--variant=vertexarray) or
 * as one sf::Sprite per sprite, its texture rectangle and position set
 * every frame (--variant=shapes). */
#include <SFML/Graphics.hpp>

#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "menu_file.h"
#include "scene.h"

namespace {

sf::Vector2f pixel(float x, float y) { return sf::Vector2f(bench::scene_pixel_x(x), bench::scene_pixel_y(y)); }

/* The four edges of a button's outline in the order Tarrow's box adds
 * them, through the middles of the pixels Tarrow's lines cover and half a
 * pixel beyond each end, as Tarrow places them. */
void append_box(sf::VertexArray& lines, const bench::box& b)
{
    const bench::outline_pixels o = bench::scene_outline(b);
    const float left = o.left + 0.5f;
    const float right = o.right + 0.5f;
    const float top = o.top + 0.5f;
    const float bottom = o.bottom + 0.5f;
    const sf::Vector2f ends[] = {{left - 0.5f, bottom}, {right + 0.5f, bottom}, {right, bottom + 0.5f},
                                 {right, top - 0.5f},   {right + 0.5f, top},    {left - 0.5f, top},
                                 {left, top - 0.5f},    {left, bottom + 0.5f}};
    for (const sf::Vector2f& end : ends) {
        lines.append(sf::Vertex(end, sf::Color::White));
    }
}

/* A caption as Tarrow lays it out, from the font's glyphs at character
 * size: sf::Text places glyphs by the font's advances on whole pixels, so
 * the caption is the quads sf::Text would draw (two triangles a glyph from
 * the font's texture), placed by scene_caption_layout. SFML renders a
 * whole-pixel em (37 pixels against Tarrow's 37.5), so its glyphs are drawn
 * 37.5/37 times half size to come out as large as Tarrow's. A label is
 * drawn size times as large, in its colour, centred or not. */
sf::VertexArray caption_quads(sf::Font& font, unsigned int character_size, float max_top, const char* text,
                              float centre_x, float line_top, float size = 1.0f, sf::Color colour = sf::Color::White,
                              bool centred = true)
{
    const float scale = size * bench::k_glyph_scale *
                        (static_cast<float>(bench::k_font_points * bench::k_font_dpi) / 72.0f) /
                        static_cast<float>(character_size);
    bench::caption_glyph metrics[64] = {};
    sf::IntRect rects[64] = {};
    size_t count = 0;
    for (const char* c = text; *c != '\0' && count < 64; ++c, ++count) {
        if (*c == ' ') {
            metrics[count] = {0.0f, 0.0f, 0.0f, 0.0f, true};
            continue;
        }
        const sf::Glyph& g = font.getGlyph(static_cast<unsigned char>(*c), character_size, false);
        rects[count] = g.textureRect;
        metrics[count] = {static_cast<float>(g.textureRect.width), static_cast<float>(g.textureRect.height),
                          -g.bounds.top, 0.0f, false};
    }
    /* The font's kerning of each pair, as Tarrow's shaping applies it. */
    for (size_t i = 0; i + 1 < count; ++i) {
        metrics[i].kerning = font.getKerning(static_cast<unsigned char>(text[i]), static_cast<unsigned char>(text[i + 1]),
                                             character_size);
    }
    bench::pixel_rect places[64] = {};
    bench::scene_caption_layout(metrics, count, max_top, scale, centre_x, line_top, centred, places, size);
    sf::VertexArray quads(sf::Triangles);
    for (size_t i = 0; i < count; ++i) {
        if (metrics[i].space) {
            continue;
        }
        const bench::pixel_rect& r = places[i];
        const sf::IntRect& t = rects[i];
        const sf::Vertex corners[4] = {
            sf::Vertex({r.left, r.top}, colour, sf::Vector2f(t.left, t.top)),
            sf::Vertex({r.left + r.width, r.top}, colour, sf::Vector2f(t.left + t.width, t.top)),
            sf::Vertex({r.left, r.top + r.height}, colour, sf::Vector2f(t.left, t.top + t.height)),
            sf::Vertex({r.left + r.width, r.top + r.height}, colour, sf::Vector2f(t.left + t.width, t.top + t.height))};
        for (const int k : {0, 1, 2, 2, 1, 3}) {
            quads.append(corners[k]);
        }
    }
    return quads;
}

/* The tallest glyph of the character set Tarrow renders, above the baseline. */
float caption_max_top(sf::Font& font, unsigned int character_size)
{
    float top = 0.0f;
    for (const char* c = bench::k_caption_character_set; *c != '\0'; ++c) {
        if (*c != ' ') {
            top = std::max(top, -font.getGlyph(static_cast<unsigned char>(*c), character_size, false).bounds.top);
        }
    }
    return top;
}

/* The moving-sprites scene until the meter is done. */
int run_moving(const bench::scene_config& config, sf::RenderWindow& window, bool batched)
{
    sf::Texture sheet;
    if (!sheet.loadFromFile(config.sheet)) {
        return 1;
    }
    sheet.setSmooth(true); /* bilinear, as Tarrow samples its sprites */
    const float side = static_cast<float>(bench::k_frame_pixels);
    sf::VertexArray quads(sf::Quads, 4 * config.moving);
    std::vector<sf::Sprite> sprites(batched ? 0 : config.moving, sf::Sprite(sheet));
    double t = bench::scene_start_time(config);
    bench::frame_meter meter(config);
    while (!meter.done()) {
        sf::Event event;
        while (window.pollEvent(event)) {
        }
        window.clear(sf::Color(0, 0, bench::k_clear_blue, 0));
        for (uint32_t i = 0; i < config.moving; ++i) {
            const bench::moving_sprite m = bench::scene_moving_sprite(i, t);
            const sf::Vector2f corner = pixel(m.x, m.y) - sf::Vector2f(side * 0.5f, side * 0.5f);
            const float u = static_cast<float>(m.frame) * side;
            if (batched) {
                sf::Vertex* q = &quads[4 * i];
                q[0] = sf::Vertex(corner, sf::Vector2f(u, 0.0f));
                q[1] = sf::Vertex(corner + sf::Vector2f(side, 0.0f), sf::Vector2f(u + side, 0.0f));
                q[2] = sf::Vertex(corner + sf::Vector2f(side, side), sf::Vector2f(u + side, side));
                q[3] = sf::Vertex(corner + sf::Vector2f(0.0f, side), sf::Vector2f(u, side));
            } else {
                sf::Sprite& sprite = sprites[i];
                sprite.setTextureRect(sf::IntRect(static_cast<int>(u), 0, static_cast<int>(side),
                                                  static_cast<int>(side)));
                sprite.setPosition(corner);
                window.draw(sprite);
            }
        }
        if (batched) {
            window.draw(quads, &sheet);
        }
        window.display();
        meter.frame_presented();
        t = bench::scene_next_time(config, t);
    }
    meter.report("sfml");
    return 0;
}

/* count sprites of image where the scene puts them. */
std::vector<sf::Sprite> scene_sprites(const sf::Texture& image, uint32_t count)
{
    std::vector<sf::Sprite> sprites;
    const bench::box place = bench::scene_sprite();
    for (uint32_t i = 0; i < count; ++i) {
        sf::Sprite& sprite = sprites.emplace_back(image);
        const sf::Vector2u size = image.getSize();
        sprite.setPosition(pixel(place.x - place.width * 0.5f, place.y + place.height * 0.5f));
        sprite.setScale(place.width * 0.5f * bench::k_window_width / static_cast<float>(size.x),
                        place.height * 0.5f * bench::k_window_height / static_cast<float>(size.y));
    }
    return sprites;
}

/* One screen of a menu file as SFML draws it, as the menu scene: all
 * outlines in one vertex array, the quads of each caption and label in
 * one of their own. */
struct screen_drawing {
    sf::VertexArray lines{sf::Lines};
    std::vector<sf::VertexArray> texts;
};

screen_drawing draw_screen_once(const bench::menu_screen& screen, sf::Font& font, unsigned int character_size,
                                float max_top)
{
    screen_drawing d;
    d.texts.reserve(screen.buttons.size() + screen.labels.size());
    for (const bench::menu_button& b : screen.buttons) {
        append_box(d.lines, b.place);
        /* Centred on the button, the line's top 0.02 above its centre. */
        d.texts.push_back(caption_quads(font, character_size, max_top, b.text.c_str(), bench::scene_pixel_x(b.place.x),
                                        bench::scene_pixel_y(b.place.y + 0.02f)));
    }
    for (const bench::menu_label& l : screen.labels) {
        const float size = l.points > 0.0f ? l.points / static_cast<float>(bench::k_font_points) : 1.0f;
        d.texts.push_back(caption_quads(font, character_size, max_top, l.text.c_str(), bench::scene_pixel_x(l.x),
                                        bench::scene_pixel_y(l.y), size,
                                        sf::Color(l.colour[0], l.colour[1], l.colour[2], l.colour[3]), l.centred));
    }
    return d;
}

/* The menu workloads: the screens of config.menu, its start screen shown
 * or its first two in turn (config.screen_hold frames each), with
 * config.sprites sprites of config.image (the renderer's start image), at
 * most config.frame_cap frames a second (sf::Window's own cap). */
int run_menu(const bench::scene_config& config, sf::RenderWindow& window)
{
    bench::menu_model model;
    sf::Font font;
    sf::Texture image;
    if (!bench::menu_file_read(config.menu, model) || !font.loadFromFile(config.font) ||
        (config.sprites > 0 && !image.loadFromFile(config.image))) {
        return 1;
    }
    image.setSmooth(true); /* bilinear, as Tarrow samples its sprites */
    const std::vector<sf::Sprite> sprites = scene_sprites(image, config.sprites);
    if (config.screen_hold > 0 && model.screens.size() < 2) {
        fprintf(stderr, "%s: switching needs two screens\n", config.menu);
        return 1;
    }
    const unsigned int character_size = bench::k_font_points * bench::k_font_dpi / 72;
    const float max_top = caption_max_top(font, character_size);
    std::vector<screen_drawing> screens;
    for (const bench::menu_screen& s : model.screens) {
        screens.push_back(draw_screen_once(s, font, character_size, max_top));
    }
    const sf::Texture& glyphs = font.getTexture(character_size);
    window.setFramerateLimit(config.frame_cap);
    bench::frame_meter meter(config);
    uint32_t frame = 0;
    while (!meter.done()) {
        sf::Event event;
        while (window.pollEvent(event)) {
        }
        const size_t shown =
            config.screen_hold > 0 ? (config.first_screen + frame / config.screen_hold) % 2 : model.start;
        ++frame;
        window.clear(sf::Color(0, 0, bench::k_clear_blue, 0));
        window.draw(screens[shown].lines);
        for (const sf::Sprite& sprite : sprites) {
            window.draw(sprite);
        }
        for (const sf::VertexArray& quads : screens[shown].texts) {
            window.draw(quads, &glyphs);
        }
        window.display();
        meter.frame_presented();
    }
    meter.report("sfml");
    return 0;
}

}

int main(int argc, char** argv)
{
    bench::scene_config config;
    config.variant = "vertexarray";
    if (!bench::scene_parse_args(argc, argv, config)) {
        return 2;
    }
    const bool batched = strcmp(config.variant, "vertexarray") == 0;
    if (!batched && strcmp(config.variant, "shapes") != 0) {
        fprintf(stderr, "%s: unknown variant \"%s\" (vertexarray or shapes)\n", argv[0], config.variant);
        return 2;
    }

    sf::ContextSettings context;
    context.antialiasingLevel = config.samples;
    sf::RenderWindow window(sf::VideoMode(bench::k_window_width, bench::k_window_height), "Tarrow bench: SFML",
                            sf::Style::Titlebar | sf::Style::Close, context);
    window.setVerticalSyncEnabled(false);
    window.setFramerateLimit(0);
    if (config.moving > 0) {
        return run_moving(config, window, batched);
    }
    if (config.menu != nullptr) {
        return run_menu(config, window);
    }

    sf::Font font;
    if (!font.loadFromFile(config.font)) {
        return 1;
    }
    sf::Texture image;
    if (config.sprites > 0 && !image.loadFromFile(config.image)) {
        return 1;
    }
    image.setSmooth(true); /* bilinear, as Tarrow samples its sprites */

    /* SFML's character size is the em in pixels. */
    const unsigned int character_size = bench::k_font_points * bench::k_font_dpi / 72;
    sf::VertexArray lines(sf::Lines);
    std::vector<sf::RectangleShape> shapes;
    std::vector<sf::VertexArray> captions;
    captions.reserve(config.buttons);
    const float max_top = caption_max_top(font, character_size);
    if (!batched) {
        shapes.reserve(config.buttons);
    }
    char caption[64];
    for (uint32_t i = 0; i < config.buttons; ++i) {
        const bench::box b = bench::scene_button(i, config.buttons);
        if (batched) {
            append_box(lines, b);
        } else {
            /* The outline grows outwards from the shape: a shape a pixel
             * inside Tarrow's outline puts it on Tarrow's pixels. */
            const bench::outline_pixels o = bench::scene_outline(b);
            sf::RectangleShape& shape = shapes.emplace_back(
                sf::Vector2f(static_cast<float>(o.right - o.left - 1), static_cast<float>(o.bottom - o.top - 1)));
            shape.setPosition(static_cast<float>(o.left + 1), static_cast<float>(o.top + 1));
            shape.setFillColor(sf::Color::Transparent);
            shape.setOutlineColor(sf::Color::White);
            shape.setOutlineThickness(1.0f);
        }
        bench::scene_caption(i, caption, sizeof caption);
        /* Centred on the button, the line's top 0.02 above its centre. */
        captions.push_back(caption_quads(font, character_size, max_top, caption, bench::scene_pixel_x(b.x),
                                         bench::scene_pixel_y(b.y + 0.02f)));
    }

    const std::vector<sf::Sprite> sprites = scene_sprites(image, config.sprites);

    /* The counters: the menu's font, drawn at half its size as Tarrow draws
     * its glyphs, the line's top at the counter's place. */
    std::vector<sf::Text> counters;
    counters.reserve(config.counters);
    for (uint32_t i = 0; i < config.counters; ++i) {
        const bench::box place = bench::scene_counter_place(i);
        sf::Text& text = counters.emplace_back("", font, character_size);
        text.setFillColor(sf::Color::White);
        text.setPosition(pixel(place.x, place.y));
        text.setScale(bench::k_counter_scale, bench::k_counter_scale);
    }

    bench::frame_meter meter(config);
    uint32_t frame = 0;
    while (!meter.done()) {
        sf::Event event;
        while (window.pollEvent(event)) {
        }
        for (uint32_t i = 0; i < config.counters; ++i) {
            bench::scene_counter_text(i, frame, config.counter_hold, caption, sizeof caption);
            counters[i].setString(caption);
        }
        ++frame;
        window.clear(sf::Color(0, 0, bench::k_clear_blue, 0));
        if (batched) {
            window.draw(lines);
        } else {
            for (const sf::RectangleShape& shape : shapes) {
                window.draw(shape);
            }
        }
        for (const sf::Sprite& sprite : sprites) {
            window.draw(sprite);
        }
        const sf::Texture& glyphs = font.getTexture(character_size);
        for (const sf::VertexArray& quads : captions) {
            window.draw(quads, &glyphs);
        }
        for (const sf::Text& text : counters) {
            window.draw(text);
        }
        window.display();
        meter.frame_presented();
    }
    meter.report("sfml");
    return 0;
}
