/* The multisampled target every frame is drawn into; see frame_target.h. */
#include "frame_target.h"

#include <GL/glew.h>
#include <stdio.h>  /* snprintf */
#include <string.h> /* memcpy */

namespace {

/* The corners of what is resolved, in window space: one triangle over the
 * whole window, or the triangles of a frame's cells. */
const char* const k_resolve_vertex = R"(#version 330 core
layout(location = 0) in vec2 corner;
void main()
{
    gl_Position = vec4(corner, 0.0, 1.0);
}
)";

/* (-1,-1), (3,-1), (-1,3): the whole window, the first three vertices of
 * the corners' buffer; after them room for the most rectangles a partial
 * resolve takes, two triangles each, made with the target (what a frame
 * writes there is never left to a failed allocation). */
const float k_whole_window[6] = {-1.0f, -1.0f, 3.0f, -1.0f, -1.0f, 3.0f};
constexpr GLsizeiptr k_whole_window_bytes = sizeof k_whole_window;
constexpr GLsizeiptr k_rect_bytes = 12 * sizeof(float);
constexpr GLsizeiptr k_corners_bytes = k_whole_window_bytes + k_resolve_rects_most * k_rect_bytes;

/* The samples summed in order, then scaled by 1/samples (exact): the
 * driver's own resolve to the bit. Written out rather than looped, which
 * llvmpipe runs about 3 ms a frame faster; the sums and the scale are
 * filled in for the target's sample count. */
const char* const k_resolve_fragment_head = R"(#version 330 core
uniform sampler2DMS frame;
uniform int first_row; /* the target's row for window row 0 */
uniform int row_step;  /* 1, or -1 for a target drawn top row first */
out vec4 colour;
void main()
{
    ivec2 texel = ivec2(int(gl_FragCoord.x), first_row + row_step * int(gl_FragCoord.y));
    vec4 sum = texelFetch(frame, texel, 0);
)";

/* The resolve's fragment source for samples (2 to 32) into out. */
void resolve_fragment(int32_t samples, char* out, size_t room)
{
    size_t used = static_cast<size_t>(snprintf(out, room, "%s", k_resolve_fragment_head));
    for (int32_t i = 1; i < samples && used < room; ++i) {
        used += static_cast<size_t>(snprintf(out + used, room - used, "    sum += texelFetch(frame, texel, %d);\n", i));
    }
    if (used < room) {
        snprintf(out + used, room - used, "    colour = sum * %.9g;\n}\n", 1.0 / samples);
    }
}

GLuint compile(GLenum kind, const char* source)
{
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

/* The linked resolve program, or 0. */
GLuint make_resolve_program(const frame_target& target)
{
    const GLuint vertex = compile(GL_VERTEX_SHADER, k_resolve_vertex);
    char source[2048]; /* the head, 31 more fetches at most and the scale: about 1.7 KB */
    resolve_fragment(target.samples, source, sizeof source);
    const GLuint fragment = compile(GL_FRAGMENT_SHADER, source);
    GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked == GL_FALSE) {
        glDeleteProgram(program);
        return 0;
    }
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "frame"), 0);
    glUniform1i(glGetUniformLocation(program, "first_row"), target.top_row_first ? target.height - 1 : 0);
    glUniform1i(glGetUniformLocation(program, "row_step"), target.top_row_first ? -1 : 1);
    glUseProgram(0);
    return program;
}

}

int frame_target_create(frame_target* target, int32_t width, int32_t height)
{
    return frame_target_create_sampled(target, width, height, k_frame_target_samples);
}

int frame_target_create_sampled(frame_target* target, int32_t width, int32_t height, int32_t samples)
{
    *target = frame_target{};
    GLint max_samples = 0;
    GLint max_size = 0;
    glGetIntegerv(GL_MAX_COLOR_TEXTURE_SAMPLES, &max_samples);
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_size);
    const bool counted = samples == 2 || samples == 4 || samples == 8;
    if (width <= 0 || height <= 0 || width > max_size || height > max_size || !counted || max_samples < samples) {
        return 0;
    }
    target->width = width;
    target->height = height;
    target->samples = samples;
    target->top_row_first = GLEW_VERSION_4_5 || GLEW_ARB_clip_control;

    glGenTextures(1, &target->colour);
    glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, target->colour);
    glTexImage2DMultisample(GL_TEXTURE_2D_MULTISAMPLE, samples, GL_RGBA8, width, height, GL_TRUE);
    /* A driver may give more samples than asked for (llvmpipe makes 2 into
     * 4): the resolve averages those there are. */
    GLint made = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D_MULTISAMPLE, 0, GL_TEXTURE_SAMPLES, &made);
    target->samples = made >= samples && made <= 32 ? made : samples;
    glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, 0);
    glGenFramebuffers(1, &target->framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, target->framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D_MULTISAMPLE, target->colour, 0);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    target->resolve = complete ? make_resolve_program(*target) : 0;
    if (target->resolve == 0) {
        frame_target_destroy(target);
        return 0;
    }
    while (glGetError() != GL_NO_ERROR) {
        /* earlier calls' errors are not the buffer's */
    }
    glGenVertexArrays(1, &target->vertex_array);
    glGenBuffers(1, &target->corners);
    glBindVertexArray(target->vertex_array);
    glBindBuffer(GL_ARRAY_BUFFER, target->corners);
    glBufferData(GL_ARRAY_BUFFER, k_corners_bytes, nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, k_whole_window_bytes, k_whole_window);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    if (glGetError() != GL_NO_ERROR) {
        frame_target_destroy(target); /* the driver had no room for the corners */
        return 0;
    }
    return 1;
}

