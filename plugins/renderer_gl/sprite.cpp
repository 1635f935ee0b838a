/* The GL side of sprites: a texture per image, one program for all, and
 * every run of sprites sharing an image drawn as one call from a buffer of
 * four vertices per sprite; images are decoded with stb_image. */
#include "sprite.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h> /* glfwGetTime, the animation clock's real time */
#include <math.h>
#include <stddef.h>
#include <stdlib.h>
#include <string.h>

#include "glob.h"
#include "glutils.h"
#include "image_file.h"
#include "plugin_assets.h"
#include "plugin_record.h" /* plugin_report_no_memory */
#include "shader.h"
#include "tarrow/memory.h" /* memory_malloc */
#include "tarrow/platform.h" /* free_file */
#include "tarrow_cxx/scope_guard.h"
#include "window.h" /* the pixel size that keeps turned sprites square */

namespace {

struct quad_vertex {
    float x, y, u, v;
};

/* The top edge (y = 1) shows the image's first row (v = 0). */
const quad_vertex g_quad_vertex_data[4] = {{-1, -1, 0, 1}, {-1, 1, 0, 0}, {1, -1, 1, 1}, {1, 1, 1, 0}};
const uint16_t g_quad_index_data[6] = {0, 2, 1, 1, 3, 2};

GLuint g_sprite_shader_id = 0;
bool g_sprite_shader_linked = false;
/* The longest side an image may have: the largest texture the GL makes. */
uint32_t g_max_texture_side = UINT16_MAX;
GLint g_uniform_sprite_position_location = -1;
GLint g_uniform_sprite_size_location = -1;
GLuint g_vao = 0;
GLuint g_vbo = 0;
GLuint g_ibo = 0;
/* The batched program's vertex array: four vertices per sprite, rewritten
 * every frame, and six indices per sprite, made once for as many sprites
 * as there have been. */
GLuint g_batch_vao = 0;
GLuint g_batch_vbo = 0;
GLuint g_batch_ibo = 0;
GLsizeiptr g_batch_bytes = 0;
uint32_t g_batch_quads = 0;
/* The vertices of the frame, room for g_vertex_room. */
struct batch_vertex {
    float x, y;       /* window space */
    float u, v;       /* in the image */
    float frame[4];   /* the frame's texture rectangle */
    uint8_t tint[4];
};
batch_vertex* g_vertices = nullptr;
uint32_t g_vertex_room = 0;
/* The program takes its sprites as batches of vertices (a frame rectangle
 * at location 4); a program with only the quad's inputs draws them one by
 * one with the uniforms. */
bool g_batched = false;
sprite_clock g_clock;

/* Whether the program reads the sprite attributes where this pass puts
 * them. One that does not use the tint (which the linker then drops) may
 * lack it. */
bool takes_batches(GLuint program)
{
    const GLint tint = glGetAttribLocation(program, "spriteTint");
    return glGetAttribLocation(program, "spriteFrame") == 4 && (tint == 5 || tint == -1);
}

void make_batch_arrays()
{
    glGenVertexArrays(1, &g_batch_vao);
    glBindVertexArray(g_batch_vao);
    glGenBuffers(1, &g_batch_vbo);
    glBindBuffer(GL_ARRAY_BUFFER, g_batch_vbo);
    glGenBuffers(1, &g_batch_ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g_batch_ibo);
    const GLsizei stride = sizeof(batch_vertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(batch_vertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(batch_vertex, u)));
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(batch_vertex, frame)));
    glEnableVertexAttribArray(5);
    glVertexAttribPointer(5, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<const void*>(offsetof(batch_vertex, tint)));
    glBindVertexArray(0);
    g_batch_bytes = 0;
    g_batch_quads = 0;
}

/* Six indices for each of quads sprites in the bound index buffer; false
 * without memory. */
bool make_indices(uint32_t quads)
{
    uint32_t* indices = static_cast<uint32_t*>(memory_malloc(static_cast<size_t>(quads) * 6 * sizeof(uint32_t)));
    if (indices == nullptr) {
        plugin_report_no_memory(RENDERER_GL_NAME, "sprite_draw");
        return false;
    }
    for (uint32_t q = 0; q < quads; ++q) {
        for (int i = 0; i < 6; ++i) {
            indices[q * 6 + i] = q * 4 + g_quad_index_data[i];
        }
    }
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(quads) * 6 * sizeof(uint32_t), indices,
                 GL_STATIC_DRAW);
    free(indices);
    g_batch_quads = quads;
    return true;
}

