/* The limit: the benchmark's scenes drawn by hand with GLFW, GLEW, GL 3.3
 * core and FreeType, no engine, in the fewest GL calls the picture allows.
 * The window and the 4-sample frame target with its resolve are Tarrow's
 * own (window_hints.cpp, frame_target.cpp), so only the drawing differs.
 *
 * The menu scene: one draw of GL_LINES for every outline (corners on pixel
 * centres, as Tarrow places its lines), one draw for every sprite of the
 * image, one draw for every caption from one atlas (the glyphs FreeType
 * renders at the menu's size, laid out as Tarrow lays them out); counter
 * lines join the captions' draw, their vertices written anew every frame.
 * The moving-sprites scene: one draw of the sheet's quads, written anew
 * every frame. */
#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <stb_image.h>

#include <malloc.h> /* mallopt */
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "frame_target.h"
#include "scene.h"
#include "shader_compiler.h"
#include "window_hints.h"

namespace {

/* Every draw takes its positions in clip space and its texture coordinates. */
const char* const k_vertex = R"(#version 330 core
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 coordinate;
out vec2 uv;
void main()
{
    gl_Position = vec4(position, 0.0, 1.0);
    uv = coordinate;
}
)";
/* White lines. */
const char* const k_line_fragment = R"(#version 330 core
out vec4 colour;
void main() { colour = vec4(1.0); }
)";
/* Sprites: the image as it is, alpha blended. */
const char* const k_sprite_fragment = R"(#version 330 core
uniform sampler2D image;
in vec2 uv;
out vec4 colour;
void main() { colour = texture(image, uv); }
)";
/* Captions: white, the atlas's coverage (red) times its box (green) as alpha. */
const char* const k_text_fragment = R"(#version 330 core
uniform sampler2D atlas;
in vec2 uv;
out vec4 colour;
void main()
{
    vec2 texel = texture(atlas, uv).rg;
    colour = vec4(1.0, 1.0, 1.0, texel.r * texel.g);
}
)";

struct vertex {
    float x, y, u, v;
};

