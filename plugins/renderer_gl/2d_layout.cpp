/* Builds line and box geometry into shape collections, keeps the list of
 * collections and their id counter, and gathers the closed collections into
 * one batch so that a single draw covers them all. */
#include "2d_layout.h"

#include <string.h>

unordered_vector g_shapes_collection = {sizeof(shape_collection), 0, 0, nullptr};
shape_collection* g_current_shapes = nullptr;
shape_batch g_shapes_batch = {{sizeof(line_vertex), 0, 0, nullptr}, {sizeof(uint32_t), 0, 0, nullptr}, 0, 0, 0, 0};

namespace {

uint32_t guid_counter = 1;

shape_collection* collection_at(uint32_t i) { return static_cast<shape_collection*>(g_shapes_collection.data) + i; }

void batch_init(void)
{
    unordered_vector_init_vector(&g_shapes_batch.vertices, sizeof(line_vertex));
    unordered_vector_init_vector(&g_shapes_batch.draw_indices, sizeof(uint32_t));
    g_shapes_batch.synced_vertices = 0;
    g_shapes_batch.capacity = 0;
    g_shapes_batch.relayout = 0;
    g_shapes_batch.draw_list_changed = 1;
}

/* Places the collection's vertices at the batch's end; false without
 * memory, with the batch as it was. */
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
    return true;
}

/* Lays every closed collection out afresh in list order, leaving no holes. */
bool batch_relayout(void)
{
    unordered_vector_clear(&g_shapes_batch.vertices);
    g_shapes_batch.synced_vertices = 0;
    for (uint32_t i = 0; i < g_shapes_collection.count; ++i) {
        if (collection_at(i)->id != 0 && !batch_append(collection_at(i))) {
            return false;
        }
    }
    g_shapes_batch.relayout = 0;
    return true;
}

bool batch_rebuild_draw_list(void)
{
    unordered_vector* list = &g_shapes_batch.draw_indices;
    unordered_vector_clear(list);
    for (uint32_t i = 0; i < g_shapes_collection.count; ++i) {
        const shape_collection* shapes = collection_at(i);
        if (shapes->id == 0 || shapes->visible == 0) {
            continue;
        }
        const uint16_t* indices = static_cast<const uint16_t*>(shapes->indices.data);
        for (uint32_t k = 0; k < shapes->indices.count; ++k) {
            const uint32_t index = shapes->base_vertex + indices[k];
            if (unordered_vector_push(list, &index) == 0) {
                unordered_vector_clear(list);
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

bool has_room(const shape_collection* shapes, uint32_t vertices)
{
    return shapes->vertices.count <= SHAPES_MAX_VERTICES - vertices;
}

/* Drops what a partly added shape left behind. */
void truncate(shape_collection* shapes, uint32_t count)
{
    shapes->vertices.count = count;
    shapes->indices.count = count;
}

}

line_colour colour_from_word(uint32_t colour)
{
    return {static_cast<float>((colour >> 24) & 0xFFu) / 255.0f, static_cast<float>((colour >> 16) & 0xFFu) / 255.0f,
            static_cast<float>((colour >> 8) & 0xFFu) / 255.0f, static_cast<float>(colour & 0xFFu) / 255.0f};
}

int shapes_add_line(shape_collection* shapes, float x1, float y1, float x2, float y2, uint32_t colour)
{
    if (!has_room(shapes, 2)) {
        return 0;
    }
    const uint32_t before = shapes->vertices.count;
    const line_colour c = colour_from_word(colour);
    if (add_vertex(shapes, x1, y1, c) == 0 || add_vertex(shapes, x2, y2, c) == 0) {
        truncate(shapes, before);
        return 0;
    }
    return 1;
}

int shapes_add_box(shape_collection* shapes, float x1, float y1, float x2, float y2, uint32_t colour)
{
    if (!has_room(shapes, 8)) {
        return 0;
    }
    const uint32_t before = shapes->vertices.count;
    if (shapes_add_line(shapes, x1, y1, x2, y1, colour) == 0 || shapes_add_line(shapes, x2, y1, x2, y2, colour) == 0 ||
        shapes_add_line(shapes, x2, y2, x1, y2, colour) == 0 || shapes_add_line(shapes, x1, y2, x1, y1, colour) == 0) {
        truncate(shapes, before);
        return 0;
    }
    return 1;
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
    shapes->id = guid_counter++;
    g_current_shapes = nullptr;
    if (!batch_append(shapes)) {
        g_shapes_batch.relayout = 1; /* tried again at the next sync */
    }
    g_shapes_batch.draw_list_changed = 1;
    return shapes;
}

shape_collection* shapes_find(uint32_t id)
{
    if (id == 0) {
        return nullptr; /* the open collection has no id yet */
    }
    shape_collection* items = static_cast<shape_collection*>(g_shapes_collection.data);
    for (uint32_t i = 0; i < g_shapes_collection.count; ++i) {
        if (items[i].id == id) {
            return &items[i];
        }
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
    if (shapes->id != 0) {
        g_shapes_batch.relayout = 1; /* its vertices leave a hole */
    }
    g_shapes_batch.draw_list_changed = 1; /* the last record moves into its place */
    unordered_vector_clear_free(&shapes->vertices);
    unordered_vector_clear_free(&shapes->indices);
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
    }
    unordered_vector_clear_free(&g_shapes_collection);
    g_current_shapes = nullptr;
    unordered_vector_clear_free(&g_shapes_batch.vertices);
    unordered_vector_clear_free(&g_shapes_batch.draw_indices);
    batch_init();
}

int shapes_batch_sync(shape_batch_sync* out)
{
    *out = {g_shapes_batch.capacity, 0, g_shapes_batch.vertices.count, 0};
    if (g_shapes_batch.relayout != 0 && !batch_relayout()) {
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