void frame_target_destroy(frame_target* target)
{
    if (target->vertex_array != 0) {
        glDeleteVertexArrays(1, &target->vertex_array);
    }
    if (target->corners != 0) {
        glDeleteBuffers(1, &target->corners);
    }
    if (target->resolve != 0) {
        glDeleteProgram(target->resolve);
    }
    if (target->framebuffer != 0) {
        glDeleteFramebuffers(1, &target->framebuffer);
    }
    if (target->colour != 0) {
        glDeleteTextures(1, &target->colour);
    }
    *target = frame_target{};
}

void frame_target_begin(const frame_target* target)
{
    glBindFramebuffer(GL_FRAMEBUFFER, target->framebuffer);
    if (target->top_row_first) {
        glClipControl(GL_UPPER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
    }
}

namespace {

/* The resolve into the framebuffer into (0: the window's) of the corners'
 * vertices first to first + count. */
void resolve_into(const frame_target* target, GLuint into, GLint first, GLsizei count)
{
    glBindFramebuffer(GL_FRAMEBUFFER, into);
    if (target->top_row_first) {
        glClipControl(GL_LOWER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
    }
    glUseProgram(target->resolve);
    glBindVertexArray(target->vertex_array);
    glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, target->colour);
    glDrawArrays(GL_TRIANGLES, first, count);
    glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, 0);
    glBindVertexArray(0);
    glUseProgram(0);
}

/* A pixel coordinate of an axis of pixels pixels in window space. */
float window_space(uint32_t pixel, int32_t pixels)
{
    return static_cast<float>(static_cast<double>(pixel) * 2.0 / pixels - 1.0);
}

/* The two triangles of each of count rectangles (at most
 * k_resolve_rects_most) after the whole window's triangle in the corners'
 * buffer. */
void upload_rects(const frame_target* target, const resolve_rect* rects, uint32_t count)
{
    static float corners[k_resolve_rects_most * 12];
    for (uint32_t i = 0; i < count; ++i) {
        const float x0 = window_space(rects[i].x, target->width);
        const float x1 = window_space(rects[i].x + rects[i].width, target->width);
        const float y0 = window_space(rects[i].y, target->height);
        const float y1 = window_space(rects[i].y + rects[i].height, target->height);
        const float quad[12] = {x0, y0, x1, y0, x0, y1, x0, y1, x1, y0, x1, y1};
        memcpy(corners + i * 12, quad, sizeof quad);
    }
    glBindBuffer(GL_ARRAY_BUFFER, target->corners);
    glBufferSubData(GL_ARRAY_BUFFER, k_whole_window_bytes, static_cast<GLsizeiptr>(count) * k_rect_bytes, corners);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

}

void frame_target_resolve(const frame_target* target)
{
    if (target->framebuffer != 0) {
        resolve_into(target, 0, 0, 3);
    }
}

void frame_target_resolve_rects(const frame_target* target, const resolve_rect* rects, uint32_t count)
{
    if (target->framebuffer == 0) {
        return;
    }
    if (count > k_resolve_rects_most) {
        frame_target_resolve(target);
        return;
    }
    if (count > 0) {
        upload_rects(target, rects, count);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    if (count > 0) {
        resolve_into(target, 0, 3, static_cast<GLsizei>(count) * 6);
    } else if (target->top_row_first) {
        glClipControl(GL_LOWER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
    }
}

uint32_t frame_target_resolve_cells(const frame_target* target, const resolve_cells* cells)
{
    if (target->framebuffer == 0) {
        return 0;
    }
    static resolve_rect rects[k_resolve_rects_most];
    const uint32_t count = resolve_cells_rects(cells, rects, k_resolve_rects_most);
    if (count == UINT32_MAX) {
        frame_target_resolve(target);
        return static_cast<uint32_t>(target->width) * static_cast<uint32_t>(target->height);
    }
    frame_target_resolve_rects(target, rects, count);
    uint32_t pixels = 0;
    for (uint32_t i = 0; i < count; ++i) {
        pixels += rects[i].width * rects[i].height;
    }
    return pixels;
}

int frame_target_resize(frame_target* target, int32_t width, int32_t height)
{
    if (target->framebuffer == 0) {
        return frame_target_create_sampled(target, width, height, target->samples != 0 ? target->samples : k_frame_target_samples);
    }
    GLint max_size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_size);
    if (width <= 0 || height <= 0 || width > max_size || height > max_size) {
        frame_target_destroy(target);
        return 0;
    }
    target->width = width;
    target->height = height;
    glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, target->colour);
    glTexImage2DMultisample(GL_TEXTURE_2D_MULTISAMPLE, target->samples, GL_RGBA8, width, height, GL_TRUE);
    glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, 0);
    glUseProgram(target->resolve);
    glUniform1i(glGetUniformLocation(target->resolve, "first_row"), target->top_row_first ? height - 1 : 0);
    glUseProgram(0);
    return 1;
}

int frame_target_read(const frame_target* target, uint8_t* pixels)
{
    if (target->framebuffer == 0) {
        return 0;
    }
    GLuint colour = 0;
    GLuint framebuffer = 0;
    glGenRenderbuffers(1, &colour);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, target->width, target->height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (complete) {
        GLint viewport[4] = {0, 0, 0, 0};
        glGetIntegerv(GL_VIEWPORT, viewport);
        glViewport(0, 0, target->width, target->height);
        resolve_into(target, framebuffer, 0, 3);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, target->width, target->height, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
        glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteRenderbuffers(1, &colour);
    return complete ? 1 : 0;
}
