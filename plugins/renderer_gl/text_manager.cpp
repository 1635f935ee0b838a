/* Text groups: FreeType faces, glyph atlases rendered from them, and the
 * per-frame text pass. */
#include "text_manager.h"

#include <GL/glew.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H /* FT_New_Library: FreeType on the allocation hook */
#include <stddef.h>
#include <stdlib.h>

#include "atlas_layout.h"
#include "glob.h"
#include "glutils.h"
#include "hooked_realloc.h"
#include "plugin_assets.h"
#include "shader.h"
#include "tarrow/memory.h"
#include "tarrow/platform.h" /* free_file */
#include "tarrow_cxx/scope_guard.h"
#include "text_layout.h"
#include "window.h"

const wchar_t k_default_character_set[] =
    L"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890 +-*/!?'^\"$%&()[]{}#@~,.";

namespace {

/* Glyphs are rendered at 300 dots per inch, times the window's content
 * scale: on a HiDPI screen text keeps its size to the eye, and its sharpness. */
FT_UInt text_dpi() { return static_cast<FT_UInt>(300.0f * window_content_scale() + 0.5f); }

FT_Library g_lib = nullptr;
GLuint g_text_shader_id = 0;
bool g_text_shader_linked = false;

/* FreeType's heap. Starting the library, opening a face and sizing it take
 * their blocks from the allocation hook: FreeType survives a failure there,
 * and so must the renderer. Loading glyphs takes the plain heap, since
 * FreeType's glyph loader does not survive one (2.12 uses a TrueType
 * interpreter context it could not allocate), so a failure injected there
 * would only crash FreeType. Both heaps are malloc's, released with free.
 * An allocation that failed during a hooked call is remembered: FreeType
 * drops some such failures without a word (a default module it could not
 * add leaves the library unable to open fonts), so the call counts as out
 * of memory whatever it answers. */
bool g_freetype_hooked = false;
bool g_freetype_short_of_memory = false;

void* freetype_alloc(FT_Memory, long size)
{
    const size_t bytes = static_cast<size_t>(size);
    void* block = g_freetype_hooked ? memory_malloc(bytes) : malloc(bytes);
    g_freetype_short_of_memory = g_freetype_short_of_memory || block == nullptr;
    return block;
}

void freetype_free(FT_Memory, void* block) { free(block); }

void* freetype_realloc(FT_Memory, long old_size, long new_size, void* block)
{
    const size_t bytes = static_cast<size_t>(new_size);
    void* grown = g_freetype_hooked ? hooked_realloc(block, static_cast<size_t>(old_size), bytes) : realloc(block, bytes);
    g_freetype_short_of_memory = g_freetype_short_of_memory || grown == nullptr;
    return grown;
}

FT_MemoryRec_ g_freetype_memory = {nullptr, freetype_alloc, freetype_free, freetype_realloc};

/* Runs a FreeType call on the hook; its error, or FT_Err_Out_Of_Memory when
 * an allocation failed on the way. What the call made is the caller's still. */
template <typename Call> FT_Error freetype_hooked(Call call)
{
    g_freetype_hooked = true;
    g_freetype_short_of_memory = false;
    const FT_Error error = call();
    g_freetype_hooked = false;
    return g_freetype_short_of_memory ? FT_Err_Out_Of_Memory : error;
}

/* Loads and renders a glyph into the face's slot, on the plain heap. */
FT_Error load_glyph(FT_Face face, uint32_t code)
{
    g_freetype_short_of_memory = false;
    const FT_Error error = FT_Load_Char(face, code, FT_LOAD_RENDER);
    return g_freetype_short_of_memory ? FT_Err_Out_Of_Memory : error;
}

/* What FT_Init_FreeType does, on our heap; released with FT_Done_Library. */
FT_Error start_freetype(FT_Library* library)
{
    const FT_Error error = FT_New_Library(&g_freetype_memory, library);
    if (error == 0) {
        FT_Add_Default_Modules(*library);
        FT_Set_Default_Properties(*library);
    }
    return error;
}

void report_no_memory(const char* function) { plugin_report_no_memory(RENDERER_GL_NAME, function); }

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

/* Releases a group, whole or half-made: what it does not hold yet is 0 or
 * null, which GL and FreeType pass over. */
void release_group(text_group* group)
{
    text_group_release_glyphs(group);
    text_group_destroy_texts(group);
    ordered_vector_clear_free(&group->vertices);
    ordered_vector_clear_free(&group->indices);
    glDeleteTextures(1, &group->atlas_texture);
    glutils_delete_vertex_array(&group->vao, &group->vbo, &group->ibo);
    FT_Done_Face(group->face);
    free_file(group->face_file);
    free(group);
}

/* One character of a group's set while its atlas is rebuilt. */
struct atlas_entry {
    uint32_t code;
    bool placed;       /* its glyph was placed: it gets a record */
    glyph_info info;   /* where it lies in the new atlas */
    glyph_info* fresh; /* a record made for it by this rebuild, not yet filed */
};

/* Adds the characters the set lacks, without glyphs; false when memory ran
 * out (those added wait for the next load). */
bool add_to_set(text_group* group, const wchar_t* characters)
{
    for (const wchar_t* c = characters; *c != L'\0'; ++c) {
        const uint32_t code = static_cast<uint32_t>(*c);
        if (code != MAP_INVALID_KEY && !map_key_exists(&group->glyphs, code) &&
            map_insert(&group->glyphs, code, nullptr) == 0) {
            return false;
        }
    }
    return true;
}

/* Measures every character whose glyph loads (the others are logged); false
 * when FreeType ran out of memory. */
bool measure_glyphs(game* log_game, FT_Face face, const atlas_entry* entries, uint32_t count, atlas_measure* measure)
{
    atlas_measure_init(measure);
    for (uint32_t i = 0; i < count; ++i) {
        const FT_Error error = load_glyph(face, entries[i].code);
        if (error == FT_Err_Out_Of_Memory) {
            return false;
        }
        if (error != 0) {
            log_glyph_failure(log_game, entries[i].code);
            continue;
        }
        const atlas_glyph_metrics metrics = metrics_of(face->glyph);
        atlas_measure_add(measure, &metrics);
    }
    return true;
}

/* Places every character whose glyph loads again into pixels and notes
 * where it went; false when FreeType ran out of memory. */
bool place_glyphs(const text_group* group, atlas_entry* entries, uint32_t count, const atlas_measure* measure,
                  uint32_t atlas_width, uint32_t atlas_height, uint32_t* pixels)
{
    FT_GlyphSlot slot = group->face->glyph;
    int64_t pen_x = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const FT_Error error = load_glyph(group->face, entries[i].code);
        if (error == FT_Err_Out_Of_Memory) {
            return false;
        }
        if (error != 0) {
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
        entries[i].placed = true;
        entries[i].info = atlas_glyph_info(&place, atlas_width, atlas_height, window_width(), window_height());
        pen_x += atlas_advance(&metrics);
    }
    return true;
}

/* Makes a record for every placed character that has none; false when
 * memory ran out. */
bool make_records(const text_group* group, atlas_entry* entries, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i) {
        if (entries[i].placed && map_find(&group->glyphs, entries[i].code) == nullptr) {
            entries[i].fresh = static_cast<glyph_info*>(memory_malloc(sizeof(glyph_info)));
            if (entries[i].fresh == nullptr) {
                return false;
            }
        }
    }
    return true;
}

