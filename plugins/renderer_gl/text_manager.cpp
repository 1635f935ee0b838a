/* Text groups: FreeType faces, glyph atlases rendered from them, shaping
 * with HarfBuzz, glyphs rendered on first use into pages of their own, and
 * the per-frame text pass. */
#include "text_manager.h"

#include <GL/glew.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H /* FT_Done_Library */
#include <stddef.h>
#include <stdio.h> /* snprintf */
#include <stdlib.h>

#include "atlas_layout.h"
#include "glob.h"
#include "glyph_loader.h"
#include "glutils.h"
#include "plugin_assets.h"
#include "shader.h"
#include "tarrow/memory.h"
#include "tarrow/platform.h" /* free_file */
#include "tarrow_cxx/scope_guard.h"
#include "text.h"
#include "text_layout.h"
#include "text_rescale.h"
#include "text_shape.h"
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

/* Logs a glyph left unrendered for its size: past the em limit, or larger
 * than the largest texture (the character set's atlas). */
void log_glyph_too_large(game* g, uint32_t code, atlas_glyph_fit fit)
{
    char name[5];
    text_character_name(code, name);
    char ems[12];
    snprintf(ems, sizeof ems, "%u", k_atlas_glyph_ems);
    if (fit == ATLAS_GLYPH_PAST_EMS) {
        LLOG(LLOG_ERROR, g, RENDERER_GL_NAME, "Glyph \"", name, "\" is more than ", ems,
             " ems wide or tall: it is not drawn");
    } else {
        LLOG(LLOG_ERROR, g, RENDERER_GL_NAME, "Glyph \"", name, "\" is larger than a texture: it is not drawn");
    }
}

}

/* A glyph as the layout finds it: by font and glyph index. Glyphs of the
 * character set point into page 0, the set's atlas; the others were
 * rendered on first use into the room the set's atlas has right of its
 * glyphs (page 0 too) or, once that is full, into a page of their own. */
struct glyph_entry {
    glyph_info info;
    uint32_t page;
    int64_t bearing;   /* top bearing in whole pixels: where it hangs from the line's top */
    int64_t bearing_x; /* pixels from the pen to the bitmap's left edge */
    bool in_set_room;  /* rendered on first use into the set's atlas: gone when the set is loaded again */
};

/* What a group with GL keeps besides the specified record. */
struct group_fonts {
    text_shaper shaper;
    bool shaping;            /* the shaper could be made: texts are shaped */
    FT_Face fallback;        /* null: none */
    void* fallback_file;     /* the fallback's font file (free_file after its face) */
    uint32_t size;           /* points, for the fallback */
    map cache;               /* glyph_key -> glyph_entry (owned), or null: cannot be drawn */
    atlas_packer packer;     /* places in the pages of glyphs rendered on first use */
    /* Places for them in the set's atlas, right of its glyphs: columns
     * room_left on of a set_width x set_height atlas (0 x 0 before a set
     * is loaded). Drawn with the set's glyphs, they take no draw or page
     * of their own. */
    atlas_packer room;
    uint32_t room_left;
    uint32_t set_width, set_height;
    ordered_vector pages;    /* of GLuint: textures of pages 1, 2, ... */
    ordered_vector shaped;   /* of shaped_glyph: scratch of a layout */
    ordered_vector items;    /* of layout_item: scratch of a layout */
    ordered_vector bitmap;   /* of uint32_t: scratch of a glyph upload */
    int64_t baseline;        /* pixels from the line's top to the baseline */
    size_t buffer_bytes[3];  /* sizes of the vertex, index and colour buffers' storage */
};

