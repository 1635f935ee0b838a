// Fuzzes the renderer's shape list and batch: arbitrary bytes become a run
// of opens, shapes added, closes, destroys, shows, hides, viewport changes,
// lost uploads, failed allocations and syncs, as a menu and a game could
// make them. After every sync, what a GPU copy kept up to date as the sync
// says would draw must be every visible closed collection, in list order,
// each with its own vertices as they were given (lines placed on the
// viewport's pixels) and none of another's; and every pixel a drawn line or
// triangle can reach must lie in the cells the batch marks for the resolve.
#include <stdint.h>
#include <math.h>
#include <string.h>

#include <algorithm>
#include <map>
#include <vector>

#include "2d_layout.h"
#include "byte_reader.h"
#include "resolve_cells.h"
#include "tarrow/memory.h"

namespace {

void check(bool condition)
{
    if (!condition) {
        __builtin_trap();
    }
}

/* What a collection was given, kept aside when it closed. */
struct given {
    uint8_t visible = 1;
    std::vector<line_vertex> vertices;
    std::vector<uint16_t> indices;
    std::vector<shape_run> runs;
};

/* The GPU's copies, written only as a sync says. */
struct gpu_copy {
    std::vector<line_vertex> vertices;
    std::vector<uint32_t> indices;
    std::vector<shape_draw_run> runs;
};

/* A coordinate a little past the window on either side, in 1/32 steps. */
float coordinate(byte_reader& in) { return static_cast<int8_t>(in.byte()) / 32.0f; }

template <typename T> std::vector<T> copy_of(const unordered_vector& v)
{
    const T* items = static_cast<const T*>(v.data);
    return std::vector<T>(items, items + v.count);
}

/* A vertex of the drawn list: its run's kind and the vertex itself. */
struct drawn {
    uint8_t kind;
    line_vertex vertex;
    bool operator==(const drawn& o) const { return kind == o.kind && memcmp(&vertex, &o.vertex, sizeof vertex) == 0; }
};

std::vector<drawn> drawn_by(const gpu_copy& gpu)
{
    std::vector<drawn> out;
    for (const shape_draw_run& run : gpu.runs) {
        check(run.count > 0 && run.first + run.count <= gpu.indices.size());
        for (uint32_t k = run.first; k < run.first + run.count; ++k) {
            check(gpu.indices[k] < gpu.vertices.size());
            out.push_back({run.kind, gpu.vertices[gpu.indices[k]]});
        }
    }
    return out;
}

std::vector<drawn> expected(const std::map<uint32_t, given>& live)
{
    std::vector<drawn> out;
    const shape_collection* items = static_cast<const shape_collection*>(g_shapes_collection.data);
    for (uint32_t i = 0; i < g_shapes_collection.count; ++i) {
        const auto found = live.find(items[i].id);
        if (found == live.end() || found->second.visible == 0) {
            continue;
        }
        const given& g = found->second;
        std::vector<line_vertex> placed = g.vertices;
        for (const shape_run& run : g.runs) {
            for (uint32_t k = 0; run.kind == SHAPE_LINES && k + 1 < run.vertex_count; k += 2) {
                line_vertex* a = &placed[run.first_vertex + k];
                if (shapes_clip_line(a, a + 1) != 0) {
                    shapes_place_line(a, a + 1, g_shapes_batch.viewport_width, g_shapes_batch.viewport_height);
                }
            }
            for (uint32_t k = 0; k < run.index_count; ++k) {
                out.push_back({run.kind, placed[g.indices[run.first_index + k]]});
            }
        }
    }
    return out;
}

/* The list holds the live collections and at most the open one. */
void check_list(const std::map<uint32_t, given>& live)
{
    const shape_collection* items = static_cast<const shape_collection*>(g_shapes_collection.data);
    uint32_t open = 0;
    for (uint32_t i = 0; i < g_shapes_collection.count; ++i) {
        if (items[i].id == 0) {
            ++open;
            check(g_current_shapes == &items[i]);
        } else {
            check(live.count(items[i].id) == 1);
        }
    }
    check(open <= 1 && g_shapes_collection.count == live.size() + open);
}

/* A window-space coordinate in pixels of an axis of pixels pixels. */
double pixel_of(float v, uint32_t pixels) { return (static_cast<double>(v) + 1.0) * 0.5 * pixels; }

/* The batch's marks for a framebuffer of the viewport's size cover every
 * pixel the drawn primitives reach: a line's pixels within half a pixel of
 * it as placed, a triangle's box; the rectangles stay inside the window. */
void check_cells(const gpu_copy& gpu)
{
    const uint32_t width = g_shapes_batch.viewport_width;
    const uint32_t height = g_shapes_batch.viewport_height;
    if (width == 0 || height == 0) {
        return; /* no frame is drawn at no size */
    }
    static resolve_cells cells;
    static resolve_rect rects[k_resolve_cells_max * k_resolve_cells_max / 2];
    resolve_cells_begin(&cells, width, height);
    shapes_batch_mark(&cells);
    const uint32_t count = resolve_cells_rects(&cells, rects, sizeof rects / sizeof rects[0]);
    if (count == UINT32_MAX) {
        return; /* resolved whole */
    }
    const uint32_t columns = (width + k_resolve_cell - 1) / k_resolve_cell;
    const uint32_t rows = (height + k_resolve_cell - 1) / k_resolve_cell;
    std::vector<uint8_t> covered(static_cast<size_t>(columns) * rows, 0);
    for (uint32_t i = 0; i < count; ++i) {
        const resolve_rect& r = rects[i];
        check(r.width > 0 && r.height > 0 && r.x + r.width <= width && r.y + r.height <= height);
        for (uint32_t y = r.y / k_resolve_cell; y < (r.y + r.height + k_resolve_cell - 1) / k_resolve_cell; ++y) {
            for (uint32_t x = r.x / k_resolve_cell; x < (r.x + r.width + k_resolve_cell - 1) / k_resolve_cell; ++x) {
                covered[static_cast<size_t>(y) * columns + x] = 1;
            }
        }
    }
    for (const shape_draw_run& run : gpu.runs) {
        const uint32_t corners = run.kind == SHAPE_LINES ? 2 : 3;
        const double reach = run.kind == SHAPE_LINES ? 0.5 : 0.0;
        for (uint32_t k = run.first; k + corners <= run.first + run.count; k += corners) {
            double box[4] = {1e30, 1e30, -1e30, -1e30};
            for (uint32_t c = 0; c < corners; ++c) {
                const line_vertex& v = gpu.vertices[gpu.indices[k + c]];
                box[0] = std::min(box[0], pixel_of(v.x, width) - reach);
                box[1] = std::min(box[1], pixel_of(v.y, height) - reach);
                box[2] = std::max(box[2], pixel_of(v.x, width) + reach);
                box[3] = std::max(box[3], pixel_of(v.y, height) + reach);
            }
            if (box[2] < 0.0 || box[3] < 0.0 || box[0] >= width || box[1] >= height) {
                continue; /* off the window */
            }
            const uint32_t x0 = static_cast<uint32_t>(std::max(0.0, floor(box[0])));
            const uint32_t y0 = static_cast<uint32_t>(std::max(0.0, floor(box[1])));
            const uint32_t x1 = static_cast<uint32_t>(std::min(width - 1.0, floor(box[2])));
            const uint32_t y1 = static_cast<uint32_t>(std::min(height - 1.0, floor(box[3])));
            for (uint32_t y = y0 / k_resolve_cell; y <= y1 / k_resolve_cell; ++y) {
                for (uint32_t x = x0 / k_resolve_cell; x <= x1 / k_resolve_cell; ++x) {
                    check(covered[static_cast<size_t>(y) * columns + x] != 0);
                }
            }
        }
    }
}

void sync(gpu_copy& gpu, const std::map<uint32_t, given>& live)
{
    shape_batch_sync out = {};
    if (shapes_batch_sync(&out) == 0) {
        return;
    }
    const uint32_t count = g_shapes_batch.vertices.count;
    check(out.capacity >= count);
    if (out.reallocate != 0) {
        check(out.first_vertex == 0);
        gpu.vertices.assign(out.capacity, line_vertex{-99.0f, -99.0f, 1, 2, 3, 4});
    }
    check(gpu.vertices.size() == out.capacity && out.first_vertex <= count);
    if (out.first_vertex < count) {
        shapes_batch_write(out.first_vertex, gpu.vertices.data() + out.first_vertex);
    }
    if (out.draw_list_changed != 0) {
        gpu.indices = copy_of<uint32_t>(g_shapes_batch.draw_indices);
        gpu.runs = copy_of<shape_draw_run>(g_shapes_batch.draw_runs);
    }
    check(drawn_by(gpu) == expected(live));
    check_cells(gpu);
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    shapes_list_init();
    std::map<uint32_t, given> live;
    std::vector<uint32_t> ids; /* of live, to pick from by a byte */
    gpu_copy gpu;
    byte_reader in(data, size);
    while (in.more()) {
        const uint8_t op = in.byte() % 10;
        shape_collection* open = op <= 2 ? shapes_open() : nullptr;
        if (open != nullptr) {
            const float x = coordinate(in), y = coordinate(in), u = coordinate(in), v = coordinate(in);
            const uint32_t colour = in.word();
            if (op == 0) {
                shapes_add_box(open, x, y, u, v, colour);
            } else if (op == 1) {
                shapes_add_line(open, x, y, u, v, colour);
            } else {
                shapes_add_filled_box(open, x, y, u, v, colour);
            }
        } else if (op == 3 && g_current_shapes != nullptr) {
            given g;
            g.vertices = copy_of<line_vertex>(g_current_shapes->vertices);
            g.indices = copy_of<uint16_t>(g_current_shapes->indices);
            g.runs = copy_of<shape_run>(g_current_shapes->runs);
            const shape_collection* closed = shapes_close();
            check(g_current_shapes == nullptr);
            if (closed != nullptr) {
                check(live.count(closed->id) == 0 && closed->vertex_count == g.vertices.size());
                live[closed->id] = g;
                ids.push_back(closed->id);
            }
        } else if ((op == 4 || op == 5) && !ids.empty()) {
            const size_t k = in.byte() % ids.size();
            shape_collection* shapes = shapes_find(ids[k]);
            check(shapes != nullptr && shapes->id == ids[k]);
            if (op == 4) {
                shapes_erase(shapes);
                check(shapes_find(ids[k]) == nullptr);
                live.erase(ids[k]);
                ids.erase(ids.begin() + static_cast<long>(k));
            } else {
                const uint8_t visible = in.byte() & 1;
                shapes_set_visible(shapes, visible);
                live[ids[k]].visible = visible;
            }
        } else if (op == 6) {
            sync(gpu, live);
        } else if (op == 7) {
            const uint8_t w = in.byte(), h = in.byte();
            shapes_batch_set_viewport(w == 0 ? 0 : 16u * w, h == 0 ? 0 : 16u * h);
        } else if (op == 8) {
            /* An upload failed: the GPU's copies are not to be trusted. */
            std::fill(gpu.vertices.begin(), gpu.vertices.end(), line_vertex{-77.0f, -77.0f, 5, 6, 7, 8});
            gpu.indices.clear();
            gpu.runs.clear();
            shapes_batch_resync();
        } else if (op == 9) {
            memory_fail_nth(1 + in.byte() % 8);
        }
        check_list(live);
    }
    memory_fail_nth(0);
    sync(gpu, live);
    shapes_list_release();
    return 0;
}