/* Room for the vertices of count sprites; false without memory. */
bool make_vertex_room(uint32_t count)
{
    if (count * 4 <= g_vertex_room) {
        return true;
    }
    const uint32_t room = count * 4 * 2;
    batch_vertex* vertices = static_cast<batch_vertex*>(memory_malloc(room * sizeof(batch_vertex)));
    if (vertices == nullptr) {
        plugin_report_no_memory(RENDERER_GL_NAME, "sprite_draw");
        return false;
    }
    free(g_vertices);
    g_vertices = vertices;
    g_vertex_room = room;
    return true;
}

/* The four corners of the part of an instance's frame that is drawn, in
 * the order of the unit quad. */
void expand(const sprite_instance& in, batch_vertex* out)
{
    for (int c = 0; c < 4; ++c) {
        const quad_vertex& q = g_quad_vertex_data[c];
        /* Across from the left and down from the top of the frame, 0..1. */
        const float across = q.u != 0.0f ? in.shown[2] : in.shown[0];
        const float down = q.v != 0.0f ? in.shown[3] : in.shown[1];
        const float x = across * 2.0f - 1.0f;
        const float y = 1.0f - down * 2.0f;
        batch_vertex& v = out[c];
        v.x = in.centre[0] + x * in.axes[0] + y * in.axes[2];
        v.y = in.centre[1] + x * in.axes[1] + y * in.axes[3];
        v.u = in.frame[0] + (in.frame[2] - in.frame[0]) * across;
        v.v = in.frame[1] + (in.frame[3] - in.frame[1]) * down;
        memcpy(v.frame, in.frame, sizeof v.frame);
        memcpy(v.tint, in.tint, sizeof v.tint);
    }
}

/* The pass's offset and scale, (0, 0) and (1, 1), set once in the batched
 * program. */
void set_pass_uniforms(GLuint program)
{
    glUseProgram(program);
    glUniform2f(glGetUniformLocation(program, "spritePosition"), 0.0f, 0.0f);
    glUniform2f(glGetUniformLocation(program, "spriteSize"), 1.0f, 1.0f);
    glUseProgram(0);
}

/* Marks in the frame's cells the box of each instance's whole frame (what
 * is drawn of it lies inside). */
void mark_instances(const sprite_batch& batch)
{
    resolve_cells* cells = window_frame_cells();
    if (shader_vertex_is_stock(g_sprite_shader_id) == 0) {
        resolve_cells_mark_all(cells);
        return;
    }
    for (uint32_t i = 0; i < batch.instance_count && !resolve_cells_whole(cells); ++i) {
        const sprite_instance& in = batch.instances[i];
        const float reach_x = fabsf(in.axes[0]) + fabsf(in.axes[2]);
        const float reach_y = fabsf(in.axes[1]) + fabsf(in.axes[3]);
        resolve_cells_mark(cells, in.centre[0] - reach_x, in.centre[1] - reach_y, in.centre[0] + reach_x,
                           in.centre[1] + reach_y);
    }
}

/* Every visible sprite, run by run: one upload and one call per run of one
 * image. */