namespace {

/* Pages of glyphs rendered on first use are this many pixels each way (less
 * when textures cannot be that large). */
constexpr uint32_t k_page_size = 1024;

/* The atlas words (coverage in red, green and blue, 255 or 0 in alpha: see
 * atlas_copy_grey) are kept in two channels, half the memory of RGBA: read
 * lowest byte first, the words give red the alpha byte and green the
 * coverage, and the texture's swizzle hands the program (coverage,
 * coverage, coverage, alpha) as the words hold them. */
constexpr GLenum k_atlas_format = GL_RG8;
constexpr GLenum k_atlas_words = GL_UNSIGNED_INT_8_8_8_8_REV;

/* The swizzle of the bound atlas texture. */
void set_atlas_swizzle()
{
    const GLint swizzle[4] = {GL_GREEN, GL_GREEN, GL_GREEN, GL_RED};
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
}

uint32_t glyph_key(uint32_t font, uint32_t glyph) { return (font << 16) | (glyph & 0xFFFFu); }

uint32_t page_size()
{
    const uint32_t largest = glutils_largest_texture();
    return largest > 0 && largest < k_page_size ? largest : k_page_size;
}

void release_cache(group_fonts* fonts)
{
    for (uint32_t i = 0; i < fonts->cache.count; ++i) {
        free(fonts->cache.data[i].value);
    }
    map_clear_free(&fonts->cache);
}

void release_fonts(group_fonts* fonts)
{
    if (fonts == nullptr) {
        return;
    }
    if (fonts->shaping) {
        text_shaper_release(&fonts->shaper);
    }
    release_cache(fonts);
    const GLuint* textures = static_cast<const GLuint*>(fonts->pages.data);
    if (fonts->pages.count > 0) {
        glDeleteTextures(static_cast<GLsizei>(fonts->pages.count), textures);
    }
    ordered_vector_clear_free(&fonts->pages);
    ordered_vector_clear_free(&fonts->shaped);
    ordered_vector_clear_free(&fonts->items);
    ordered_vector_clear_free(&fonts->bitmap);
    FT_Done_Face(fonts->fallback);
    free_file(fonts->fallback_file);
    free(fonts);
}

/* Opens a font of the asset folders at size points (300 dpi times the
 * content scale); null when it
 * cannot be used: a font that cannot be read or is of no known format and a
 * size FreeType refuses are logged, a lack of memory is reported as
 * function's. *file is the buffer the face reads, the caller's to free after
 * the face (null on failure). */
FT_Face open_face(glob* record, const char* path, uint32_t size, void** file, const char* function)
{
    const uint32_t file_size = asset_load(record->game, RENDERER_GL_NAME, path, file, FILE_LOAD_BINARY);
    FT_Face face = nullptr;
    FT_Error error = FT_Err_Cannot_Open_Resource;
    if (*file != nullptr) {
        error = freetype_hooked([&] {
            return FT_New_Memory_Face(g_lib, static_cast<const FT_Byte*>(*file), static_cast<FT_Long>(file_size), 0,
                                      &face);
        });
        /* From memory, bytes too few for any format end as a stream error
         * where a face opened by path ends as an unknown format: the same
         * file, told the same way. */
        if (error == FT_Err_Invalid_Stream_Operation) {
            error = FT_Err_Unknown_File_Format;
        }
    }
    bool sized = false;
    if (error == 0) {
        error = freetype_hooked([&] { return FT_Set_Char_Size(face, static_cast<FT_F26Dot6>(size) * 64, 0, text_dpi(), text_dpi()); });
        sized = true;
    }
    if (error == 0) {
        return face;
    }
    if (error == FT_Err_Out_Of_Memory) {
        report_no_memory(function);
    } else if (sized) {
        LLOG(LLOG_ERROR, record->game, RENDERER_GL_NAME, "Failed to set the character size");
    } else if (error == FT_Err_Unknown_File_Format) {
        LLOG(LLOG_ERROR, record->game, RENDERER_GL_NAME, "The font file \"", path,
             "\" could be opened and read, but it appears that its font format is unsupported");
    } else {
        LLOG(LLOG_ERROR, record->game, RENDERER_GL_NAME, "Failed to open font file \"", path, "\"");
    }
    FT_Done_Face(face);
    free_file(*file);
    *file = nullptr;
    return nullptr;
}

/* A new page texture, all transparent; false without memory. */
bool add_page(group_fonts* fonts, uint32_t size)
{
    uint32_t* zeros = static_cast<uint32_t*>(memory_calloc(static_cast<size_t>(size) * size, sizeof(uint32_t)));
    if (zeros == nullptr) {
        return false;
    }
    GLuint texture = 0;
    glGenTextures(1, &texture);
    if (ordered_vector_push(&fonts->pages, &texture) == 0) {
        glDeleteTextures(1, &texture);
        free(zeros);
        return false;
    }
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    set_atlas_swizzle();
    glTexImage2D(GL_TEXTURE_2D, 0, k_atlas_format, static_cast<GLsizei>(size), static_cast<GLsizei>(size), 0, GL_RGBA,
                 k_atlas_words, zeros);
    free(zeros);
    return true;
}

/* The glyph into *out, rendered into a page on its first use; *out null
 * when it cannot be drawn (a glyph FreeType cannot load, logged once). 0
 * when memory ran out (reported; tried again next time), else 1. */
int glyph_for(text_group* group, uint32_t font, uint32_t glyph, uint32_t code, const glyph_entry** out)
{
    group_fonts* fonts = group->fonts;
    const uint32_t key = glyph_key(font, glyph);
    *out = nullptr;
    if (map_key_exists(&fonts->cache, key)) {
        *out = static_cast<const glyph_entry*>(map_find(&fonts->cache, key));
        return 1;
    }
    FT_Face face = font == TEXT_FONT_FALLBACK ? fonts->fallback : group->face;
    const uint32_t size = page_size();
    const glyph_load load = face != nullptr && glyph <= 0xFFFFu ? face_load_glyph(face, glyph, size, true)
                                                                : glyph_load{FT_Err_Invalid_Glyph_Index, ATLAS_GLYPH_FITS};
    if (load.error == FT_Err_Out_Of_Memory) {
        report_no_memory("text_create");
        return 0;
    }
    if (load.error != 0 || load.fit == ATLAS_GLYPH_PAST_EMS) {
        if (load.error != 0) {
            log_glyph_failure(group->log_game, code);
        } else {
            log_glyph_too_large(group->log_game, code, load.fit);
        }
        return map_insert(&fonts->cache, key, nullptr) != 0 ? 1 : (report_no_memory("text_create"), 0);
    }
    FT_GlyphSlot slot = face->glyph;
    uint32_t width = slot->bitmap.width;
    uint32_t rows = slot->bitmap.rows;
    const bool past_page = load.fit == ATLAS_GLYPH_PAST_SIDE; /* sized, not rendered */
    if (!past_page && !is_grey(slot->bitmap.pixel_mode)) {
        LLOG(LLOG_ERROR, group->log_game, RENDERER_GL_NAME,
             "Glyph bitmap has unsupported format (conversion to RGBA needs implementing)");
        width = 0;
        rows = 0;
    }
    atlas_slot place;
    atlas_packer room = fonts->room; /* taken only when the glyph fits its first page */
    const bool in_set_room = !past_page && atlas_packer_place(&room, width, rows, &place) != 0 && place.page == 0;
    if (in_set_room) {
        place.x += fonts->room_left;
    } else {
        if (fonts->packer.page_width == 0) {
            atlas_packer_init(&fonts->packer, size, size);
        }
        if (past_page || atlas_packer_place(&fonts->packer, width, rows, &place) == 0) {
            LLOG(LLOG_ERROR, group->log_game, RENDERER_GL_NAME, "Glyph larger than an atlas page: it is not drawn");
            return map_insert(&fonts->cache, key, nullptr) != 0 ? 1 : (report_no_memory("text_create"), 0);
        }
    }
    glyph_entry* entry = static_cast<glyph_entry*>(memory_malloc(sizeof(glyph_entry)));
    const size_t pixels = static_cast<size_t>(width) * rows;
    bool ready = entry != nullptr && (in_set_room || place.page < fonts->pages.count || add_page(fonts, size));
    while (ready && fonts->bitmap.count < pixels) {
        ready = ordered_vector_push_emplace(&fonts->bitmap) != nullptr;
    }
    if (!ready || map_insert(&fonts->cache, key, entry) == 0) {
        free(entry);
        report_no_memory("text_create");
        return 0;
    }
    if (in_set_room) {
        fonts->room = room;
    }
    if (pixels > 0) {
        uint32_t* rgba = static_cast<uint32_t*>(fonts->bitmap.data);
        const atlas_place local = {0, 0, width, rows};
        for (size_t i = 0; i < pixels; ++i) {
            rgba[i] = 0;
        }
        atlas_copy_grey(rgba, width, rows, &local, slot->bitmap.buffer, slot->bitmap.pitch, slot->bitmap.rows);
        glBindTexture(GL_TEXTURE_2D,
                      in_set_room ? group->atlas_texture : static_cast<const GLuint*>(fonts->pages.data)[place.page]);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexSubImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(place.x), static_cast<GLint>(place.y),
                        static_cast<GLsizei>(width), static_cast<GLsizei>(rows), GL_RGBA, k_atlas_words, rgba);
    }
    entry->bearing = slot->metrics.horiBearingY / 64;
    entry->bearing_x = slot->bitmap_left;
    entry->page = in_set_room ? 0 : place.page + 1;
    entry->in_set_room = in_set_room;
    entry->info = atlas_page_glyph_info(&place, width, rows, fonts->baseline - entry->bearing,
                                        in_set_room ? fonts->set_width : size, in_set_room ? fonts->set_height : size,
                                        window_width(), window_height());
    if (group->page_count < entry->page + 1) {
        group->page_count = entry->page + 1;
    }
    *out = entry;
    return 1;
}

