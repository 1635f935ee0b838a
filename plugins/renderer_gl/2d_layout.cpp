/* Builds line and box geometry into shape collections and keeps the list
 * of collections and their id counter. */
#include "2d_layout.h"

#include <string.h>

unordered_vector g_shapes_collection = {sizeof(shape_collection), 0, 0, nullptr};
shape_collection* g_current_shapes = nullptr;

namespace {

uint32_t guid_counter = 1;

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
    shapes->id = guid_counter++;
    g_current_shapes = nullptr;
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

void shapes_erase(shape_collection* shapes)
{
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
}
