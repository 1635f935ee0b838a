/* Builds line, outline and fill geometry into shape collections, keeps the
 * list of collections and their id counter, and gathers the closed
 * collections into one batch so that one draw per run of lines or fills
 * covers them all, with the lines placed on whole pixels. */
#include "2d_layout.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <initializer_list>

#include "resolve_cells.h"
#include "tarrow/memory.h"

unordered_vector g_shapes_collection = {sizeof(shape_collection), 0, 0, nullptr};
shape_collection* g_current_shapes = nullptr;
shape_batch g_shapes_batch = {{sizeof(line_vertex), 0, 0, nullptr},
                              {sizeof(uint32_t), 0, 0, nullptr},
                              {sizeof(shape_draw_run), 0, 0, nullptr},
                              0,
                              0,
                              0,
                              0,
                              0,
                              0};

namespace {

uint32_t guid_counter = 1;

shape_collection* collection_at(uint32_t i) { return static_cast<shape_collection*>(g_shapes_collection.data) + i; }

void batch_init(void)
{
    unordered_vector_init_vector(&g_shapes_batch.vertices, sizeof(line_vertex));
    unordered_vector_init_vector(&g_shapes_batch.draw_indices, sizeof(uint32_t));
    unordered_vector_init_vector(&g_shapes_batch.draw_runs, sizeof(shape_draw_run));
    g_shapes_batch.synced_vertices = 0;
    g_shapes_batch.capacity = 0;
    g_shapes_batch.compact = 0;
    g_shapes_batch.draw_list_changed = 1;
}

const shape_run* runs_of(const shape_collection* shapes) { return static_cast<const shape_run*>(shapes->runs.data); }

/* Moves the collection's vertices to the batch's end, releasing its own
 * copy; false without memory, with the batch and the collection as they
 * were. */
bool batch_append(shape_collection* shapes)
{
    unordered_vector* vertices = &g_shapes_batch.vertices;
    const uint32_t base = vertices->count;
    const line_vertex* from = static_cast<const line_vertex*>(shapes->vertices.data);
    for (uint32_t i = 0; i < shapes->vertices.count; ++i) {
        if (unordered_vector_push(vertices, &from[i]) == 0) {
            vertices->count = base;
            return false;
        }
    }
    shapes->base_vertex = base;
    shapes->vertex_count = shapes->vertices.count;
    unordered_vector_clear_free(&shapes->vertices);
    return true;
}

/* Closes up the holes destroys left in the batch: each closed collection's
 * vertices move down to follow the one before it in the batch, and the
 * whole batch goes to the GPU again. False without memory, with nothing
 * moved. */
bool batch_compact(void)
{
    const uint32_t count = g_shapes_collection.count;
    shape_collection** order = static_cast<shape_collection**>(memory_malloc(sizeof(shape_collection*) * (count + 1)));
    if (order == nullptr) {
        return false;
    }
    uint32_t closed = 0;
    for (uint32_t i = 0; i < count; ++i) {
        if (collection_at(i)->id != 0) {
            order[closed++] = collection_at(i);
        }
    }
    std::sort(order, order + closed,
              [](const shape_collection* a, const shape_collection* b) { return a->base_vertex < b->base_vertex; });
    line_vertex* vertices = static_cast<line_vertex*>(g_shapes_batch.vertices.data);
    uint32_t end = 0;
    for (uint32_t k = 0; k < closed; ++k) {
        shape_collection* shapes = order[k];
        if (shapes->base_vertex != end) {
            memmove(vertices + end, vertices + shapes->base_vertex, sizeof(line_vertex) * shapes->vertex_count);
            shapes->base_vertex = end;
        }
        end += shapes->vertex_count;
    }
    free(order);
    g_shapes_batch.vertices.count = end;
    g_shapes_batch.synced_vertices = 0;
    g_shapes_batch.compact = 0;
    return true;
}

/* Appends a run's indices, offset into the batch, and extends the last
 * draw run or starts one; false without memory. */
bool draw_list_append(const shape_collection* shapes, const shape_run& run)
{
    unordered_vector* list = &g_shapes_batch.draw_indices;
    unordered_vector* draw_runs = &g_shapes_batch.draw_runs;
    const uint32_t first = list->count;
    const uint16_t* indices = static_cast<const uint16_t*>(shapes->indices.data) + run.first_index;
    for (uint32_t k = 0; k < run.index_count; ++k) {
        const uint32_t index = shapes->base_vertex + indices[k];
        if (unordered_vector_push(list, &index) == 0) {
            return false;
        }
    }
    shape_draw_run* last = static_cast<shape_draw_run*>(unordered_vector_back(draw_runs));
    if (last != nullptr && last->kind == run.kind) {
        last->count += run.index_count;
        return true;
    }
    const shape_draw_run added = {run.kind, first, run.index_count};
    return run.index_count == 0 || unordered_vector_push(draw_runs, &added) != 0;
}

bool batch_rebuild_draw_list(void)
{
    unordered_vector_clear(&g_shapes_batch.draw_indices);
    unordered_vector_clear(&g_shapes_batch.draw_runs);
    for (uint32_t i = 0; i < g_shapes_collection.count; ++i) {
        const shape_collection* shapes = collection_at(i);
        if (shapes->id == 0 || shapes->visible == 0) {
            continue;
        }
        for (uint32_t r = 0; r < shapes->runs.count; ++r) {
            if (!draw_list_append(shapes, runs_of(shapes)[r])) {
                unordered_vector_clear(&g_shapes_batch.draw_indices);
                unordered_vector_clear(&g_shapes_batch.draw_runs);
                return false;
            }
        }
    }
    g_shapes_batch.draw_list_changed = 0;
    return true;
}

int add_vertex(shape_collection* shapes, float x, float y, const line_colour& c)
{
    const line_vertex vertex = {x, y, c.r, c.g, c.b, c.a};
    if (unordered_vector_push(&shapes->vertices, &vertex) == 0) {
        return 0;
    }
    const uint16_t index = static_cast<uint16_t>(shapes->vertices.count - 1);
    if (unordered_vector_push(&shapes->indices, &index) == 0) {
        unordered_vector_pop(&shapes->vertices);
        return 0;
    }
    return 1;
}

bool push_vertex(shape_collection* shapes, float x, float y, const line_colour& c)
{
    const line_vertex vertex = {x, y, c.r, c.g, c.b, c.a};
    return unordered_vector_push(&shapes->vertices, &vertex) != 0;
}

/* Pushes the triangle of the vertices base + i, j, k. */
bool push_triangle(shape_collection* shapes, uint32_t base, uint32_t i, uint32_t j, uint32_t k)
{
    for (uint32_t n : {i, j, k}) {
        const uint16_t index = static_cast<uint16_t>(base + n);
        if (unordered_vector_push(&shapes->indices, &index) == 0) {
            return false;
        }
    }
    return true;
}

bool has_room(const shape_collection* shapes, uint32_t vertices)
{
    return shapes->vertices.count <= SHAPES_MAX_VERTICES - vertices;
}

/* Where a shape starts: what it leaves behind is dropped if it fails. */
struct shape_mark {
    uint32_t vertices, indices;
};

shape_mark mark(const shape_collection* shapes) { return {shapes->vertices.count, shapes->indices.count}; }

/* Drops what a partly added shape left behind. */
void truncate(shape_collection* shapes, shape_mark at)
{
    shapes->vertices.count = at.vertices;
    shapes->indices.count = at.indices;
}

/* Counts the shape added since at into the collection's runs: the last run
 * grows when it is of the same kind. 0, with the shape dropped, when memory
 * runs out. */
int note_run(shape_collection* shapes, uint8_t kind, shape_mark at)
{
    shape_run* last = static_cast<shape_run*>(unordered_vector_back(&shapes->runs));
    const uint32_t vertices = shapes->vertices.count - at.vertices;
    const uint32_t indices = shapes->indices.count - at.indices;
    if (last != nullptr && last->kind == kind) {
        last->vertex_count += vertices;
        last->index_count += indices;
        return 1;
    }
    const shape_run run = {kind, at.vertices, vertices, at.indices, indices};
    if (unordered_vector_push(&shapes->runs, &run) == 0) {
        truncate(shapes, at);
        return 0;
    }
    return 1;
}

/* The line's two vertices and indices, without its run. */
bool add_line(shape_collection* shapes, float x1, float y1, float x2, float y2, const line_colour& c)
{
    return add_vertex(shapes, x1, y1, c) != 0 && add_vertex(shapes, x2, y2, c) != 0;
}

bool all_finite(std::initializer_list<float> values)
{
    for (float v : values) {
        if (!isfinite(v)) {
            return false;
        }
    }
    return true;
}

/* The corners of the box centred on (x, y), w by h; false when there is
 * nothing to fill. */
bool fill_corners(float x, float y, float w, float h, float* x0, float* y0, float* x1, float* y1)
{
    if (!all_finite({x, y, w, h}) || !(w > 0.0f) || !(h > 0.0f)) {
        return false;
    }
    const double half_w = double{w} * 0.5;
    const double half_h = double{h} * 0.5;
    *x0 = static_cast<float>(fmax(double{x} - half_w, -double{SHAPES_REACH}));
    *x1 = static_cast<float>(fmin(double{x} + half_w, double{SHAPES_REACH}));
    *y0 = static_cast<float>(fmax(double{y} - half_h, -double{SHAPES_REACH}));
    *y1 = static_cast<float>(fmin(double{y} + half_h, double{SHAPES_REACH}));
    return *x1 > *x0 && *y1 > *y0;
}

/* A pixel coordinate moved to the centre of its pixel; see
 * shapes_place_line for the 1/64. */
double pixel_centre(double p) { return floor(p + 1.0 / 64.0) + 0.5; }

}