/* The glyphs a shaped layout takes, scaled to the new view with the glyph
 * table (text_groups_rescale). */
void rescale_cache(text_group* group, uint32_t old_width, uint32_t old_height, uint32_t new_width, uint32_t new_height)
{
    const map& cache = group->fonts->cache;
    for (uint32_t i = 0; i < cache.count; ++i) {
        glyph_entry* entry = static_cast<glyph_entry*>(cache.data[i].value);
        if (entry != nullptr) {
            glyph_info_rescale(&entry->info, old_width, old_height, new_width, new_height);
        }
    }
}

/* The group's layout of a text: shaped, every glyph found or rendered on
 * first use. Without a shaper (it could not be made) the unshaped layout
 * of the character set. */
int shaped_lay_out(text_group* group, text* t)
{
    group_fonts* fonts = group->fonts;
    if (!fonts->shaping) {
        return text_layout_scaled(&group->glyphs, t->string, t->x, t->y, t->centered, t->scale, window_width(),
                                  window_height(), &t->vertices, &t->indices, &t->pages, t->log_game);
    }
    if (text_shape(&fonts->shaper, t->string, &fonts->shaped) == 0) {
        return 0;
    }
    ordered_vector_clear(&fonts->items);
    const shaped_glyph* shaped = static_cast<const shaped_glyph*>(fonts->shaped.data);
    for (uint32_t i = 0; i < fonts->shaped.count; ++i) {
        const shaped_glyph& g = shaped[i];
        /* Right-to-left runs (Arabic joins its letters) go by the font's
         * advances; the others keep the classic placement plus kerning. */
        layout_item item = {nullptr,
                            0,
                            static_cast<float>(g.kerning) / 64.0f,
                            static_cast<float>(g.x_offset) / 64.0f,
                            static_cast<float>(g.y_offset) / 64.0f,
                            g.mark,
                            g.rtl,
                            static_cast<float>(g.advance) / 64.0f,
                            0.0f};
        if (g.code != U' ') {
            const glyph_entry* entry = nullptr;
            if (glyph_for(group, g.font, g.glyph, g.code, &entry) == 0) {
                return 0;
            }
            if (entry == nullptr) {
                continue;
            }
            item.glyph = &entry->info;
            item.page = entry->page;
            item.bearing = static_cast<float>(entry->bearing_x);
        }
        if (ordered_vector_push(&fonts->items, &item) == 0) {
            return 0;
        }
    }
    return text_layout_items(static_cast<const layout_item*>(fonts->items.data), fonts->items.count, t->x, t->y,
                             t->centered, t->scale, window_width(), window_height(), &t->vertices, &t->indices,
                             &t->pages, t->log_game);
}

