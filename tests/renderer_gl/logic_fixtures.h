// Shared pieces of the GL-free renderer tests: the two glyphs of the
// worked example (A and g) as metrics and as a glyph table, a text group
// made without GL, and reading back index lists and logged lines.
#ifndef TESTS_RENDERER_GL_LOGIC_FIXTURES_H
#define TESTS_RENDERER_GL_LOGIC_FIXTURES_H

#include <stdlib.h>

#include <string>
#include <vector>

#include "atlas_layout.h"
#include "glob.h"
#include "tarrow/map.h"
#include "tarrow/ordered_vector.h"
#include "text_group.h"

namespace tarrow_test {

// A: advance 20, bitmap 18 x 25, top bearing 25; g: advance 16, 14 x 26, 19.
inline const atlas_glyph_metrics k_glyph_A = {20 * 64, 25 * 64, 18, 25};
inline const atlas_glyph_metrics k_glyph_g = {16 * 64, 19 * 64, 14, 26};

// Fills table with the glyph_info records of A and g in a 64 x 64 atlas for
// an 800 x 600 window, as the atlas builder places them.
inline void fill_example_glyphs(map* table)
{
    atlas_measure m;
    atlas_measure_init(&m);
    atlas_measure_add(&m, &k_glyph_A);
    atlas_measure_add(&m, &k_glyph_g);
    uint32_t w = 0;
    uint32_t h = 0;
    atlas_size(&m, &w, &h);
    int64_t pen = 0;
    const std::pair<uint32_t, const atlas_glyph_metrics*> glyphs[] = {{'A', &k_glyph_A}, {'g', &k_glyph_g}};
    for (const auto& [code, metrics] : glyphs) {
        const atlas_place place = atlas_place_glyph(&m, pen, metrics);
        glyph_info* info = static_cast<glyph_info*>(malloc(sizeof(glyph_info)));
        *info = atlas_glyph_info(&place, w, h, 800, 600);
        map_insert(table, code, info);
        pen += atlas_advance(metrics);
    }
}

// The glyph table alone, released with the object.
struct example_glyphs {
    map table;
    example_glyphs()
    {
        map_init_map(&table);
        fill_example_glyphs(&table);
    }
    ~example_glyphs()
    {
        for (uint32_t i = 0; i < table.count; ++i) {
            free(table.data[i].value);
        }
        map_clear_free(&table);
    }
    example_glyphs(const example_glyphs&) = delete;
    example_glyphs& operator=(const example_glyphs&) = delete;
};

// A registered group holding the example glyphs; its id is out_id.
inline text_group* make_example_group(uint32_t* out_id = nullptr)
{
    text_group* group = text_group_alloc(nullptr);
    fill_example_glyphs(&group->glyphs);
    const uint32_t id = text_group_register(group);
    if (out_id != nullptr) {
        *out_id = id;
    }
    return group;
}

// What destroying a group does apart from the GL objects and the face.
inline void release_example_group(text_group* group)
{
    map_erase_element(&g_text_groups, group);
    text_group_release_glyphs(group);
    text_group_destroy_texts(group);
    text_group_release_buffers(group);
    free(group);
}

inline size_t count_lines(const std::string& text)
{
    size_t lines = 0;
    for (char c : text) {
        lines += c == '\n' ? 1 : 0;
    }
    return lines;
}

// The 16-bit indices of a group's or a text's index list.
inline std::vector<uint16_t> indices_of(const ordered_vector& indices)
{
    const uint16_t* data = static_cast<const uint16_t*>(indices.data);
    return std::vector<uint16_t>(data, data + indices.count);
}

} // namespace tarrow_test

#endif