line_colour colour_from_word(uint32_t colour)
{
    return {static_cast<uint8_t>(colour >> 24), static_cast<uint8_t>(colour >> 16), static_cast<uint8_t>(colour >> 8),
            static_cast<uint8_t>(colour)};
}

int shapes_add_line(shape_collection* shapes, float x1, float y1, float x2, float y2, uint32_t colour)
{
    if (!has_room(shapes, 2)) {
        return 0;
    }
    const shape_mark at = mark(shapes);
    if (!add_line(shapes, x1, y1, x2, y2, colour_from_word(colour))) {
        truncate(shapes, at);
        return 0;
    }
    return note_run(shapes, SHAPE_LINES, at);
}

int shapes_add_box(shape_collection* shapes, float x1, float y1, float x2, float y2, uint32_t colour)
{
    if (!has_room(shapes, 8)) {
        return 0;
    }
    const shape_mark at = mark(shapes);
    const line_colour c = colour_from_word(colour);
    if (!add_line(shapes, x1, y1, x2, y1, c) || !add_line(shapes, x2, y1, x2, y2, c) ||
        !add_line(shapes, x2, y2, x1, y2, c) || !add_line(shapes, x1, y2, x1, y1, c)) {
        truncate(shapes, at);
        return 0;
    }
    return note_run(shapes, SHAPE_LINES, at);
}