/* Lays every text of the group out again at its next draw: its glyphs moved
 * or its fonts changed. */
void restale_texts(text_group* group)
{
    text** items = static_cast<text**>(group->texts.data);
    for (uint32_t i = 0; i < group->texts.count; ++i) {
        items[i]->stale = 1;
    }
    group->dirty = 1;
}

/* One character of a group's set while its atlas is rebuilt. */
struct atlas_entry {
    uint32_t code;
    bool grey;                   /* its bitmap is coverage, kept in the load's bitmaps */
    atlas_glyph_metrics metrics; /* as loaded */
    int64_t bearing_x;           /* pixels from the pen to the bitmap's left edge */
    uint32_t bitmap;             /* where its rows start in the load's bitmaps, or k_no_bitmap */
    int32_t pitch;               /* as FreeType gave it: negative for rows bottom-up */
    bool placed;                 /* its glyph loaded and fits: it is placed and gets a record */
    glyph_info info;             /* where it lies in the new atlas */
    glyph_info* fresh;           /* a record made for it by this rebuild, not yet filed */
};

/* The set's new atlas (width x height, its glyphs in columns up to
 * set_columns) takes the glyphs rendered on first use from now on, right
 * of the set's glyphs; those rendered into the atlas it replaces are
 * dropped, to be rendered again when used. */