GLuint program_of(const char* fragment_source)
{
    const char* sources[] = {k_vertex, fragment_source};
    const GLenum kinds[] = {GL_VERTEX_SHADER, GL_FRAGMENT_SHADER};
    const GLuint program = glCreateProgram();
    for (int i = 0; i < 2; ++i) {
        const GLuint shader = glCreateShader(kinds[i]);
        glShaderSource(shader, 1, &sources[i], nullptr);
        glCompileShader(shader);
        glAttachShader(program, shader);
        glDeleteShader(shader);
    }
    glLinkProgram(program);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked == GL_FALSE) {
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

float clip_x(float px) { return px / (0.5f * bench::k_window_width) - 1.0f; }
float clip_y(float py) { return 1.0f - py / (0.5f * bench::k_window_height); }

/* A quad of the pixel rectangle r sampling the texture rectangle u0..u1, v0..v1. */
void push_quad(std::vector<vertex>& out, const bench::pixel_rect& r, float u0, float v0, float u1, float v1)
{
    const float x0 = clip_x(r.left);
    const float x1 = clip_x(r.left + r.width);
    const float y0 = clip_y(r.top);
    const float y1 = clip_y(r.top + r.height);
    out.push_back({x0, y0, u0, v0});
    out.push_back({x1, y0, u1, v0});
    out.push_back({x0, y1, u0, v1});
    out.push_back({x1, y1, u1, v1});
}

/* One glyph of the atlas: its layout metrics and its texture rectangle. */
struct atlas_glyph {
    bench::caption_glyph metrics;
    float u0, v0, u1, v1;
};

/* Every glyph the scenes show, rendered once into one atlas: coverage in
 * red, 255 in green inside each glyph's box, an empty texel between boxes. */
struct atlas {
    GLuint texture = 0;
    float max_top = 0.0f;
    atlas_glyph glyphs[128] = {};
    bool present[128] = {};
};

bool make_atlas(const char* font_path, atlas& out)
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, font_path, 0, &face) != 0 ||
        FT_Set_Char_Size(face, static_cast<FT_F26Dot6>(bench::k_font_points) * 64, 0, bench::k_font_dpi,
                         bench::k_font_dpi) != 0) {
        fprintf(stderr, "cannot open the font \"%s\"\n", font_path);
        return false;
    }
    struct bitmap {
        uint32_t code, width, rows;
        std::vector<uint8_t> grey;
    };
    std::vector<bitmap> bitmaps;
    std::string characters = bench::k_caption_character_set;
    characters += ':'; /* the counters' clock */
    uint32_t atlas_width = 1;
    uint32_t atlas_height = 1;
    for (const char c : characters) {
        const uint32_t code = static_cast<unsigned char>(c);
        if (c == ' ' || out.present[code] || FT_Load_Char(face, code, FT_LOAD_RENDER) != 0) {
            continue;
        }
        const FT_GlyphSlot slot = face->glyph;
        const int64_t advance = std::max<int64_t>(slot->advance.x / 64, 0) + 2;
        bitmap b{code, static_cast<uint32_t>(std::min<int64_t>(slot->bitmap.width, advance)), slot->bitmap.rows, {}};
        for (uint32_t y = 0; y < b.rows; ++y) {
            const uint8_t* row = slot->bitmap.buffer + static_cast<ptrdiff_t>(y) * slot->bitmap.pitch;
            b.grey.insert(b.grey.end(), row, row + b.width);
        }
        const float bearing = static_cast<float>(slot->metrics.horiBearingY / 64);
        if (c != ':') {
            out.max_top = std::max(out.max_top, bearing);
        }
        out.present[code] = true;
        out.glyphs[code].metrics = {static_cast<float>(b.width), static_cast<float>(b.rows), bearing, 0.0f, false};
        atlas_width += b.width + 1;
        atlas_height = std::max(atlas_height, b.rows + 2);
        bitmaps.push_back(std::move(b));
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    std::vector<uint8_t> texels(static_cast<size_t>(atlas_width) * atlas_height * 2, 0);
    uint32_t pen = 1;
    for (const bitmap& b : bitmaps) {
        for (uint32_t y = 0; y < b.rows; ++y) {
            for (uint32_t x = 0; x < b.width; ++x) {
                uint8_t* t = &texels[((static_cast<size_t>(y) + 1) * atlas_width + pen + x) * 2];
                t[0] = b.grey[static_cast<size_t>(y) * b.width + x];
                t[1] = 255;
            }
        }
        atlas_glyph& g = out.glyphs[b.code];
        g.u0 = static_cast<float>(pen) / atlas_width;
        g.u1 = static_cast<float>(pen + b.width) / atlas_width;
        g.v0 = 1.0f / atlas_height;
        g.v1 = static_cast<float>(b.rows + 1) / atlas_height;
        pen += b.width + 1;
    }
    glGenTextures(1, &out.texture);
    glBindTexture(GL_TEXTURE_2D, out.texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RG8, static_cast<GLsizei>(atlas_width), static_cast<GLsizei>(atlas_height), 0,
                 GL_RG, GL_UNSIGNED_BYTE, texels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return true;
}

/* The quads of text laid out from (x, line_top) in pixels, centred on x or starting there. */
void push_text(std::vector<vertex>& out, const atlas& a, const char* text, float x, float line_top, bool centred)
{
    bench::caption_glyph metrics[64] = {};
    const atlas_glyph* glyphs[64] = {};
    size_t count = 0;
    for (const char* c = text; *c != '\0' && count < 64; ++c) {
        const uint32_t code = static_cast<unsigned char>(*c);
        if (*c == ' ') {
            metrics[count] = {0.0f, 0.0f, 0.0f, 0.0f, true};
            glyphs[count++] = nullptr;
        } else if (code < 128 && a.present[code]) {
            metrics[count] = a.glyphs[code].metrics;
            glyphs[count++] = &a.glyphs[code];
        }
    }
    bench::pixel_rect places[64] = {};
    bench::scene_caption_layout(metrics, count, a.max_top, bench::k_glyph_scale, x, line_top, centred, places);
    for (size_t i = 0; i < count; ++i) {
        if (glyphs[i] != nullptr) {
            push_quad(out, places[i], glyphs[i]->u0, glyphs[i]->v0, glyphs[i]->u1, glyphs[i]->v1);
        }
    }
}

GLuint load_image(const char* path, int* width, int* height)
{
    int channels = 0;
    stbi_uc* pixels = stbi_load(path, width, height, &channels, 4);
    if (pixels == nullptr) {
        fprintf(stderr, "cannot load \"%s\": %s\n", path, stbi_failure_reason());
        return 0;
    }
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, *width, *height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    stbi_image_free(pixels);
    return texture;
}

/* A vertex array over one buffer of vertices (and, for quads, the shared
 * index buffer). */
struct batch {
    GLuint array = 0;
    GLuint buffer = 0;
    GLsizei count = 0; /* vertices, or indices for quads */
};

void make_batch(batch& b, const std::vector<vertex>& vertices, GLuint quad_indices, GLenum usage)
{
    glGenVertexArrays(1, &b.array);
    glGenBuffers(1, &b.buffer);
    glBindVertexArray(b.array);
    glBindBuffer(GL_ARRAY_BUFFER, b.buffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(vertex)), vertices.data(), usage);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(vertex), nullptr);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(vertex), reinterpret_cast<void*>(2 * sizeof(float)));
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    if (quad_indices != 0) {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quad_indices);
    }
    glBindVertexArray(0);
    b.count = static_cast<GLsizei>(quad_indices != 0 ? vertices.size() / 4 * 6 : vertices.size());
}

