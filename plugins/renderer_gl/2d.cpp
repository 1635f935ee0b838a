/* The GL side of the 2D shapes: one program, and per closed collection a
 * vertex array with its vertex and index buffers. */
#include "2d.h"

#include <GL/glew.h>
#include <stddef.h>

#include "2d_layout.h"
#include "glob.h"
#include "glutils.h"
#include "shader.h"

namespace {

GLuint g_line_shader_id = 0;
bool g_line_shader_linked = false;
game* g_log_game = nullptr; /* the game of the last start, named in log lines */

void report_full(shape_collection* shapes, const char* what)
{
    if (shapes->full_reported == 0) {
        shapes->full_reported = 1;
        llog(LLOG_ERROR, g_log_game, RENDERER_GL_NAME, 3, "Shape collection full: a collection holds at most 65536 vertices, the ",
             what, " is left out");
    }
}

void delete_objects(shape_collection* shapes) { glutils_delete_vertex_array(&shapes->vao, &shapes->vbo, &shapes->ibo); }

/* Adds a shape of vertices vertices to the open collection with add. */
void add_shape(int (*add)(shape_collection*, float, float, float, float, uint32_t), uint32_t vertices, const char* what,
               float x1, float y1, float x2, float y2, uint32_t colour)
{
    if (g_current_shapes == nullptr) {
        return;
    }
    if (add(g_current_shapes, x1, y1, x2, y2, colour) == 0 &&
        g_current_shapes->vertices.count > SHAPES_MAX_VERTICES - vertices) {
        report_full(g_current_shapes, what);
    }
}

}

int init_2d(glob* record)
{
    g_log_game = record->game;
    g_line_shader_id = shader_load(record, "fx/line_2d");
    g_line_shader_linked = shader_linked(g_line_shader_id) != 0;
    shapes_list_init();
    return 1;
}

void deinit_2d(void)
{
    shape_collection* items = static_cast<shape_collection*>(g_shapes_collection.data);
    for (uint32_t i = 0; i < g_shapes_collection.count; ++i) {
        if (items[i].id != 0) {
            delete_objects(&items[i]);
        }
    }
    shapes_list_release();
    if (g_line_shader_id != 0) {
        glDeleteProgram(g_line_shader_id);
        g_line_shader_id = 0;
    }
}

void shapes_2d_begin(void) { shapes_open(); }

void line_2d(float x1, float y1, float x2, float y2, uint32_t colour)
{
    add_shape(shapes_add_line, 2, "line", x1, y1, x2, y2, colour);
}

void box_2d(float x1, float y1, float x2, float y2, uint32_t colour)
{
    add_shape(shapes_add_box, 8, "box", x1, y1, x2, y2, colour);
}

uint32_t shapes_2d_end(void)
{
    shape_collection* shapes = shapes_close();
    if (shapes == nullptr) {
        return 0;
    }
    /* An empty collection uploads nothing (a null vector has no data). */
    glutils_create_vertex_array(&shapes->vao, &shapes->vbo, &shapes->ibo, sizeof(line_vertex), 4,
                                offsetof(line_vertex, r), shapes->vertices.data,
                                shapes->vertices.count * sizeof(line_vertex), shapes->indices.data,
                                shapes->indices.count * sizeof(uint16_t));
    glBindVertexArray(0);
    return shapes->id;
}

void shapes_2d_destroy(uint32_t id)
{
    shape_collection* shapes = shapes_find(id);
    if (shapes == nullptr) {
        return;
    }
    delete_objects(shapes);
    shapes_erase(shapes);
}

void shapes_show(uint32_t id)
{
    shape_collection* shapes = shapes_find(id);
    if (shapes != nullptr) {
        shapes->visible = 1;
    }
}

void shapes_hide(uint32_t id)
{
    shape_collection* shapes = shapes_find(id);
    if (shapes != nullptr) {
        shapes->visible = 0;
    }
}

void draw_2d(void)
{
    if (!g_line_shader_linked) {
        return;
    }
    glUseProgram(g_line_shader_id);
    const shape_collection* items = static_cast<const shape_collection*>(g_shapes_collection.data);
    for (uint32_t i = 0; i < g_shapes_collection.count; ++i) {
        if (items[i].id == 0 || items[i].visible == 0) {
            continue;
        }
        glBindVertexArray(items[i].vao);
        glDrawElements(GL_LINES, static_cast<GLsizei>(items[i].indices.count), GL_UNSIGNED_SHORT, nullptr);
    }
    glBindVertexArray(0);
}