void open_set_room(group_fonts* fonts, uint32_t width, uint32_t height, int64_t set_columns)
{
    for (uint32_t i = fonts->cache.count; i > 0; --i) {
        const glyph_entry* entry = static_cast<const glyph_entry*>(fonts->cache.data[i - 1].value);
        if (entry != nullptr && entry->in_set_room) {
            free(map_erase(&fonts->cache, fonts->cache.data[i - 1].hash));
        }
    }
    fonts->set_width = width;
    fonts->set_height = height;
    fonts->room_left = set_columns > 0 && set_columns < width ? static_cast<uint32_t>(set_columns) : width;
    atlas_packer_init(&fonts->room, width - fonts->room_left, height);
}

/* Maps the glyphs of the character set (page 0) by glyph index, so shaped
 * texts draw them from the set's atlas, and hangs the glyphs of the other
 * pages from the set's baseline. entries are the set's characters as loaded,
 * in the order of the group's glyphs. A mapping that finds no memory is left
 * out (reported once; its glyph is rendered into a page when used). The
 * characters the load refused are noted so, and are not loaded again. */
void map_set_glyphs(text_group* group, int64_t baseline, const atlas_entry* entries)
{
    group_fonts* fonts = group->fonts;
    fonts->baseline = baseline;
    for (uint32_t i = 0; i < fonts->cache.count; ++i) {
        glyph_entry* entry = static_cast<glyph_entry*>(fonts->cache.data[i].value);
        if (entry != nullptr && entry->page != 0) {
            entry->info.top_shift = static_cast<float>(baseline - entry->bearing) / static_cast<float>(window_height());
        }
    }
    bool short_of_memory = false;
    for (uint32_t i = 0; i < group->glyphs.count; ++i) {
        const glyph_info* info = static_cast<const glyph_info*>(group->glyphs.data[i].value);
        const FT_UInt glyph = FT_Get_Char_Index(group->face, group->glyphs.data[i].hash);
        if (glyph == 0) {
            continue; /* the missing-glyph box is rendered once, on first use */
        }
        const uint32_t key = glyph_key(TEXT_FONT_PRIMARY, glyph);
        if (info == nullptr) {
            /* Refused by the load (logged there): on first use it would be
             * loaded, refused and logged again. Without the memory to note
             * that, it is. */
            if (!map_key_exists(&fonts->cache, key)) {
                map_insert(&fonts->cache, key, nullptr);
            }
            continue;
        }
        glyph_entry* entry = static_cast<glyph_entry*>(map_find(&fonts->cache, key));
        if (entry == nullptr) {
            entry = static_cast<glyph_entry*>(memory_malloc(sizeof(glyph_entry)));
            if (entry == nullptr) {
                short_of_memory = true;
                continue;
            }
            if (map_key_exists(&fonts->cache, key) != 0) {
                map_set(&fonts->cache, key, entry);
            } else if (map_insert(&fonts->cache, key, entry) == 0) {
                free(entry);
                short_of_memory = true;
                continue;
            }
        }
        entry->info = *info;
        entry->page = 0;
        entry->in_set_room = false;
        entry->bearing = 0;
        /* Where the bitmap starts, for proportional placement (the set's
         * atlas places bitmaps by the pen alone). */
        entry->bearing_x = entries[i].bearing_x;
    }
    if (short_of_memory) {
        report_no_memory("text_group_load_character_set");
    }
    restale_texts(group);
}

/* Releases a group, whole or half-made: what it does not hold yet is 0 or
 * null, which GL and FreeType pass over. */
void release_group(text_group* group)
{
    text_group_release_glyphs(group);
    text_group_destroy_texts(group);
    text_group_release_buffers(group);
    release_fonts(group->fonts);
    glDeleteTextures(1, &group->atlas_texture);
    glDeleteBuffers(1, &group->cbo);
    glutils_delete_vertex_array(&group->vao, &group->vbo, &group->ibo);
    FT_Done_Face(group->face);
    free_file(group->face_file);
    free(group);
}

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

/* An entry's bitmap when FreeType gave it no bytes. */
constexpr uint32_t k_no_bitmap = UINT32_MAX;

/* What loading a set's glyphs came to. */
enum set_load { SET_LOADED, SET_TOO_LARGE, SET_NO_MEMORY };

/* Loads and renders every character's glyph once, measuring those that
 * fit and keeping their bitmaps in bitmaps (bytes); the others are logged.
 * Stops with SET_TOO_LARGE as soon as the bitmaps hold more pixels than a
 * texture of side pixels could, and with SET_NO_MEMORY when FreeType or the
 * copy found none. */