/* Writes where each placed character lies into its record, filing the new
 * ones; allocates nothing. */
void commit_records(text_group* group, atlas_entry* entries, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i) {
        if (!entries[i].placed) {
            continue;
        }
        glyph_info* info = entries[i].fresh;
        if (info != nullptr) {
            map_set(&group->glyphs, entries[i].code, info);
            entries[i].fresh = nullptr;
        } else {
            info = static_cast<glyph_info*>(map_find(&group->glyphs, entries[i].code));
        }
        *info = entries[i].info;
    }
}

}

int text_manager_init(glob* record)
{
    text_group_list_init();
    g_text_shader_id = shader_load(record, "fx/text_2d");
    g_text_shader_linked = shader_linked(g_text_shader_id) != 0;
    LLOG(LLOG_PROGRESS, record->game, RENDERER_GL_NAME, "Initialising freetype");
    const FT_Error error = freetype_hooked([] { return start_freetype(&g_lib); });
    if (error != 0) {
        if (error == FT_Err_Out_Of_Memory) {
            report_no_memory("text_manager_init");
        }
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
        FT_Done_Library(g_lib);
        g_lib = nullptr;
    }
}

uint32_t text_group_create(glob* record, const char* path, uint32_t size)
{
    text_group* group = text_group_alloc(record->game);
    if (group == nullptr) {
        return 0;
    }
    /* The one teardown of a group that cannot be made, however far it got. */
    tarrow::scope_guard discard([group] { release_group(group); });
    /* The font is read whole from the asset folders; FreeType reads the face
     * from that buffer, which the group keeps as long as the face. */
    void* file = nullptr;
    const uint32_t file_size = asset_load(record->game, RENDERER_GL_NAME, path, &file, FILE_LOAD_BINARY);
    group->face_file = file;
    FT_Error error = FT_Err_Cannot_Open_Resource;
    if (file != nullptr) {
        error = freetype_hooked([&] {
            return FT_New_Memory_Face(g_lib, static_cast<const FT_Byte*>(file), static_cast<FT_Long>(file_size),
                                      0, &group->face);
        });
        /* From memory, bytes too few for any format end as a stream error
         * where a face opened by path ends as an unknown format: the same
         * file, told the same way. */
        if (error == FT_Err_Invalid_Stream_Operation) {
            error = FT_Err_Unknown_File_Format;
        }
    }
    if (error == FT_Err_Out_Of_Memory) {
        report_no_memory("text_group_create");
        return 0;
    }
    if (error != 0) {
        if (error == FT_Err_Unknown_File_Format) {
            LLOG(LLOG_ERROR, record->game, RENDERER_GL_NAME, "The font file \"", path,
                 "\" could be opened and read, but it appears that its font format is unsupported");
        } else {
            LLOG(LLOG_ERROR, record->game, RENDERER_GL_NAME, "Failed to open font file \"", path, "\"");
        }
        return 0;
    }
    error = freetype_hooked(
        [&] { return FT_Set_Char_Size(group->face, static_cast<FT_F26Dot6>(size) * 64, 0, text_dpi(), text_dpi()); });
    if (error != 0) {
        if (error == FT_Err_Out_Of_Memory) {
            report_no_memory("text_group_create");
        } else {
            LLOG(LLOG_ERROR, record->game, RENDERER_GL_NAME, "Failed to set the character size");
        }
        return 0;
    }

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
        report_no_memory("text_group_create");
        return 0;
    }
    discard.dismiss();
    return id;
}

