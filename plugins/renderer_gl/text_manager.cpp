/* Text groups: FreeType faces, glyph atlases rendered from them, and the
 * per-frame text pass. */
#include "text_manager.h"

#include <GL/glew.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <stddef.h>
#include <stdlib.h>

#include "atlas_layout.h"
#include "glob.h"
#include "glutils.h"
#include "shader.h"
#include "tarrow/ordered_vector.h"
#include "text_layout.h"
#include "window.h"

const wchar_t k_default_character_set[] =
    L"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890 +-*/!?'^\"$%&()[]{}#@~,.";

namespace {

FT_Library g_lib = nullptr;
GLuint g_text_shader_id = 0;
bool g_text_shader_linked = false;

bool is_grey(unsigned char mode)
{
    return mode == FT_PIXEL_MODE_GRAY || mode == FT_PIXEL_MODE_LCD || mode == FT_PIXEL_MODE_LCD_V;
}

atlas_glyph_metrics metrics_of(FT_GlyphSlot slot)
{
    return {slot->advance.x, slot->metrics.horiBearingY, slot->bitmap.width, slot->bitmap.rows};
}

void log_glyph_failure(game* g, uint32_t code)
{
    char name[5];
    text_character_name(code, name);
    LLOG(LLOG_ERROR, g, RENDERER_GL_NAME, "Failed to load glyph \"", name, "\"");
}

void release_group(text_group* group)
{
    text_group_release_glyphs(group);
    text_group_destroy_texts(group);
    ordered_vector_clear_free(&group->vertices);
    ordered_vector_clear_free(&group->indices);
    glDeleteTextures(1, &group->atlas_texture);
    glutils_delete_vertex_array(&group->vao, &group->vbo, &group->ibo);
    FT_Done_Face(group->face);
    free(group);
}

/* Places every loadable character of codes into pixels and fills its
 * glyph_info; false without memory. */
bool place_glyphs(text_group* group, const uint32_t* codes, uint32_t count, const atlas_measure* measure,
                  uint32_t atlas_width, uint32_t atlas_height, uint32_t* pixels)
{
    FT_GlyphSlot slot = group->face->glyph;
    int64_t pen_x = 0;
    for (uint32_t i = 0; i < count; ++i) {
        if (FT_Load_Char(group->face, codes[i], FT_LOAD_RENDER) != 0) {
            continue;
        }
        const atlas_glyph_metrics metrics = metrics_of(slot);
        const atlas_place place = atlas_place_glyph(measure, pen_x, &metrics);
        if (!is_grey(slot->bitmap.pixel_mode)) {
            LLOG(LLOG_ERROR, group->log_game, RENDERER_GL_NAME,
                 "Glyph bitmap has unsupported format (conversion to RGBA needs implementing)");
        } else {
            atlas_copy_grey(pixels, atlas_width, atlas_height, &place, slot->bitmap.buffer, slot->bitmap.pitch,
                            slot->bitmap.rows);
        }
        glyph_info* info = static_cast<glyph_info*>(map_find(&group->glyphs, codes[i]));
        if (info == nullptr) {
            info = static_cast<glyph_info*>(malloc(sizeof(glyph_info)));
            if (info == nullptr) {
                return false;
            }
            map_set(&group->glyphs, codes[i], info);
        }
        *info = atlas_glyph_info(&place, atlas_width, atlas_height, window_width(), window_height());
        pen_x += atlas_advance(&metrics);
    }
    return true;
}

}

int text_manager_init(glob* record)
{
    text_group_list_init();
    g_text_shader_id = shader_load(record, "fx/text_2d");
    g_text_shader_linked = shader_linked(g_text_shader_id) != 0;
    LLOG(LLOG_PROGRESS, record->game, RENDERER_GL_NAME, "Initialising freetype");
    if (FT_Init_FreeType(&g_lib) != 0) {
        g_lib = nullptr;
        LLOG(LLOG_ERROR, record->game, RENDERER_GL_NAME, "Failed to initialise freetype");
        text_manager_deinit();
        return 0;
    }
    return 1;
}

void text_manager_deinit(void)
{
    while (g_text_groups.count > 0) {
        text_group_destroy(g_text_groups.data[0].hash);
    }
    text_group_list_release();
    if (g_text_shader_id != 0) {
        glDeleteProgram(g_text_shader_id);
        g_text_shader_id = 0;
    }
    if (g_lib != nullptr) {
        FT_Done_FreeType(g_lib);
        g_lib = nullptr;
    }
}