set_load load_glyphs(game* log_game, FT_Face face, atlas_entry* entries, uint32_t count, uint32_t side,
                     atlas_measure* measure, ordered_vector* bitmaps)
{
    atlas_measure_init(measure);
    const uint64_t room = static_cast<uint64_t>(side) * side;
    uint64_t pixels = 0;
    FT_GlyphSlot slot = face->glyph;
    for (uint32_t i = 0; i < count; ++i) {
        atlas_entry& entry = entries[i];
        const glyph_load load = face_load_glyph(face, face_glyph_of(face, entry.code), side, true);
        if (load.error == FT_Err_Out_Of_Memory) {
            return SET_NO_MEMORY;
        }
        if (load.error != 0) {
            log_glyph_failure(log_game, entry.code);
            continue;
        }
        if (load.fit != ATLAS_GLYPH_FITS) {
            log_glyph_too_large(log_game, entry.code, load.fit);
            continue;
        }
        entry.metrics = metrics_of(slot);
        pixels += static_cast<uint64_t>(entry.metrics.width) * entry.metrics.rows;
        if (pixels > room) {
            return SET_TOO_LARGE; /* no atlas of a texture's size holds them */
        }
        entry.placed = true;
        entry.bearing_x = static_cast<int64_t>(slot->metrics.horiBearingX >> 6);
        entry.grey = is_grey(slot->bitmap.pixel_mode);
        entry.bitmap = k_no_bitmap; /* a space's glyph has none */
        if (entry.grey && slot->bitmap.buffer != nullptr) {
            const uint32_t stride = static_cast<uint32_t>(slot->bitmap.pitch < 0 ? -slot->bitmap.pitch : slot->bitmap.pitch);
            const uint32_t bytes = stride * slot->bitmap.rows; /* within a glyph's limits: far below 4 GiB */
            entry.bitmap = bitmaps->count;
            entry.pitch = slot->bitmap.pitch;
            void* copy = text_vector_extend(bitmaps, bytes);
            if (copy == nullptr) {
                return SET_NO_MEMORY;
            }
            memcpy(copy, slot->bitmap.buffer, bytes);
        }
        atlas_measure_add(measure, &entry.metrics);
    }
    return SET_LOADED;
}

/* Places the bitmap of every character to be placed into pixels and notes
 * where it went. */
void place_glyphs(const text_group* group, atlas_entry* entries, uint32_t count, const atlas_measure* measure,
                  const ordered_vector* bitmaps, uint32_t atlas_width, uint32_t atlas_height, uint32_t* pixels)
{
    int64_t pen_x = 0;
    for (uint32_t i = 0; i < count; ++i) {
        atlas_entry& entry = entries[i];
        if (!entry.placed) {
            continue;
        }
        const atlas_place place = atlas_place_glyph(measure, pen_x, &entry.metrics);
        if (!entry.grey) {
            LLOG(LLOG_ERROR, group->log_game, RENDERER_GL_NAME,
                 "Glyph bitmap has unsupported format (conversion to RGBA needs implementing)");
        } else {
            const uint8_t* bitmap =
                entry.bitmap != k_no_bitmap ? static_cast<const uint8_t*>(bitmaps->data) + entry.bitmap : nullptr;
            atlas_copy_grey(pixels, atlas_width, atlas_height, &place, bitmap, entry.pitch, entry.metrics.rows);
        }
        entry.info = atlas_glyph_info(&place, atlas_width, atlas_height, window_width(), window_height());
        pen_x += atlas_advance(&entry.metrics);
    }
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

/* Uploads the group's indices into new storage of their size when they
 * outgrew the storage made before. What fits is there already: the indices
 * only grow, and a quad's are the same wherever it comes from. */
void upload_indices(text_group* group)
{
    size_t& storage = group->fonts->buffer_bytes[1];
    const size_t bytes = static_cast<size_t>(group->indices.count) * sizeof(uint16_t);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, group->ibo);
    if (bytes > storage || storage == 0) {
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), group->indices.data, GL_DYNAMIC_DRAW);
        storage = bytes;
    }
}

/* Brings the group's colour buffer up to its gathered colours, as
 * text_group_colours_upload says. */