int shapes_add_filled_box(shape_collection* shapes, float x, float y, float w, float h, uint32_t colour)
{
    return shapes_add_filled_rounded_box(shapes, x, y, w, h, 0.0f, 0, 0, colour);
}

int shapes_add_filled_rounded_box(shape_collection* shapes, float x, float y, float w, float h, float radius,
                                  uint32_t pixels_x, uint32_t pixels_y, uint32_t colour)
{
    float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f;
    if (!fill_corners(x, y, w, h, &x0, &y0, &x1, &y1)) {
        return 1; /* nothing to fill */
    }
    /* The radius in pixels, cut to half the shorter side. */
    double r = radius > 0.0f && pixels_x != 0 && pixels_y != 0 ? radius : 0.0; /* NaN: 0 */
    r = fmin(r, fmin(double{x1 - x0} * pixels_x, double{y1 - y0} * pixels_y) * 0.25);
    const uint32_t segments = r > 0.0 ? static_cast<uint32_t>(fmin(ceil(r * 0.5), SHAPES_CORNER_SEGMENTS)) : 0;
    /* A rounded box is a fan around its centre; a square one two triangles. */
    const uint32_t outline = segments == 0 ? 4 : 4 * (segments + 1);
    const uint32_t vertices = segments == 0 ? 4 : outline + 1;
    if (!has_room(shapes, vertices)) {
        return 0;
    }
    const shape_mark at = mark(shapes);
    const line_colour c = colour_from_word(colour);
    const uint32_t base = at.vertices;
    bool added = true;
    if (segments == 0) {
        added = push_vertex(shapes, x0, y0, c) && push_vertex(shapes, x1, y0, c) && push_vertex(shapes, x1, y1, c) &&
                push_vertex(shapes, x0, y1, c) && push_triangle(shapes, base, 0, 1, 2) &&
                push_triangle(shapes, base, 0, 2, 3);
    } else {
        const double rx = r * 2.0 / pixels_x;
        const double ry = r * 2.0 / pixels_y;
        /* Corner centres counter-clockwise from the bottom right. */
        const double centres[4][2] = {{x1 - rx, y0 + ry}, {x1 - rx, y1 - ry}, {x0 + rx, y1 - ry}, {x0 + rx, y0 + ry}};
        added = push_vertex(shapes, (x0 + x1) * 0.5f, (y0 + y1) * 0.5f, c); /* inside even once cut */
        for (uint32_t corner = 0; corner < 4 && added; ++corner) {
            for (uint32_t k = 0; k <= segments && added; ++k) {
                const double quarter = static_cast<double>(corner) - 1.0 + static_cast<double>(k) / segments;
                const double angle = quarter * M_PI / 2.0;
                added = push_vertex(shapes, static_cast<float>(centres[corner][0] + rx * cos(angle)),
                                    static_cast<float>(centres[corner][1] + ry * sin(angle)), c);
            }
        }
        for (uint32_t k = 0; k < outline && added; ++k) {
            added = push_triangle(shapes, base, 0, 1 + k, 1 + (k + 1) % outline);
        }
    }
    if (!added) {
        truncate(shapes, at);
        return 0;
    }
    return note_run(shapes, SHAPE_TRIANGLES, at);
}