/* 16-bit indices while the quads' vertices fit them, as Tarrow's text uses. */
GLenum quad_index_type(size_t count) { return count * 4 <= 65536 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT; }

/* Indices of quads 0..count-1 (two triangles each), of quad_index_type(count). */
GLuint make_quad_indices(size_t count)
{
    std::vector<uint32_t> indices;
    indices.reserve(count * 6);
    for (uint32_t q = 0; q < count; ++q) {
        const uint32_t n = q * 4;
        for (const uint32_t i : {n, n + 2, n + 1, n + 1, n + 2, n + 3}) {
            indices.push_back(i);
        }
    }
    std::vector<uint16_t> narrow(indices.begin(), indices.end());
    const bool short_indices = quad_index_type(count) == GL_UNSIGNED_SHORT;
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(indices.size() * (short_indices ? sizeof(uint16_t) : sizeof(uint32_t))),
                 short_indices ? static_cast<const void*>(narrow.data()) : static_cast<const void*>(indices.data()),
                 GL_STATIC_DRAW);
    return buffer;
}

/* The two ends of a 1-pixel line along pixels from (x0, y0) to (x1, y1)
 * (pixel columns and rows from the top), through the pixels' middles and
 * half a pixel beyond each end, as Tarrow places its lines. */
void push_line(std::vector<vertex>& out, int x0, int y0, int x1, int y1)
{
    float ax = x0 + 0.5f, ay = y0 + 0.5f, bx = x1 + 0.5f, by = y1 + 0.5f;
    const float dx = (bx > ax) - (bx < ax);
    const float dy = (by > ay) - (by < ay);
    ax -= dx * 0.5f;
    ay -= dy * 0.5f;
    bx += dx * 0.5f;
    by += dy * 0.5f;
    out.push_back({clip_x(ax), clip_y(ay), 0.0f, 0.0f});
    out.push_back({clip_x(bx), clip_y(by), 0.0f, 0.0f});
}

struct window_state {
    GLFWwindow* window = nullptr;
    frame_target target{};
    bool presented = false; /* a frame was presented */
};

/* The cells the frame draws on, as Tarrow's renderer finds them: only they
 * are resolved (resolve_cells.h). */
resolve_cells g_cells;

/* Marks the box of each run of per vertices (a line's 2, a quad's 4). */
void mark(resolve_cells* cells, const vertex* vertices, size_t count, size_t per)
{
    for (size_t i = 0; i + per <= count && !resolve_cells_whole(cells); i += per) {
        resolve_box box;
        for (size_t c = 0; c < per; ++c) {
            resolve_box_add(&box, vertices[i + c].x, vertices[i + c].y);
        }
        resolve_cells_mark_box(cells, &box);
    }
}

bool open_window(const bench::scene_config& config, window_state& w)
{
    if (window_glfw_init() == GLFW_FALSE) {
        return false;
    }
    window_hints_set();
    w.window = glfwCreateWindow(bench::k_window_width, bench::k_window_height, "Tarrow bench: limit", nullptr, nullptr);
    if (w.window == nullptr) {
        return false;
    }
    glfwMakeContextCurrent(w.window);
    glewExperimental = GL_TRUE;
    if (glewInit() != GLEW_OK) {
        return false;
    }
    if (config.samples != 0 && config.samples != static_cast<uint32_t>(k_frame_target_samples)) {
        fprintf(stderr, "draws with %d samples (Tarrow's frame target) or without multisampling\n",
                k_frame_target_samples);
        return false;
    }
    int width = 0;
    int height = 0;
    glfwGetFramebufferSize(w.window, &width, &height);
    if (config.samples != 0 && frame_target_create(&w.target, width, height) == 0) {
        return false;
    }
    glClearColor(0.0f, 0.0f, 0.4f, 0.0f);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    return true;
}