void upload_colours(text_group* group)
{
    const text_colours_upload how = text_group_colours_upload(group, &group->fonts->buffer_bytes[2]);
    const GLsizeiptr bytes = static_cast<GLsizeiptr>(group->colours.count) * static_cast<GLsizeiptr>(sizeof(uint32_t));
    glBindBuffer(GL_ARRAY_BUFFER, group->cbo);
    if (how == TEXT_COLOURS_ANEW) {
        glBufferData(GL_ARRAY_BUFFER, bytes, group->colours.data, GL_DYNAMIC_DRAW);
    } else if (how == TEXT_COLOURS_IN_PLACE) {
        glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, group->colours.data);
    }
}

/* Writes the gathered vertices into the group's vertex buffer (bound), into
 * new storage of their size when they outgrew the storage made before.
 * False (reported), with the group left to gather again, without memory. */
bool upload_vertices(text_group* group)
{
    size_t& storage = group->fonts->buffer_bytes[0];
    const size_t bytes = static_cast<size_t>(group->vertex_count) * sizeof(text_vertex);
    if (bytes > storage || storage == 0) {
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), nullptr, GL_DYNAMIC_DRAW);
        storage = bytes;
    }
    if (bytes == 0 ||
        glutils_fill_vertex_buffer(
            0, static_cast<intptr_t>(bytes), true,
            [](void* out, void* g) { text_group_write(static_cast<text_group*>(g), static_cast<text_vertex*>(out)); },
            group) != 0) {
        return true;
    }
    plugin_report_no_memory(RENDERER_GL_NAME, "text_draw");
    group->dirty = 1;
    return false;
}

}