int shapes_clip_line(line_vertex* a, line_vertex* b)
{
    /* Liang and Barsky: the part of a + t (b - a), t in 0..1, inside; the
     * boundary that cuts an end gives that end's coordinate exactly. */
    const double reach = SHAPES_REACH;
    const double from[2] = {a->x, a->y};
    const double to[2] = {b->x, b->y};
    const double d[2] = {to[0] - from[0], to[1] - from[1]};
    bool inside = isfinite(from[0]) && isfinite(from[1]) && isfinite(to[0]) && isfinite(to[1]);
    double enter = 0.0, leave = 1.0;
    int enter_at = -1, leave_at = -1; /* boundary: axis * 2 + (0 low, 1 high) */
    for (int k = 0; k < 4 && inside; ++k) {
        const int axis = k / 2;
        const double p = (k % 2 == 0) ? -d[axis] : d[axis];
        const double q = (k % 2 == 0) ? from[axis] + reach : reach - from[axis];
        if (p == 0.0) {
            inside = q >= 0.0;
        } else if (p < 0.0 && q / p > enter) {
            enter = q / p;
            enter_at = k;
        } else if (p > 0.0 && q / p < leave) {
            leave = q / p;
            leave_at = k;
        }
    }
    if (!inside || enter > leave) {
        a->x = a->y = b->x = b->y = 2.0f * SHAPES_REACH;
        return 0;
    }
    /* The point of the line on boundary k, worked out from the nearer end so
     * that huge ends do not swallow it. */
    auto on_boundary = [&](int k, line_vertex* out) {
        const int axis = k / 2;
        const int other = 1 - axis;
        const double value = (k % 2 == 0) ? -reach : reach;
        const double* near = fabs(value - from[axis]) <= fabs(value - to[axis]) ? from : to;
        const double along = near[other] + (value - near[axis]) * (d[other] / d[axis]);
        const double c[2] = {axis == 0 ? value : fmin(fmax(along, -reach), reach),
                             axis == 1 ? value : fmin(fmax(along, -reach), reach)};
        out->x = static_cast<float>(c[0]);
        out->y = static_cast<float>(c[1]);
    };
    if (leave_at >= 0) {
        on_boundary(leave_at, b);
    }
    if (enter_at >= 0) {
        on_boundary(enter_at, a);
    }
    return 1;
}

void shapes_place_line(line_vertex* a, line_vertex* b, uint32_t pixels_x, uint32_t pixels_y)
{
    if (pixels_x == 0 || pixels_y == 0) {
        return;
    }
    const double wx = pixels_x;
    const double wy = pixels_y;
    const double ax = (double{a->x} + 1.0) * 0.5 * wx;
    const double ay = (double{a->y} + 1.0) * 0.5 * wy;
    const double bx = (double{b->x} + 1.0) * 0.5 * wx;
    const double by = (double{b->y} + 1.0) * 0.5 * wy;
    if (!isfinite(ax) || !isfinite(ay) || !isfinite(bx) || !isfinite(by) || (ax == bx && ay == by)) {
        return;
    }
    double sax = pixel_centre(ax), say = pixel_centre(ay);
    double sbx = pixel_centre(bx), sby = pixel_centre(by);
    /* Outwards along the placed line; along the given one when both ends
     * fall in one pixel. */
    double dx = sbx - sax, dy = sby - say;
    if (dx == 0.0 && dy == 0.0) {
        dx = bx - ax;
        dy = by - ay;
    }
    const double length = hypot(dx, dy);
    if (!(length > 0.0) || !isfinite(length)) {
        return;
    }
    dx *= 0.5 / length;
    dy *= 0.5 / length;
    sax -= dx;
    say -= dy;
    sbx += dx;
    sby += dy;
    a->x = static_cast<float>(sax / wx * 2.0 - 1.0);
    a->y = static_cast<float>(say / wy * 2.0 - 1.0);
    b->x = static_cast<float>(sbx / wx * 2.0 - 1.0);
    b->y = static_cast<float>(sby / wy * 2.0 - 1.0);
}