uint32_t text_group_create(glob* record, const char* path, uint32_t size)
{
    text_group* group = text_group_alloc(record->game);
    if (group == nullptr) {
        return 0;
    }
    FT_Face face = nullptr;
    const FT_Error error = path != nullptr ? FT_New_Face(g_lib, path, 0, &face) : FT_Err_Cannot_Open_Resource;
    if (error != 0) {
        if (error == FT_Err_Unknown_File_Format) {
            LLOG(LLOG_ERROR, record->game, RENDERER_GL_NAME, "The font file \"", path,
                 "\" could be opened and read, but it appears that its font format is unsupported");
        } else {
            LLOG(LLOG_ERROR, record->game, RENDERER_GL_NAME, "Failed to open font file \"", path, "\"");
        }
        text_group_release_glyphs(group);
        free(group);
        return 0;
    }
    if (FT_Set_Char_Size(face, static_cast<FT_F26Dot6>(size) * 64, 0, 300, 300) != 0) {
        LLOG(LLOG_ERROR, record->game, RENDERER_GL_NAME, "Failed to set the character size");
        FT_Done_Face(face);
        free(group);
        return 0;
    }
    group->face = face;

    /* No data yet: text_draw uploads the gathered quads. */
    glutils_create_vertex_array(&group->vao, &group->vbo, &group->ibo, sizeof(text_vertex), 2, offsetof(text_vertex, u),
                                nullptr, 0, nullptr, 0);

    glGenTextures(1, &group->atlas_texture);
    glBindTexture(GL_TEXTURE_2D, group->atlas_texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glBindVertexArray(0);

    const uint32_t id = text_group_register(group);
    if (id == 0) {
        llog_critical_use_no_memory("malloc() failed in [renderer_gl] text_group_create() - not enough memory");
        release_group(group);
    }
    return id;
}

void text_group_destroy(uint32_t id)
{
    text_group* group = text_group_unregister(id);
    if (group != nullptr) {
        release_group(group);
    }
}

void text_group_load_character_set(glob* record, uint32_t id, const wchar_t* characters)
{
    text_group* group = text_group_get(id);
    if (group == nullptr) {
        return;
    }
    const wchar_t* set = characters != nullptr ? characters : k_default_character_set;
    for (const wchar_t* c = set; *c != L'\0'; ++c) {
        map_insert(&group->glyphs, static_cast<uint32_t>(*c), nullptr);
    }

    ordered_vector codes;
    ordered_vector_init_vector(&codes, sizeof(uint32_t));
    for (uint32_t i = 0; i < group->glyphs.count; ++i) {
        if (ordered_vector_push(&codes, &group->glyphs.data[i].hash) == 0) {
            llog_critical_use_no_memory(
                "malloc() failed in [renderer_gl] text_group_load_character_set() - not enough memory");
            ordered_vector_clear_free(&codes);
            return;
        }
    }
    if (codes.count == 0) {
        ordered_vector_clear_free(&codes);
        return;
    }
    const uint32_t* list = static_cast<const uint32_t*>(codes.data);

    atlas_measure measure;
    atlas_measure_init(&measure);
    for (uint32_t i = 0; i < codes.count; ++i) {
        if (FT_Load_Char(group->face, list[i], FT_LOAD_RENDER) != 0) {
            log_glyph_failure(record->game, list[i]);
            continue;
        }
        const atlas_glyph_metrics metrics = metrics_of(group->face->glyph);
        atlas_measure_add(&measure, &metrics);
    }

    uint32_t atlas_width = 0;
    uint32_t atlas_height = 0;
    atlas_size(&measure, &atlas_width, &atlas_height);
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    if (atlas_width == 0 || atlas_height == 0 || atlas_width > static_cast<uint32_t>(largest) ||
        atlas_height > static_cast<uint32_t>(largest)) {
        LLOG(LLOG_ERROR, record->game, RENDERER_GL_NAME,
             "Glyph atlas too large for a texture: the character set is left as it was drawn before");
        ordered_vector_clear_free(&codes);
        return;
    }
    uint32_t* pixels = static_cast<uint32_t*>(calloc(static_cast<size_t>(atlas_width) * atlas_height, sizeof(uint32_t)));
    if (pixels == nullptr || !place_glyphs(group, list, codes.count, &measure, atlas_width, atlas_height, pixels)) {
        llog_critical_use_no_memory("malloc() failed in [renderer_gl] text_group_load_character_set() - not enough memory");
        free(pixels);
        ordered_vector_clear_free(&codes);
        return;
    }

    glBindTexture(GL_TEXTURE_2D, group->atlas_texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, static_cast<GLsizei>(atlas_width), static_cast<GLsizei>(atlas_height), 0,
                 GL_RGBA, GL_UNSIGNED_INT_8_8_8_8, pixels);
    free(pixels);
    ordered_vector_clear_free(&codes);
}

void text_draw(void)
{
    if (!g_text_shader_linked) {
        return; /* changed groups stay dirty until they can be drawn */
    }
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(g_text_shader_id);
    for (uint32_t i = 0; i < g_text_groups.count; ++i) {
        text_group* group = static_cast<text_group*>(g_text_groups.data[i].value);
        if (group->dirty != 0) {
            text_group_gather(group);
            glBindVertexArray(group->vao);
            glBindBuffer(GL_ARRAY_BUFFER, group->vbo);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(group->vertices.count) * sizeof(text_vertex),
                         group->vertices.data, GL_DYNAMIC_DRAW);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(group->indices.count) * sizeof(uint16_t),
                         group->indices.data, GL_DYNAMIC_DRAW);
            glBindVertexArray(0);
        }
        glBindVertexArray(group->vao);
        glBindTexture(GL_TEXTURE_2D, group->atlas_texture);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(group->indices.count), GL_UNSIGNED_SHORT, nullptr);
    }
    glBindVertexArray(0);
    glDisable(GL_BLEND);
}