int text_manager_init(glob* record)
{
    text_group_list_init();
    g_text_shader_id = shader_load(record, "fx/text_2d");
    g_text_shader_linked = shader_linked(g_text_shader_id) != 0;
    LLOG(LLOG_PROGRESS, record->game, RENDERER_GL_NAME, "Initialising freetype");
    const FT_Error error = freetype_start(&g_lib);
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
    group->face = open_face(record, path, size, &group->face_file, "text_group_create");
    if (group->face == nullptr) {
        return 0;
    }

    group_fonts* fonts = static_cast<group_fonts*>(memory_calloc(1, sizeof(group_fonts)));
    if (fonts == nullptr) {
        report_no_memory("text_group_create");
        return 0;
    }
    group->fonts = fonts;
    map_init_map(&fonts->cache);
    ordered_vector_init_vector(&fonts->pages, sizeof(GLuint));
    ordered_vector_init_vector(&fonts->shaped, sizeof(shaped_glyph));
    ordered_vector_init_vector(&fonts->items, sizeof(layout_item));
    ordered_vector_init_vector(&fonts->bitmap, sizeof(uint32_t));
    fonts->size = size;
    group->size = size;
    fonts->baseline = group->face->size->metrics.ascender / 64; /* until a character set sets it */
    /* Without a shaper (HarfBuzz out of memory) texts are laid out unshaped. */
    fonts->shaping = text_shaper_init(&fonts->shaper, group->face) != 0;
    group->lay_out = shaped_lay_out;
    group->rescale_glyphs = rescale_cache;

    /* No data yet: text_draw uploads the gathered quads. */
    glutils_create_vertex_array(&group->vao, &group->vbo, &group->ibo, sizeof(text_vertex), 2, offsetof(text_vertex, u),
                                nullptr, 0, nullptr, 0);
    /* The colours go in a buffer of their own, four bytes per vertex. */
    glGenBuffers(1, &group->cbo);
    glBindBuffer(GL_ARRAY_BUFFER, group->cbo);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, 4, nullptr);

    glGenTextures(1, &group->atlas_texture);
    glBindTexture(GL_TEXTURE_2D, group->atlas_texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    set_atlas_swizzle();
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

    /* Each glyph is loaded and rendered once; its bitmap waits in bitmaps
     * until the atlas is sized. */
    atlas_measure measure;
    ordered_vector bitmaps;
    ordered_vector_init_vector(&bitmaps, 1);
    const tarrow::scope_guard release_bitmaps([&bitmaps] { ordered_vector_clear_free(&bitmaps); });
    const uint32_t largest = glutils_largest_texture();
    const set_load loaded = load_glyphs(record->game, group->face, entries, count, largest, &measure, &bitmaps);
    if (loaded == SET_NO_MEMORY) {
        report_no_memory("text_group_load_character_set");
        return;
    }
    uint32_t atlas_width = 0;
    uint32_t atlas_height = 0;
    atlas_size(&measure, &atlas_width, &atlas_height);
    if (loaded == SET_TOO_LARGE || atlas_width == 0 || atlas_height == 0 || atlas_width > largest ||
        atlas_height > largest) {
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
    place_glyphs(group, entries, count, &measure, &bitmaps, atlas_width, atlas_height, pixels);
    if (!make_records(group, entries, count)) {
        report_no_memory("text_group_load_character_set");
        return;
    }

    commit_records(group, entries, count);
    glBindTexture(GL_TEXTURE_2D, group->atlas_texture);
    glTexImage2D(GL_TEXTURE_2D, 0, k_atlas_format, static_cast<GLsizei>(atlas_width),
                 static_cast<GLsizei>(atlas_height), 0, GL_RGBA, k_atlas_words, pixels);
    open_set_room(group->fonts, atlas_width, atlas_height, measure.total_width);
    /* The texts made before drew from the atlas as it was: they are laid
     * out again, so they keep drawing right. */
    map_set_glyphs(group, measure.max_top, entries);
}

int text_group_set_fallback(glob* record, uint32_t id, const char* path)
{
    text_group* group = text_group_get(id);
    if (group == nullptr || group->fonts == nullptr) {
        return 0;
    }
    group_fonts* fonts = group->fonts;
    void* file = nullptr;
    FT_Face face = open_face(record, path, fonts->size, &file, "text_group_set_fallback");
    if (face == nullptr) {
        return 0; /* open_face logged why */
    }
    /* Without a shaper (HarfBuzz could not start) no text would use it. */
    if (!fonts->shaping || text_shaper_set_fallback(&fonts->shaper, face) == 0) {
        report_no_memory("text_group_set_fallback");
        FT_Done_Face(face);
        free_file(file);
        if (fonts->shaping && text_shaper_set_fallback(&fonts->shaper, fonts->fallback) == 0) {
            report_no_memory("text_group_set_fallback"); /* the group goes on without a fallback */
        }
        return 0;
    }
    /* The glyphs of the old fallback are dropped; their places in the pages
     * stay unused. */
    for (uint32_t i = fonts->cache.count; i > 0; --i) {
        if ((fonts->cache.data[i - 1].hash >> 16) == TEXT_FONT_FALLBACK) {
            free(map_erase(&fonts->cache, fonts->cache.data[i - 1].hash));
        }
    }
    FT_Done_Face(fonts->fallback);
    free_file(fonts->fallback_file);
    fonts->fallback = face;
    fonts->fallback_file = file;
    restale_texts(group);
    return 1;
}

namespace {

/* Marks in the frame's cells the box of each text the group's gather took. */
void mark_group(const text_group* group)
{
    resolve_cells* cells = window_frame_cells();
    if (shader_vertex_is_stock(g_text_shader_id) == 0) {
        resolve_cells_mark_all(cells);
        return;
    }
    const text_piece* pieces = static_cast<const text_piece*>(group->pieces.data);
    for (uint32_t p = 0; p < group->pieces.count && !resolve_cells_whole(cells); ++p) {
        const text* t = pieces[p].t;
        const text_vertex* vertices = static_cast<const text_vertex*>(t->vertices.data);
        resolve_box box;
        for (uint32_t v = 0; v < t->vertices.count; ++v) {
            resolve_box_add(&box, vertices[v].x, vertices[v].y);
        }
        resolve_cells_mark_box(cells, &box);
    }
}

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
            if (!upload_vertices(group)) {
                ordered_vector_clear(&group->ranges); /* nothing of this gather is drawn */
            }
            upload_indices(group);
            upload_colours(group);
            glBindVertexArray(0);
        }
        if (group->ranges.count == 0) {
            continue; /* nothing to draw, such as a menu's group before its captions */
        }
        mark_group(group);
        glBindVertexArray(group->vao);
        /* One draw per atlas page the texts use: one for a group whose
         * glyphs all come from its character set. */
        const text_draw_range* ranges = static_cast<const text_draw_range*>(group->ranges.data);
        const GLuint* pages = static_cast<const GLuint*>(group->fonts->pages.data);
        for (uint32_t r = 0; r < group->ranges.count; ++r) {
            const uint32_t page = ranges[r].page;
            glBindTexture(GL_TEXTURE_2D, page == 0 ? group->atlas_texture : pages[page - 1]);
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(ranges[r].count), GL_UNSIGNED_SHORT,
                           reinterpret_cast<const void*>(static_cast<uintptr_t>(ranges[r].first) * sizeof(uint16_t)));
        }
    }
    glBindVertexArray(0);
    glDisable(GL_BLEND);
}