void shapes_list_init(void)
{
    unordered_vector_init_vector(&g_shapes_collection, sizeof(shape_collection));
    g_current_shapes = nullptr;
    batch_init();
}

shape_collection* shapes_open(void)
{
    if (g_current_shapes != nullptr) {
        return g_current_shapes;
    }
    shape_collection* shapes = static_cast<shape_collection*>(unordered_vector_push_emplace(&g_shapes_collection));
    if (shapes == nullptr) {
        return nullptr;
    }
    memset(shapes, 0, sizeof *shapes);
    unordered_vector_init_vector(&shapes->vertices, sizeof(line_vertex));
    unordered_vector_init_vector(&shapes->indices, sizeof(uint16_t));
    unordered_vector_init_vector(&shapes->runs, sizeof(shape_run));
    shapes->visible = 1;
    g_current_shapes = shapes;
    return shapes;
}

shape_collection* shapes_close(void)
{
    shape_collection* shapes = g_current_shapes;
    if (shapes == nullptr) {
        return nullptr;
    }
    if (shapes->short_of_memory != 0) {
        shapes_erase(shapes);
        return nullptr;
    }
    if (!batch_append(shapes)) {
        shapes_erase(shapes);
        return nullptr;
    }
    shapes->id = guid_counter++;
    g_current_shapes = nullptr;
    g_shapes_batch.draw_list_changed = 1;
    return shapes;
}

shape_collection* shapes_find(uint32_t id)
{
    if (id == 0) {
        return nullptr; /* the open collection has no id yet */
    }
    /* Callers mostly take collections next to the last one found: a menu
     * screen is shown or hidden button by button, and a button destroyed
     * takes its three state looks and then its outline, which sits a few
     * places back by then (an erase moves the last record into the hole).
     * So the look widens from there both ways. */
    static uint32_t next = 0;
    const shape_collection* items = static_cast<const shape_collection*>(g_shapes_collection.data);
    const uint32_t count = g_shapes_collection.count;
    if (count == 0) {
        return nullptr;
    }
    const uint32_t start = next < count ? next : count - 1;
    for (uint32_t d = 0; d <= start || start + d < count; ++d) {
        uint32_t i = start + d;
        if (i >= count || items[i].id != id) {
            if (d == 0 || d > start || items[start - d].id != id) {
                continue;
            }
            i = start - d;
        }
        next = i + 1;
        return collection_at(i);
    }
    return nullptr;
}

void shapes_set_visible(shape_collection* shapes, uint8_t visible)
{
    if (shapes->visible != visible) {
        shapes->visible = visible;
        g_shapes_batch.draw_list_changed = 1;
    }
}

void shapes_erase(shape_collection* shapes)
{
    if (shapes->id != 0 && shapes->vertex_count != 0) {
        g_shapes_batch.compact = 1; /* its vertices leave a hole */
    }
    g_shapes_batch.draw_list_changed = 1; /* the last record moves into its place */
    unordered_vector_clear_free(&shapes->vertices);
    unordered_vector_clear_free(&shapes->indices);
    unordered_vector_clear_free(&shapes->runs);
    shape_collection* last = static_cast<shape_collection*>(unordered_vector_back(&g_shapes_collection));
    const bool open_moves = g_current_shapes == last && last != shapes;
    if (g_current_shapes == shapes) {
        g_current_shapes = nullptr;
    }
    unordered_vector_erase_element(&g_shapes_collection, shapes);
    if (open_moves) {
        g_current_shapes = shapes; /* the open record now sits in the freed place */
    }
}

