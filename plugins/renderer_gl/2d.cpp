/* The GL side of the 2D shapes: one program and one vertex array whose
 * vertex buffer holds every closed collection and whose index buffer lists
 * the visible ones, so that one draw call per run of lines or fills covers
 * them all (one call in all for collections of lines only). */
#include "2d.h"

#include <GL/glew.h>
#include <stddef.h>

#include "2d_layout.h"
#include "glob.h"
#include "glutils.h"
#include "shader.h"
#include "window.h"

namespace {

GLuint g_line_shader_id = 0;
bool g_line_shader_linked = false;
game* g_log_game = nullptr; /* the game of the last start, named in log lines */
GLuint g_vao = 0;
GLuint g_vbo = 0;
GLuint g_ibo = 0;
GLsizei g_draw_count = 0; /* indices in the index buffer */
/* The cells the draw list reaches, marked again only when it or the
 * vertices change (or the frame's size). */
resolve_cells g_shape_cells;
bool g_shape_cells_stale = true;

void report_full(shape_collection* shapes, const char* what)
{
    if (shapes->full_reported == 0) {
        shapes->full_reported = 1;
        LLOG(LLOG_ERROR, g_log_game, RENDERER_GL_NAME, "Shape collection full: a collection holds at most 65536 vertices, the ",
             what, " is left out");
    }
}

/* Writes the batch's vertices from first to end, as drawn, into the bound
 * vertex buffer; false (reported) without memory. */
bool upload_vertices(uint32_t first, uint32_t end)
{
    /* From the first vertex on, nothing drawn lies past what is written. */
    uint32_t from = first;
    const int filled = glutils_fill_vertex_buffer(
        static_cast<intptr_t>(first) * intptr_t{sizeof(line_vertex)},
        static_cast<intptr_t>(end - first) * intptr_t{sizeof(line_vertex)}, first == 0,
        [](void* out, void* context) { shapes_batch_write(*static_cast<uint32_t*>(context), static_cast<line_vertex*>(out)); },
        &from);
    if (filled == 0) {
        plugin_report_no_memory(RENDERER_GL_NAME, "draw_2d");
    }
    return filled != 0;
}

/* Brings the vertex and index buffers up to date with the batch; false
 * when there is nothing that can be drawn. The vertex array is bound. */
bool sync_buffers(void)
{
    shape_batch_sync sync;
    if (shapes_batch_sync(&sync) == 0) {
        return false;
    }
    const unordered_vector* vertices = &g_shapes_batch.vertices;
    if (sync.first_vertex < vertices->count || sync.draw_list_changed != 0) {
        g_shape_cells_stale = true;
    }
    if (sync.reallocate != 0) {
        glBindBuffer(GL_ARRAY_BUFFER, g_vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sync.capacity) * GLsizeiptr{sizeof(line_vertex)}, nullptr,
                     GL_STATIC_DRAW);
    }
    if (sync.first_vertex < vertices->count) {
        if (sync.reallocate == 0) {
            glBindBuffer(GL_ARRAY_BUFFER, g_vbo);
        }
        if (!upload_vertices(sync.first_vertex, vertices->count)) {
            shapes_batch_resync();
            return false;
        }
    }
    if (sync.draw_list_changed != 0) {
        const unordered_vector* list = &g_shapes_batch.draw_indices;
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(list->count) * GLsizeiptr{sizeof(uint32_t)},
                     list->data, GL_STATIC_DRAW);
        g_draw_count = static_cast<GLsizei>(list->count);
    }
    return true;
}

/* Lines are drawn as they come (their colour's alpha is written, not
 * blended, as it always was); fills are blended over what lies beneath. */
void draw_runs(void)
{
    const shape_draw_run* runs = static_cast<const shape_draw_run*>(g_shapes_batch.draw_runs.data);
    for (uint32_t i = 0; i < g_shapes_batch.draw_runs.count; ++i) {
        const shape_draw_run& run = runs[i];
        const bool fill = run.kind == SHAPE_TRIANGLES;
        if (fill) {
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        }
        glDrawElements(fill ? GL_TRIANGLES : GL_LINES, static_cast<GLsizei>(run.count), GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(static_cast<uintptr_t>(run.first) * sizeof(uint32_t)));
        if (fill) {
            glDisable(GL_BLEND);
        }
    }
}

/* Marks in the frame's cells what the draw list draws. */
void mark_cells(resolve_cells* frame)
{
    if (resolve_cells_whole(frame)) {
        return;
    }
    if (shader_vertex_is_stock(g_line_shader_id) == 0) {
        resolve_cells_mark_all(frame); /* the program's own shader places the vertices */
        return;
    }
    if (g_shape_cells_stale || g_shape_cells.width != frame->width || g_shape_cells.height != frame->height) {
        resolve_cells_begin(&g_shape_cells, frame->width, frame->height);
        shapes_batch_mark(&g_shape_cells);
        g_shape_cells_stale = false;
    }
    resolve_cells_merge(frame, &g_shape_cells);
}