/* Resolves the cells marked in g_cells and presents. */
void present(window_state& w)
{
    frame_target_resolve_cells(&w.target, &g_cells);
    glfwSwapBuffers(w.window);
    if (!w.presented) {
        freed_heap_give_back(); /* as Tarrow's renderer does after its first frame */
        w.presented = true;
    }
    glfwPollEvents();
}

/* The moving-sprites scene until the meter is done. */
int run_moving(const bench::scene_config& config, window_state& w)
{
    int width = 0;
    int height = 0;
    const GLuint sheet = load_image(config.sheet, &width, &height);
    const GLuint program = program_of(k_sprite_fragment);
    if (sheet == 0 || program == 0) {
        return 1;
    }
    shader_compiler_release(); /* as Tarrow's renderer does once its programs are linked */
    const float side = static_cast<float>(bench::k_frame_pixels);
    const float frame_u = side / static_cast<float>(width);
    std::vector<vertex> quads(4 * static_cast<size_t>(config.moving));
    batch sprites;
    make_batch(sprites, quads, make_quad_indices(config.moving), GL_STREAM_DRAW);
    double t = bench::scene_start_time(config);
    bench::frame_meter meter(config);
    while (!meter.done()) {
        quads.clear();
        for (uint32_t i = 0; i < config.moving; ++i) {
            const bench::moving_sprite m = bench::scene_moving_sprite(i, t);
            const bench::pixel_rect r = {bench::scene_pixel_x(m.x) - side * 0.5f,
                                         bench::scene_pixel_y(m.y) - side * 0.5f, side, side};
            push_quad(quads, r, m.frame * frame_u, 0.0f, (m.frame + 1) * frame_u, 1.0f);
        }
        resolve_cells_begin(&g_cells, static_cast<uint32_t>(w.target.width), static_cast<uint32_t>(w.target.height));
        mark(&g_cells, quads.data(), quads.size(), 4);
        frame_target_begin(&w.target);
        glClear(GL_COLOR_BUFFER_BIT);
        glBindBuffer(GL_ARRAY_BUFFER, sprites.buffer);
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(quads.size() * sizeof(vertex)), quads.data());
        glEnable(GL_BLEND);
        glUseProgram(program);
        glBindTexture(GL_TEXTURE_2D, sheet);
        glBindVertexArray(sprites.array);
        glDrawElements(GL_TRIANGLES, sprites.count, quad_index_type(config.moving), nullptr);
        glDisable(GL_BLEND);
        present(w);
        meter.frame_presented();
        t = bench::scene_next_time(config, t);
    }
    meter.report("limit");
    return 0;
}