void shapes_list_release(void)
{
    shape_collection* items = static_cast<shape_collection*>(g_shapes_collection.data);
    for (uint32_t i = 0; i < g_shapes_collection.count; ++i) {
        unordered_vector_clear_free(&items[i].vertices);
        unordered_vector_clear_free(&items[i].indices);
        unordered_vector_clear_free(&items[i].runs);
    }
    unordered_vector_clear_free(&g_shapes_collection);
    g_current_shapes = nullptr;
    unordered_vector_clear_free(&g_shapes_batch.vertices);
    unordered_vector_clear_free(&g_shapes_batch.draw_indices);
    unordered_vector_clear_free(&g_shapes_batch.draw_runs);
    batch_init();
}

void shapes_batch_set_viewport(uint32_t width, uint32_t height)
{
    if (width != g_shapes_batch.viewport_width || height != g_shapes_batch.viewport_height) {
        g_shapes_batch.viewport_width = width;
        g_shapes_batch.viewport_height = height;
        g_shapes_batch.synced_vertices = 0; /* every line moves */
    }
}

int shapes_batch_sync(shape_batch_sync* out)
{
    *out = {g_shapes_batch.capacity, 0, g_shapes_batch.vertices.count, 0};
    if (g_shapes_batch.compact != 0 && !batch_compact()) {
        return 0;
    }
    out->draw_list_changed = g_shapes_batch.draw_list_changed;
    if (g_shapes_batch.draw_list_changed != 0 && !batch_rebuild_draw_list()) {
        return 0;
    }
    const uint32_t count = g_shapes_batch.vertices.count;
    if (count > g_shapes_batch.capacity) {
        /* Doubling keeps a run of closes from reallocating each time. */
        const uint32_t doubled = g_shapes_batch.capacity <= UINT32_MAX / 2 ? g_shapes_batch.capacity * 2 : UINT32_MAX;
        g_shapes_batch.capacity = count > doubled ? count : doubled;
        g_shapes_batch.synced_vertices = 0;
        out->reallocate = 1;
    }
    out->capacity = g_shapes_batch.capacity;
    out->first_vertex = g_shapes_batch.synced_vertices;
    g_shapes_batch.synced_vertices = count;
    return 1;
}

void shapes_batch_write(uint32_t first_vertex, line_vertex* out)
{
    const uint32_t end = g_shapes_batch.vertices.count;
    if (first_vertex >= end) {
        return;
    }
    memcpy(out, static_cast<const line_vertex*>(g_shapes_batch.vertices.data) + first_vertex,
           sizeof(line_vertex) * (end - first_vertex));
    for (uint32_t c = 0; c < g_shapes_collection.count; ++c) {
        const shape_collection* shapes = collection_at(c);
        if (shapes->id == 0 || shapes->base_vertex < first_vertex) {
            continue; /* open, or uploaded before */
        }
        line_vertex* placed = out + (shapes->base_vertex - first_vertex);
        for (uint32_t r = 0; r < shapes->runs.count; ++r) {
            const shape_run& run = runs_of(shapes)[r];
            for (uint32_t i = 0; run.kind == SHAPE_LINES && i + 1 < run.vertex_count; i += 2) {
                line_vertex* a = &placed[run.first_vertex + i];
                line_vertex* b = a + 1;
                if (shapes_clip_line(a, b) != 0) {
                    shapes_place_line(a, b, g_shapes_batch.viewport_width, g_shapes_batch.viewport_height);
                }
            }
        }
    }
}

void shapes_batch_resync(void)
{
    g_shapes_batch.synced_vertices = 0;
    g_shapes_batch.draw_list_changed = 1;
}

void shapes_batch_mark(resolve_cells* cells)
{
    const line_vertex* vertices = static_cast<const line_vertex*>(g_shapes_batch.vertices.data);
    const uint32_t* indices = static_cast<const uint32_t*>(g_shapes_batch.draw_indices.data);
    const shape_draw_run* runs = static_cast<const shape_draw_run*>(g_shapes_batch.draw_runs.data);
    for (uint32_t r = 0; r < g_shapes_batch.draw_runs.count && !resolve_cells_whole(cells); ++r) {
        const uint32_t corners = runs[r].kind == SHAPE_LINES ? 2 : 3;
        const uint32_t end = runs[r].first + runs[r].count;
        for (uint32_t i = runs[r].first; i + corners <= end && !resolve_cells_whole(cells); i += corners) {
            resolve_box box;
            for (uint32_t c = 0; c < corners; ++c) {
                resolve_box_add(&box, vertices[indices[i + c]].x, vertices[indices[i + c]].y);
            }
            resolve_cells_mark_box(cells, &box);
        }
    }
}