/* Lines are placed on the pixels of the viewport they are drawn into. */
void follow_viewport(void)
{
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    shapes_batch_set_viewport(static_cast<uint32_t>(viewport[2] > 0 ? viewport[2] : 0),
                              static_cast<uint32_t>(viewport[3] > 0 ? viewport[3] : 0));
}

/* Adds a shape of at most vertices vertices to the open collection with
 * add(collection); one that does not fit is reported once, one without
 * memory spoils the collection (reported for function). */
template <typename Add> void add_shape(const Add& add, uint32_t vertices, const char* what, const char* function)
{
    if (g_current_shapes == nullptr || add(g_current_shapes) != 0) {
        return;
    }
    if (g_current_shapes->vertices.count > SHAPES_MAX_VERTICES - vertices) {
        report_full(g_current_shapes, what);
    } else {
        plugin_report_no_memory(RENDERER_GL_NAME, function);
        g_current_shapes->short_of_memory = 1;
    }
}

}

void init_2d(glob* record)
{
    g_log_game = record->game;
    g_line_shader_id = shader_load(record, "fx/line_2d");
    g_line_shader_linked = shader_linked(g_line_shader_id) != 0;
    shapes_list_init();
    g_draw_count = 0;
    g_shape_cells_stale = true;
    glutils_create_vertex_array(&g_vao, &g_vbo, &g_ibo, sizeof(line_vertex), 4, offsetof(line_vertex, r), nullptr, 0,
                                nullptr, 0);
    /* The colour comes as four bytes, which the shader reads as byte / 255. */
    glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(line_vertex),
                          reinterpret_cast<const void*>(offsetof(line_vertex, r)));
    glBindVertexArray(0);
}

void deinit_2d(void)
{
    shapes_list_release();
    glutils_delete_vertex_array(&g_vao, &g_vbo, &g_ibo);
    g_draw_count = 0;
    if (g_line_shader_id != 0) {
        glDeleteProgram(g_line_shader_id);
        g_line_shader_id = 0;
    }
}

void shapes_2d_begin(void) { shapes_open(); }

void line_2d(float x1, float y1, float x2, float y2, uint32_t colour)
{
    add_shape([&](shape_collection* shapes) { return shapes_add_line(shapes, x1, y1, x2, y2, colour); }, 2, "line",
              "line_2d");
}

void box_2d(float x1, float y1, float x2, float y2, uint32_t colour)
{
    add_shape([&](shape_collection* shapes) { return shapes_add_box(shapes, x1, y1, x2, y2, colour); }, 8, "box",
              "box_2d");
}

void fill_box_2d(float x, float y, float w, float h, uint32_t colour)
{
    add_shape([&](shape_collection* shapes) { return shapes_add_filled_box(shapes, x, y, w, h, colour); }, 4,
              "filled box", "fill_box_2d");
}

void fill_rounded_box_2d(float x, float y, float w, float h, float radius, uint32_t colour)
{
    /* The radius is in the window's pixels as they are now. */
    add_shape(
        [&](shape_collection* shapes) {
            return shapes_add_filled_rounded_box(shapes, x, y, w, h, radius, window_width(), window_height(), colour);
        },
        4 * (SHAPES_CORNER_SEGMENTS + 1) + 1, "rounded box", "fill_rounded_box_2d");
}

uint32_t shapes_2d_end(void)
{
    /* The batch goes to the GPU with the next frame. A collection already
     * short of memory was reported as it fell short. */
    const bool whole = g_current_shapes != nullptr && g_current_shapes->short_of_memory == 0;
    const shape_collection* shapes = shapes_close();
    if (shapes == nullptr && whole) {
        plugin_report_no_memory(RENDERER_GL_NAME, "shapes_2d_end");
    }
    return shapes != nullptr ? shapes->id : 0;
}

void shapes_2d_destroy(uint32_t id)
{
    shape_collection* shapes = shapes_find(id);
    if (shapes == nullptr) {
        return;
    }
    shapes_erase(shapes);
}

void shapes_show(uint32_t id)
{
    shape_collection* shapes = shapes_find(id);
    if (shapes != nullptr) {
        shapes_set_visible(shapes, 1);
    }
}

void shapes_hide(uint32_t id)
{
    shape_collection* shapes = shapes_find(id);
    if (shapes != nullptr) {
        shapes_set_visible(shapes, 0);
    }
}

void draw_2d(void)
{
    if (!g_line_shader_linked) {
        return;
    }
    glUseProgram(g_line_shader_id);
    glBindVertexArray(g_vao);
    follow_viewport();
    /* The shapes of all visible collections, in collection order. */
    if (sync_buffers() && g_draw_count > 0) {
        draw_runs();
        mark_cells(window_frame_cells());
    }
    glBindVertexArray(0);
}
