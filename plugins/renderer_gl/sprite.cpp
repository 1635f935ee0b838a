/* The GL side of sprites: a texture per sprite, one quad and one program
 * for all; images are decoded with stb_image. */
#include "sprite.h"

#include <GL/glew.h>
#include <limits.h>
#include <stddef.h>

/* Images are read from the asset folders and decoded from memory: the
 * decoder has no way of opening a file itself. */
#define STBI_NO_STDIO
#include "stb_image_decoder.h"

#include "glob.h"
#include "glutils.h"
#include "plugin_assets.h"
#include "shader.h"
#include "tarrow/platform.h" /* free_file */
#include "tarrow_cxx/scope_guard.h"

namespace {

struct quad_vertex {
    float x, y, u, v;
};

/* The top edge (y = 1) shows the image's first row (v = 0). */
const quad_vertex g_quad_vertex_data[4] = {{-1, -1, 0, 1}, {-1, 1, 0, 0}, {1, -1, 1, 1}, {1, 1, 1, 0}};
const uint16_t g_quad_index_data[6] = {0, 2, 1, 1, 3, 2};

GLuint g_sprite_shader_id = 0;
bool g_sprite_shader_linked = false;
GLint g_uniform_sprite_position_location = -1;
GLint g_uniform_sprite_size_location = -1;
GLuint g_vao = 0;
GLuint g_vbo = 0;
GLuint g_ibo = 0;

void log_failed_image(glob* record, const char* path)
{
    LLOG(LLOG_ERROR, record->game, RENDERER_GL_NAME, "Failed to load image: \"", path, "\"");
}

}

void sprite_init(glob* record)
{
    sprite_list_init();
    g_sprite_shader_id = shader_load(record, "fx/sprite");
    g_sprite_shader_linked = shader_linked(g_sprite_shader_id) != 0;
    g_uniform_sprite_position_location = glGetUniformLocation(g_sprite_shader_id, "spritePosition");
    g_uniform_sprite_size_location = glGetUniformLocation(g_sprite_shader_id, "spriteSize");

    glutils_create_vertex_array(&g_vao, &g_vbo, &g_ibo, sizeof(quad_vertex), 2, offsetof(quad_vertex, u),
                                g_quad_vertex_data, sizeof g_quad_vertex_data, g_quad_index_data,
                                sizeof g_quad_index_data);
    glBindVertexArray(0);
}

void sprite_deinit(void)
{
    while (g_sprites.count > 0) {
        sprite_destroy(static_cast<sprite*>(g_sprites.data[0].value));
    }
    sprite_list_release();
    /* A later start builds them afresh in its own context. */
    glutils_delete_vertex_array(&g_vao, &g_vbo, &g_ibo);
    if (g_sprite_shader_id != 0) {
        glDeleteProgram(g_sprite_shader_id);
        g_sprite_shader_id = 0;
    }
}

sprite* sprite_create(glob* record, const char* path, uint16_t frames_a, uint16_t frames_b, uint16_t frames_c,
                      uint32_t* id_out)
{
    /* The image is read whole from the asset folders and decoded from memory. */
    void* file = nullptr;
    const uint32_t size = asset_load(record->game, RENDERER_GL_NAME, path, &file, FILE_LOAD_BINARY);
    const tarrow::scope_guard release_file([file] { free_file(file); });
    int w = 0;
    int h = 0;
    int channels = 0;
    g_stbi_short_of_memory = false;
    stbi_uc* pixels = file != nullptr && size <= INT_MAX
                          ? stbi_load_from_memory(static_cast<const stbi_uc*>(file), static_cast<int>(size), &w, &h,
                                                  &channels, 4)
                          : nullptr;
    const tarrow::scope_guard release_pixels([pixels] { stbi_image_free(pixels); });
    if (pixels == nullptr && g_stbi_short_of_memory) {
        plugin_report_no_memory(RENDERER_GL_NAME, "sprite_create");
    }
    if (pixels == nullptr || w > UINT16_MAX || h > UINT16_MAX) {
        /* A side past 16 bits cannot be described to the texture upload. */
        log_failed_image(record, path);
        return nullptr;
    }
    return sprite_create_from_memory(record, pixels, static_cast<uint16_t>(w), static_cast<uint16_t>(h), frames_a,
                                     frames_b, frames_c, id_out);
}

sprite* sprite_create_from_memory(glob* record, const unsigned char* pixels, uint16_t w, uint16_t h, uint16_t frames_a,
                                  uint16_t frames_b, uint16_t frames_c, uint32_t* id_out)
{
    (void)frames_a;
    (void)frames_b;
    (void)frames_c;
    sprite* s = sprite_record_create(w, h, id_out);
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
    return s;
}

void sprite_destroy(sprite* s)
{
    glDeleteTextures(1, &s->texture);
    sprite_record_remove(s);
}

void sprite_draw(void)
{
    /* Without sprites the pass would only switch state back and forth. */
    if (!g_sprite_shader_linked || g_sprites.count == 0) {
        return;
    }
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(g_sprite_shader_id);
    glBindVertexArray(g_vao);
    for (uint32_t i = 0; i < g_sprites.count; ++i) {
        const sprite* s = static_cast<const sprite*>(g_sprites.data[i].value);
        glBindTexture(GL_TEXTURE_2D, s->texture);
        glUniform2f(g_uniform_sprite_position_location, s->x, s->y);
        glUniform2f(g_uniform_sprite_size_location, s->width, s->height);
        glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
    }
    glBindVertexArray(0);
    glUseProgram(0);
    glDisable(GL_BLEND);
}