void draw_batched(void)
{
    const sprite_batch batch = sprite_batch_build(sprite_clock_now(), static_cast<float>(window_width()),
                                                  static_cast<float>(window_height()));
    if (batch.instance_count == 0 || !make_vertex_room(batch.instance_count)) {
        return;
    }
    glBindVertexArray(g_batch_vao);
    if (batch.instance_count > g_batch_quads && !make_indices(g_vertex_room / 4)) {
        return;
    }
    glBindBuffer(GL_ARRAY_BUFFER, g_batch_vbo);
    const GLsizeiptr bytes = static_cast<GLsizeiptr>(batch.instance_count) * 4 * sizeof(batch_vertex);
    if (bytes > g_batch_bytes) {
        g_batch_bytes = bytes;
        glBufferData(GL_ARRAY_BUFFER, g_batch_bytes, nullptr, GL_STREAM_DRAW);
    }
    /* The store is made anew only when it grows. Mapping it with its old
     * contents given up lets the driver hand out fresh memory where the
     * last frame's draws may still read the old (or none, where its draws
     * have already read their vertices) without a store allocated and freed
     * every frame. The vertices are written straight into it; where the
     * driver cannot map it they go through the plugin's own copy. */
    void* mapped = glMapBufferRange(GL_ARRAY_BUFFER, 0, bytes, GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT);
    batch_vertex* out = mapped != nullptr ? static_cast<batch_vertex*>(mapped) : g_vertices;
    for (uint32_t i = 0; i < batch.instance_count; ++i) {
        expand(batch.instances[i], &out[i * 4]);
    }
    if (mapped == nullptr) {
        glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, g_vertices);
    } else if (glUnmapBuffer(GL_ARRAY_BUFFER) == GL_FALSE) {
        /* The store was lost while mapped (GL may say so): write it again. */
        for (uint32_t i = 0; i < batch.instance_count; ++i) {
            expand(batch.instances[i], &g_vertices[i * 4]);
        }
        glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, g_vertices);
    }
    mark_instances(batch);
    for (uint32_t i = 0; i < batch.run_count; ++i) {
        const sprite_run& run = batch.runs[i];
        glBindTexture(GL_TEXTURE_2D, run.texture);
        glDrawRangeElements(GL_TRIANGLES, run.first * 4, (run.first + run.count) * 4 - 1,
                            static_cast<GLsizei>(run.count * 6), GL_UNSIGNED_INT,
                            reinterpret_cast<const void*>(static_cast<uintptr_t>(run.first) * 6 * sizeof(uint32_t)));
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

/* A program written for one sprite at a time: the position and size
 * uniforms per sprite, the whole image, in the same order. */
void draw_one_by_one(void)
{
    uint32_t count = 0;
    sprite* const* order = sprite_draw_order(&count);
    for (uint32_t i = 0; i < count; ++i) {
        const sprite* s = order[i];
        if (!s->visible) {
            continue;
        }
        glBindTexture(GL_TEXTURE_2D, s->texture);
        glUniform2f(g_uniform_sprite_position_location, s->x, s->y);
        glUniform2f(g_uniform_sprite_size_location, s->width, s->height);
        glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
    }
}

void log_failed_image(glob* record, const char* path)
{
    LLOG(LLOG_ERROR, record->game, RENDERER_GL_NAME, "Failed to load image: \"", path, "\"");
}

}

void sprite_init(glob* record)
{
    sprite_list_init();
    sprite_clock_init(&g_clock);
    const uint32_t largest = glutils_largest_texture();
    g_max_texture_side = largest > 0 && largest < UINT16_MAX ? largest : UINT16_MAX;
    g_sprite_shader_id = shader_load(record, "fx/sprite");
    g_sprite_shader_linked = shader_linked(g_sprite_shader_id) != 0;
    g_batched = g_sprite_shader_linked && takes_batches(g_sprite_shader_id);
    if (g_batched) {
        set_pass_uniforms(g_sprite_shader_id);
    }
    g_uniform_sprite_position_location = glGetUniformLocation(g_sprite_shader_id, "spritePosition");
    g_uniform_sprite_size_location = glGetUniformLocation(g_sprite_shader_id, "spriteSize");

    glutils_create_vertex_array(&g_vao, &g_vbo, &g_ibo, sizeof(quad_vertex), 2, offsetof(quad_vertex, u),
                                g_quad_vertex_data, sizeof g_quad_vertex_data, g_quad_index_data,
                                sizeof g_quad_index_data);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    if (g_batched) {
        make_batch_arrays();
    }
}

void sprite_deinit(void)
{
    while (g_sprites.count > 0) {
        sprite_destroy(static_cast<sprite*>(g_sprites.data[0].value));
    }
    sprite_list_release();
    /* A later start builds them afresh in its own context. */
    glutils_delete_vertex_array(&g_vao, &g_vbo, &g_ibo);
    if (g_batch_vao != 0) {
        glutils_delete_vertex_array(&g_batch_vao, &g_batch_vbo, &g_batch_ibo);
    }
    free(g_vertices);
    g_vertices = nullptr;
    g_vertex_room = 0;
    if (g_sprite_shader_id != 0) {
        glDeleteProgram(g_sprite_shader_id);
        g_sprite_shader_id = 0;
    }
}