void text_group_destroy(uint32_t id)
{
    text_group* group = text_group_unregister(id);
    if (group != nullptr) {
        release_group(group);
    }
}

/* Without memory the atlas and the records stay as they were: the rebuild
 * is worked out aside and filed only once nothing more can fail. */
void text_group_load_character_set(glob* record, uint32_t id, const wchar_t* characters)
{
    text_group* group = text_group_get(id);
    if (group == nullptr) {
        return;
    }
    if (!add_to_set(group, characters != nullptr ? characters : k_default_character_set)) {
        report_no_memory("text_group_load_character_set");
        return;
    }
    /* The work list: every character of the set, in ascending code. */
    const uint32_t count = group->glyphs.count;
    if (count == 0) {
        return;
    }
    atlas_entry* entries = static_cast<atlas_entry*>(memory_calloc(count, sizeof(atlas_entry)));
    if (entries == nullptr) {
        report_no_memory("text_group_load_character_set");
        return;
    }
    const tarrow::scope_guard release_entries([entries, count] {
        for (uint32_t i = 0; i < count; ++i) {
            free(entries[i].fresh);
        }
        free(entries);
    });
    for (uint32_t i = 0; i < count; ++i) {
        entries[i].code = group->glyphs.data[i].hash;
    }

    atlas_measure measure;
    if (!measure_glyphs(record->game, group->face, entries, count, &measure)) {
        report_no_memory("text_group_load_character_set");
        return;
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
        return;
    }
    uint32_t* pixels = static_cast<uint32_t*>(memory_calloc(static_cast<size_t>(atlas_width) * atlas_height, sizeof(uint32_t)));
    if (pixels == nullptr) {
        report_no_memory("text_group_load_character_set");
        return;
    }
    const tarrow::scope_guard release_pixels([pixels] { free(pixels); });
    if (!place_glyphs(group, entries, count, &measure, atlas_width, atlas_height, pixels) ||
        !make_records(group, entries, count)) {
        report_no_memory("text_group_load_character_set");
        return;
    }

    commit_records(group, entries, count);
    glBindTexture(GL_TEXTURE_2D, group->atlas_texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, static_cast<GLsizei>(atlas_width), static_cast<GLsizei>(atlas_height), 0,
                 GL_RGBA, GL_UNSIGNED_INT_8_8_8_8, pixels);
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
