// The executable's own glDrawElements, exported (see the gl tests'
// CMakeLists.txt), so that render_module's calls reach it before GL's: it
// counts each call and hands it on to GL, which the module has loaded by
// the time of the first call.
#include "draw_counter.h"

#include "interposed.h"

#include <GL/gl.h>

#include <atomic>

namespace {

std::atomic<uint32_t> g_draws{0};

}

extern "C" __attribute__((visibility("default"))) void glDrawElements(GLenum mode, GLsizei count, GLenum type,
                                                                      const void* indices)
{
    using draw_elements = void (*)(GLenum, GLsizei, GLenum, const void*);
    static const draw_elements gl =
        reinterpret_cast<draw_elements>(tarrow_test::library_definition("libGL.so.1", "glDrawElements", "draw counter"));
    ++g_draws;
    gl(mode, count, type, indices);
}

uint32_t tarrow_test::element_draws() { return g_draws.load(); }
