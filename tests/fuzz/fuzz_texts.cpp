// Fuzzes a text group's gather and what its uploads send: arbitrary bytes
// become a run of texts made and destroyed, strings, places, colours and
// sizes changed, texts shown and hidden, quads moved to other atlas pages,
// and failed allocations, as a menu and a game could make them. Each draw
// keeps copies of the vertices, indices and colours as the renderer's
// uploads would. Whatever a draw then names must lie in those copies, and
// after a whole gather (none cut short, none past the group's index space)
// they must draw the visible texts' quads page by page, in membership order
// within a page, each quad in its text's colour.
#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "byte_reader.h"
#include "logic_fixtures.h"
#include "tarrow/memory.h"
#include "text.h"
#include "text_group.h"
#include "text_layout.h"
#include "window_size.h"

namespace {

void check(bool condition)
{
    if (!condition) {
        __builtin_trap();
    }
}

float coordinate(byte_reader& in) { return static_cast<int8_t>(in.byte()) / 64.0f; }

/* Up to 15 characters of A and g (the example glyphs) and x (none). */
std::wstring characters(byte_reader& in)
{
    std::wstring s(in.byte() % 16, L'A');
    for (wchar_t& c : s) {
        c = L"Agx"[in.byte() % 3];
    }
    return s;
}

/* The GPU's copies, written only as the renderer's uploads would. */
struct gpu_copy {
    std::vector<text_vertex> vertices;
    std::vector<uint16_t> indices;
    std::vector<uint32_t> colours;
    size_t colour_bytes = 0;
};

/* What text_draw does with a gather: every vertex written, the indices
 * into storage of their size when they outgrew it, the colours as the
 * group says. */
void upload(text_group* group, gpu_copy& gpu)
{
    gpu.vertices.assign(group->vertex_count, text_vertex{-9.0f, -9.0f, -9.0f, -9.0f});
    text_group_write(group, gpu.vertices.data());
    if (group->indices.count > gpu.indices.size()) {
        const uint16_t* indices = static_cast<const uint16_t*>(group->indices.data);
        gpu.indices.assign(indices, indices + group->indices.count);
    }
    const uint32_t* colours = static_cast<const uint32_t*>(group->colours.data);
    switch (text_group_colours_upload(group, &gpu.colour_bytes)) {
    case TEXT_COLOURS_ANEW:
        gpu.colours.assign(colours, colours + group->colours.count);
        break;
    case TEXT_COLOURS_IN_PLACE:
        check(group->colours.count <= gpu.colours.size());
        std::copy(colours, colours + group->colours.count, gpu.colours.begin());
        break;
    case TEXT_COLOURS_KEEP:
        break;
    }
    check(gpu.colour_bytes == gpu.colours.size() * sizeof(uint32_t));
}

/* After any gather: what the draw ranges name lies in the copies. */
void check_in_bounds(const text_group* group, const gpu_copy& gpu)
{
    const text_draw_range* ranges = static_cast<const text_draw_range*>(group->ranges.data);
    for (uint32_t r = 0; r < group->ranges.count; ++r) {
        check(ranges[r].first + ranges[r].count <= gpu.indices.size());
        for (uint32_t k = ranges[r].first; k < ranges[r].first + ranges[r].count; ++k) {
            check(gpu.indices[k] < gpu.vertices.size() && gpu.indices[k] < gpu.colours.size());
        }
    }
}

/* After a whole gather: the draw ranges, read through the GPU's copies,
 * give each visible text's quads of each page in membership order. */
void check_drawn(const text_group* group, const gpu_copy& gpu)
{
    struct quad {
        const text_vertex* v;
        uint32_t colour;
    };
    std::vector<std::vector<quad>> expected(group->page_count);
    const text* const* texts = static_cast<const text* const*>(group->texts.data);
    for (uint32_t page = 0; page < group->page_count; ++page) {
        for (uint32_t i = 0; i < group->texts.count; ++i) {
            const text* t = texts[i];
            for (uint32_t q = 0; t->visible != 0 && q < t->vertices.count / 4; ++q) {
                if (text_quad_in_page(t, q, page)) {
                    expected[page].push_back({static_cast<const text_vertex*>(t->vertices.data) + q * 4,
                                              text_colour_bytes(t->colour)});
                }
            }
        }
    }
    const text_draw_range* ranges = static_cast<const text_draw_range*>(group->ranges.data);
    uint32_t next_page = 0;
    for (uint32_t r = 0; r < group->ranges.count; ++r) {
        const text_draw_range& range = ranges[r];
        check(range.page >= next_page && range.page < group->page_count && range.count % 6 == 0);
        for (uint32_t page = next_page; page < range.page; ++page) {
            check(expected[page].empty());
        }
        next_page = range.page + 1;
        check(range.first + range.count <= gpu.indices.size() && range.count / 6 == expected[range.page].size());
        for (uint32_t k = 0; k < range.count / 6; ++k) {
            const quad& want = expected[range.page][k];
            const uint16_t* six = gpu.indices.data() + range.first + k * 6;
            const uint16_t pattern[6] = {0, 2, 1, 1, 2, 3};
            const uint16_t first = six[0];
            for (int i = 0; i < 6; ++i) {
                check(six[i] == first + pattern[i]);
            }
            check(first % 4 == 0 && first + 4u <= gpu.vertices.size() && first + 4u <= gpu.colours.size());
            check(memcmp(&gpu.vertices[first], want.v, 4 * sizeof(text_vertex)) == 0);
            for (int i = 0; i < 4; ++i) {
                check(gpu.colours[first + i] == want.colour);
            }
        }
    }
    for (uint32_t page = next_page; page < group->page_count; ++page) {
        check(expected[page].empty());
    }
}

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FILE* quiet = fopen("/dev/null", "w");
    if (quiet != nullptr) {
        stderr = quiet; // the reports of failed allocations
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    window_state_resize(&g_window, 800, 600, 800, 600);
    text_group_list_init();
    text_group* group = tarrow_test::make_example_group();
    check(group != nullptr);
    glob record = {nullptr, nullptr};
    std::vector<text*> texts;
    gpu_copy gpu;
    byte_reader in(data, size);
    while (in.more()) {
        const uint8_t op = in.byte() % 11;
        text* t = texts.empty() ? nullptr : texts[in.byte() % texts.size()];
        if (op == 0) {
            const uint8_t centred = in.byte() & 1;
            const float x = coordinate(in), y = coordinate(in);
            text* made = text_create(&record, group, centred, x, y, characters(in).c_str());
            if (made != nullptr) {
                texts.push_back(made);
            }
        } else if (op == 1 && t != nullptr) {
            text_destroy(t);
            texts.erase(std::find(texts.begin(), texts.end(), t));
        } else if (op == 2 && t != nullptr) {
            text_set_string(t, characters(in).c_str());
        } else if (op == 3 && t != nullptr) {
            const float x = coordinate(in), y = coordinate(in);
            text_set_position(t, x, y);
        } else if (op == 4 && t != nullptr) {
            text_set_colour(t, in.word());
        } else if (op == 5 && t != nullptr) {
            text_set_scale(t, 0.5f + (in.byte() % 4) * 0.5f);
        } else if (op == 6 && t != nullptr) {
            (in.byte() & 1) != 0 ? text_show(t) : text_hide(t);
        } else if (op == 7 && t != nullptr && t->stale == 0) {
            /* Its glyphs rendered on first use into pages after the first
             * (a page list cut short by memory puts them all on page 0). */
            group->page_count = std::max<uint32_t>(group->page_count, 1 + in.byte() % 3);
            ordered_vector_clear(&t->pages);
            for (uint32_t q = 0; q < t->vertices.count / 4; ++q) {
                const uint32_t page = in.byte() % group->page_count;
                if (ordered_vector_push(&t->pages, &page) == 0) {
                    break;
                }
            }
            group->dirty = 1;
        } else if (op == 8) {
            memory_fail_nth(1 + in.byte() % 8);
        } else if (op >= 9 && group->dirty != 0) {
            if (op == 10) {
                memory_fail_nth(1 + in.byte() % 4); /* aimed at the gather's own allocations */
            }
            text_group_gather(group);
            memory_fail_nth(0);
            const bool whole = group->dirty == 0 && group->full_reported == 0;
            upload(group, gpu);
            check_in_bounds(group, gpu);
            if (whole) {
                check_drawn(group, gpu);
            }
        }
    }
    memory_fail_nth(0);
    tarrow_test::release_example_group(group);
    text_group_list_release();
    return 0;
}