sprite* sprite_create(glob* record, const char* path, uint16_t frames_a, uint16_t frames_b, uint16_t frames_c,
                      uint32_t* id_out)
{
    /* The image is read whole from the asset folders and decoded from memory,
     * unless a sprite already draws the same file cut the same way: then the
     * new sprite shares its texture (and, with it, its draws). */
    void* file = nullptr;
    const uint32_t size = asset_load(record->game, RENDERER_GL_NAME, path, &file, FILE_LOAD_BINARY);
    const tarrow::scope_guard release_file([file] { free_file(file); });
    const uint64_t hash = file != nullptr ? sprite_source_hash(file, size) : 0;
    const sprite_sheet sheet = sprite_sheet_make(frames_a, frames_b, frames_c);
    if (sprite_image* loaded = file != nullptr ? sprite_image_find(size, hash, sheet) : nullptr) {
        return sprite_record_share(loaded, sheet, id_out);
    }
    image_pixels image{};
    const char* reason = nullptr;
    const image_file_result decoded = image_file_decode(file, size, g_max_texture_side, &image, &reason);
    const tarrow::scope_guard release_pixels([&image] { image_pixels_free(&image); });
    if (decoded == IMAGE_FILE_NO_MEMORY) {
        plugin_report_no_memory(RENDERER_GL_NAME, "sprite_create");
    }
    if (decoded != IMAGE_FILE_DECODED) {
        log_failed_image(record, path);
        if (file != nullptr && decoded == IMAGE_FILE_UNREADABLE) {
            LLOG(LLOG_ERROR, record->game, RENDERER_GL_NAME, "Image \"", path, "\" not decoded: ", reason);
        }
        return nullptr;
    }
    sprite* s = sprite_create_from_memory(record, image.rgba, static_cast<uint16_t>(image.width),
                                          static_cast<uint16_t>(image.height), frames_a, frames_b, frames_c, id_out);
    if (s != nullptr) {
        s->image->source_size = size;
        s->image->source_hash = hash;
    }
    return s;
}

sprite* sprite_create_from_memory(glob* record, const unsigned char* pixels, uint16_t w, uint16_t h, uint16_t frames_a,
                                  uint16_t frames_b, uint16_t frames_c, uint32_t* id_out)
{
    sprite* s = sprite_record_create(w, h, sprite_sheet_make(frames_a, frames_b, frames_c), id_out);
    if (s == nullptr) {
        if (w == 0 || h == 0) {
            LLOG(LLOG_ERROR, record->game, RENDERER_GL_NAME, "Failed to create sprite: the image has no pixels");
        }
        return nullptr;
    }
    glGenTextures(1, &s->texture);
    glBindTexture(GL_TEXTURE_2D, s->texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    /* Filtering at the borders must not reach round to the opposite edge. */
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    s->image->texture = s->texture;
    sprite_image_trim(s, pixels);
    return s;
}

sprite* sprite_clone(const sprite* source, uint32_t* id_out) { return sprite_record_clone(source, id_out); }

void sprite_destroy(sprite* s)
{
    const GLuint unused = sprite_record_remove(s);
    if (unused != 0) {
        glDeleteTextures(1, &unused);
    }
}

double sprite_clock_now(void) { return sprite_clock_read(&g_clock, glfwGetTime()); }

bool sprite_animated(void) { return sprite_frames_moved(sprite_clock_now()); }

void sprite_clock_set_paused(uint8_t paused) { sprite_clock_pause(&g_clock, paused, glfwGetTime()); }

void sprite_clock_step(float seconds) { sprite_clock_advance(&g_clock, seconds); }

void sprite_draw(void)
{
    /* Without sprites the pass would only switch state back and forth. */
    if (!g_sprite_shader_linked || g_sprites.count == 0) {
        return;
    }
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(g_sprite_shader_id);
    if (g_batched) {
        draw_batched();
    } else {
        glBindVertexArray(g_vao);
        draw_one_by_one();
        resolve_cells_mark_all(window_frame_cells()); /* placed by the program's own shader */
    }
    glBindVertexArray(0);
    glUseProgram(0);
    glDisable(GL_BLEND);
}
