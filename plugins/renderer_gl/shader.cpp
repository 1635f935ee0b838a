/* Loads, compiles and links a vertex and fragment shader pair, logging the
 * progress and the driver's diagnostics. */
#include "shader.h"

#include <GL/glew.h>
#include <stdlib.h>
#include <string.h>

#include "glob.h"
#include "plugin_assets.h"
#include "stock_shaders.h"
#include "tarrow/memory.h"   /* memory_calloc */
#include "tarrow/platform.h" /* free_file */
#include "tarrow/string.h"

namespace {

/* Reads one source (an asset) into the shader object; returns the loaded
 * text (to be freed with free_file) or null when the file could not be read. */
char* source_into(glob* record, GLuint shader, const char* file)
{
    /* An empty file loads (0 bytes, a buffer holding the terminator): success
     * is told by the buffer, not by the byte count. */
    void* text = nullptr;
    asset_load(record->game, RENDERER_GL_NAME, file, &text, 0);
    if (text == nullptr) {
        LLOG(LLOG_ERROR, record->game, RENDERER_GL_NAME, "failed to load file \"", file, "\"");
        return nullptr;
    }
    LLOG(LLOG_PROGRESS, record->game, RENDERER_GL_NAME, "compiling shader: \"", file, "\"");
    const GLchar* source = static_cast<const GLchar*>(text);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return static_cast<char*>(text);
}

/* Logs the info log of a shader or program as one error line; false when
 * the driver gave none (nothing logged). It is read only to be logged: a
 * build that worked allocates nothing for it. */
bool log_info_log(glob* record, GLuint object, bool program)
{
    GLint length = 0;
    if (program) {
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    } else {
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    }
    const GLsizei size = length > 0 ? length : 1;
    char* text = static_cast<char*>(memory_calloc(static_cast<size_t>(size), 1));
    if (text == nullptr) {
        plugin_report_no_memory(RENDERER_GL_NAME, "load_shader_pair");
        return true;
    }
    if (program) {
        glGetProgramInfoLog(object, size, nullptr, text);
    } else {
        glGetShaderInfoLog(object, size, nullptr, text);
    }
    const bool given = text[0] != '\0';
    if (given) {
        LLOG(LLOG_ERROR, record->game, RENDERER_GL_NAME, text);
    }
    free(text);
    return given;
}

/* A shader that did not compile is logged with the driver's reasons, or,
 * when it gives none (as for a source that could not be read), by name. */
void check_compiled(glob* record, GLuint shader, const char* file, bool loaded)
{
    GLint status = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status == GL_FALSE && !log_info_log(record, shader, false)) {
        LLOG(LLOG_ERROR, record->game, RENDERER_GL_NAME, "Shader \"", file, "\" was not compiled",
             loaded ? "" : ": its file could not be read");
    }
}

/* Programs whose vertex shader is one of those Tarrow's fx folder ships. */
constexpr uint32_t k_stock_room = 8;
uint32_t g_stock_programs[k_stock_room];
uint32_t g_stock_count = 0;

bool stock_vertex(const char* text)
{
    for (const char* stock : k_stock_vertex_shaders) {
        if (text != nullptr && strcmp(text, stock) == 0) {
            return true;
        }
    }
    return false;
}

/* Notes or forgets the program as one with a shipped vertex shader (a
 * program name is reused after a delete). */
void note_stock(uint32_t program, bool stock)
{
    for (uint32_t i = 0; i < g_stock_count; ++i) {
        if (g_stock_programs[i] == program) {
            g_stock_programs[i] = g_stock_programs[--g_stock_count];
            break;
        }
    }
    if (stock && g_stock_count < k_stock_room) {
        g_stock_programs[g_stock_count++] = program;
    }
}

}

int shader_vertex_is_stock(uint32_t program)
{
    for (uint32_t i = 0; i < g_stock_count; ++i) {
        if (g_stock_programs[i] == program && program != 0) {
            return 1;
        }
    }
    return 0;
}

uint32_t load_shader_pair(glob* record, const char* vertex_file, const char* fragment_file)
{
    const GLuint vertex = glCreateShader(GL_VERTEX_SHADER);
    const GLuint fragment = glCreateShader(GL_FRAGMENT_SHADER);

    char* vertex_text = source_into(record, vertex, vertex_file);
    check_compiled(record, vertex, vertex_file, vertex_text != nullptr);
    char* fragment_text = source_into(record, fragment, fragment_file);
    check_compiled(record, fragment, fragment_file, fragment_text != nullptr);

    LLOG(LLOG_PROGRESS, record->game, RENDERER_GL_NAME, "linking program");
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);

    GLint status = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &status);
    if (status == GL_FALSE) {
        if (!log_info_log(record, program, true)) {
            LLOG(LLOG_ERROR, record->game, RENDERER_GL_NAME, "The program of \"", vertex_file, "\" and \"",
                 fragment_file, "\" was not linked");
        }
        if (vertex_text != nullptr) {
            LLOG(LLOG_ERROR, record->game, nullptr, "================= Vertex Shader Dump =================\n",
                 vertex_text);
        }
    }

    note_stock(program, status == GL_TRUE && stock_vertex(vertex_text));
    free_file(vertex_text);
    free_file(fragment_text);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    return program;
}

int shader_linked(uint32_t program)
{
    GLint status = GL_FALSE;
    if (program != 0) {
        glGetProgramiv(program, GL_LINK_STATUS, &status);
    }
    return status == GL_TRUE ? 1 : 0;
}

uint32_t shader_load(glob* record, const char* base)
{
    char* vertex_file = cat_strings(2, base, ".vsh");
    char* fragment_file = cat_strings(2, base, ".fsh");
    uint32_t program = 0;
    if (vertex_file != nullptr && fragment_file != nullptr) {
        program = load_shader_pair(record, vertex_file, fragment_file);
    } else {
        plugin_report_no_memory(RENDERER_GL_NAME, "shader_load"); /* no program: the pass draws nothing */
    }
    free_string(vertex_file);
    free_string(fragment_file);
    return program;
}