/* The menu scene, with its counter lines, until the meter is done. */
int run_menu(const bench::scene_config& config, window_state& w)
{
    atlas glyphs;
    const GLuint line_program = program_of(k_line_fragment);
    const GLuint sprite_program = program_of(k_sprite_fragment);
    const GLuint text_program = program_of(k_text_fragment);
    if (line_program == 0 || sprite_program == 0 || text_program == 0 || !make_atlas(config.font, glyphs)) {
        return 1;
    }
    shader_compiler_release(); /* as Tarrow's renderer does once its programs are linked */
    GLuint image = 0;
    int image_width = 0;
    int image_height = 0;
    if (config.sprites > 0 && (image = load_image(config.image, &image_width, &image_height)) == 0) {
        return 1;
    }

    std::vector<vertex> lines;
    std::vector<vertex> captions;
    char text[64];
    for (uint32_t i = 0; i < config.buttons; ++i) {
        const bench::box b = bench::scene_button(i, config.buttons);
        const bench::outline_pixels o = bench::scene_outline(b);
        /* The edges in the order Tarrow's box adds them: bottom, right, top, left. */
        push_line(lines, o.left, o.bottom, o.right, o.bottom);
        push_line(lines, o.right, o.bottom, o.right, o.top);
        push_line(lines, o.right, o.top, o.left, o.top);
        push_line(lines, o.left, o.top, o.left, o.bottom);
        bench::scene_caption(i, text, sizeof text);
        push_text(captions, glyphs, text, bench::scene_pixel_x(b.x), bench::scene_pixel_y(b.y + 0.02f), true);
    }
    const size_t static_quads = captions.size() / 4;
    /* Room for the counters' longest lines. */
    const size_t counter_quads = static_cast<size_t>(config.counters) * 32;
    captions.resize(captions.size() + counter_quads * 4, vertex{});
    const GLuint quad_indices = make_quad_indices(static_quads + counter_quads);
    const GLenum index_type = quad_index_type(static_quads + counter_quads);

    std::vector<vertex> sprite_quads;
    const bench::box place = bench::scene_sprite();
    const bench::pixel_rect sprite_rect = {bench::scene_pixel_x(place.x - place.width * 0.5f),
                                           bench::scene_pixel_y(place.y + place.height * 0.5f),
                                           place.width * 0.5f * bench::k_window_width,
                                           place.height * 0.5f * bench::k_window_height};
    for (uint32_t i = 0; i < config.sprites; ++i) {
        push_quad(sprite_quads, sprite_rect, 0.0f, 0.0f, 1.0f, 1.0f);
    }
    batch line_batch;
    batch sprite_batch;
    batch text_batch;
    make_batch(line_batch, lines, 0, GL_STATIC_DRAW);
    make_batch(sprite_batch, sprite_quads, quad_indices, GL_STATIC_DRAW);
    make_batch(text_batch, captions, quad_indices, config.counters > 0 ? GL_STREAM_DRAW : GL_STATIC_DRAW);
    text_batch.count = static_cast<GLsizei>(static_quads * 6);

    /* What never moves is marked once. */
    static resolve_cells still;
    resolve_cells_begin(&still, static_cast<uint32_t>(w.target.width), static_cast<uint32_t>(w.target.height));
    mark(&still, lines.data(), lines.size(), 2);
    mark(&still, sprite_quads.data(), sprite_quads.size(), 4);
    mark(&still, captions.data(), static_quads * 4, 4);

    std::vector<vertex> counters;
    bench::frame_meter meter(config);
    uint32_t frame = 0;
    while (!meter.done()) {
        g_cells = still;
        if (config.counters > 0) {
            counters.clear();
            for (uint32_t i = 0; i < config.counters; ++i) {
                bench::scene_counter_text(i, frame, config.counter_hold, text, sizeof text);
                const bench::box at = bench::scene_counter_place(i);
                push_text(counters, glyphs, text, bench::scene_pixel_x(at.x), bench::scene_pixel_y(at.y), false);
            }
            counters.resize(std::min(counters.size(), counter_quads * 4));
            mark(&g_cells, counters.data(), counters.size(), 4);
            glBindBuffer(GL_ARRAY_BUFFER, text_batch.buffer);
            glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(static_quads * 4 * sizeof(vertex)),
                            static_cast<GLsizeiptr>(counters.size() * sizeof(vertex)), counters.data());
            text_batch.count = static_cast<GLsizei>((static_quads + counters.size() / 4) * 6);
        }
        ++frame;
        frame_target_begin(&w.target);
        glClear(GL_COLOR_BUFFER_BIT);
        if (line_batch.count > 0) {
            glUseProgram(line_program);
            glBindVertexArray(line_batch.array);
            glDrawArrays(GL_LINES, 0, line_batch.count);
        }
        glEnable(GL_BLEND);
        if (sprite_batch.count > 0) {
            glUseProgram(sprite_program);
            glBindTexture(GL_TEXTURE_2D, image);
            glBindVertexArray(sprite_batch.array);
            glDrawElements(GL_TRIANGLES, sprite_batch.count, index_type, nullptr);
        }
        if (text_batch.count > 0) {
            glUseProgram(text_program);
            glBindTexture(GL_TEXTURE_2D, glyphs.texture);
            glBindVertexArray(text_batch.array);
            glDrawElements(GL_TRIANGLES, text_batch.count, index_type, nullptr);
        }
        glDisable(GL_BLEND); /* the resolve wants it off */
        present(w);
        meter.frame_presented();
    }
    meter.report("limit");
    return 0;
}

}

int main(int argc, char** argv)
{
    bench::scene_config config;
    if (!bench::scene_parse_args(argc, argv, config)) {
        return 2;
    }
    /* As Tarrow's launcher does: what a frame frees (the driver's bins) stays
     * in the heap for the next frame instead of going back to the kernel. */
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
    window_state w;
    if (!open_window(config, w)) {
        fprintf(stderr, "%s: no window, GL 3.3 context or frame target\n", argv[0]);
        glfwTerminate();
        return 1;
    }
    const int status = config.moving > 0 ? run_moving(config, w) : run_menu(config, w);
    frame_target_destroy(&w.target);
    glfwDestroyWindow(w.window);
    glfwTerminate();
    return status;
}
