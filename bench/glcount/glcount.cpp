/* glcount: an LD_PRELOAD library that counts OpenGL draw calls, state
 * changes and uploads per presented frame, the same way for every program.
 *
 * It catches calls three ways: the GL entry points a program links directly
 * (this library's exports come first), entry points fetched with
 * glXGetProcAddress/glXGetProcAddressARB (GLEW, SFML, SDL), and entry points
 * fetched with dlsym from a GL library handle (GLFW's and SDL's glX calls).
 * The last two get counting thunks in place of the real functions. Frames
 * are counted on glXSwapBuffers.
 *
 * At exit it appends two lines to $GLCOUNT_OUT (else stderr):
 *   glcount-frame swaps=N measured=M draws=.. state=.. uploads=.. upload_bytes=.. <function>=.. ...
 *     per-frame means over the last $GLCOUNT_FRAMES swaps (all swaps when
 *     unset), i.e. the frames a program measured, whatever swaps it made
 *     while setting up;
 *   glcount-total <function>=.. ...  every call of the whole run. */
#include <dlfcn.h>
#include <link.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "tarrow/export.h"

namespace {

/* GL and GLX types, spelled here so that no GL header's prototypes clash
 * with the definitions below. */
using GLenum = unsigned int;
using GLboolean = unsigned char;
using GLbitfield = unsigned int;
using GLint = int;
using GLuint = unsigned int;
using GLsizei = int;
using GLfloat = float;
using GLdouble = double;
using GLsizeiptr = ptrdiff_t;
using GLintptr = ptrdiff_t;
using GLubyte = unsigned char;
using GLhandleARB = unsigned int;
// Left incomplete, since only pointers to it are passed through to the real glXSwapBuffers.
struct Display;
using GLXDrawable = unsigned long;
using proc_fn = void (*)(void);

// The values index per_category in write_counts, which has five slots, so a new category needs a
// larger array there. FRAME and OTHER are summed like the rest, but only the first three get a
// printed mean of their own.
enum category { DRAW, STATE, UPLOAD, FRAME, OTHER };

/* X(category, return type, name, parameters, arguments, bytes uploaded) */
#define GLCOUNT_FUNCTIONS(X)                                                                                          \
    X(DRAW, void, glDrawArrays, (GLenum m, GLint f, GLsizei c), (m, f, c), 0)                                         \
    X(DRAW, void, glDrawElements, (GLenum m, GLsizei c, GLenum t, const void* i), (m, c, t, i), 0)                    \
    X(DRAW, void, glDrawArraysInstanced, (GLenum m, GLint f, GLsizei c, GLsizei n), (m, f, c, n), 0)                  \
    X(DRAW, void, glDrawElementsInstanced, (GLenum m, GLsizei c, GLenum t, const void* i, GLsizei n),                 \
      (m, c, t, i, n), 0)                                                                                             \
    X(DRAW, void, glDrawRangeElements, (GLenum m, GLuint s, GLuint e, GLsizei c, GLenum t, const void* i),            \
      (m, s, e, c, t, i), 0)                                                                                          \
    X(DRAW, void, glDrawElementsBaseVertex, (GLenum m, GLsizei c, GLenum t, const void* i, GLint b),                  \
      (m, c, t, i, b), 0)                                                                                             \
    X(DRAW, void, glMultiDrawArrays, (GLenum m, const GLint* f, const GLsizei* c, GLsizei n), (m, f, c, n), 0)        \
    X(DRAW, void, glMultiDrawElements, (GLenum m, const GLsizei* c, GLenum t, const void* const* i, GLsizei n),       \
      (m, c, t, i, n), 0)                                                                                             \
    X(DRAW, void, glBegin, (GLenum m), (m), 0)                                                                        \
    X(STATE, void, glUseProgram, (GLuint p), (p), 0)                                                                  \
    X(STATE, void, glUseProgramObjectARB, (GLhandleARB p), (p), 0)                                                    \
    X(STATE, void, glBindTexture, (GLenum t, GLuint x), (t, x), 0)                                                    \
    X(STATE, void, glBindVertexArray, (GLuint a), (a), 0)                                                             \
    X(STATE, void, glBindBuffer, (GLenum t, GLuint b), (t, b), 0)                                                     \
    X(STATE, void, glBindBufferARB, (GLenum t, GLuint b), (t, b), 0)                                                  \
    X(STATE, void, glEnable, (GLenum c), (c), 0)                                                                      \
    X(STATE, void, glDisable, (GLenum c), (c), 0)                                                                     \
    X(STATE, void, glBlendFunc, (GLenum s, GLenum d), (s, d), 0)                                                      \
    X(STATE, void, glBlendFuncSeparate, (GLenum a, GLenum b, GLenum c, GLenum d), (a, b, c, d), 0)                    \
    X(STATE, void, glBlendEquation, (GLenum m), (m), 0)                                                               \
    X(STATE, void, glBlendEquationSeparate, (GLenum a, GLenum b), (a, b), 0)                                          \
    X(STATE, void, glActiveTexture, (GLenum t), (t), 0)                                                               \
    X(STATE, void, glActiveTextureARB, (GLenum t), (t), 0)                                                            \
    X(STATE, void, glClientActiveTexture, (GLenum t), (t), 0)                                                         \
    X(STATE, void, glClientActiveTextureARB, (GLenum t), (t), 0)                                                      \
    X(STATE, void, glUniform1i, (GLint l, GLint a), (l, a), 0)                                                        \
    X(STATE, void, glUniform1f, (GLint l, GLfloat a), (l, a), 0)                                                      \
    X(STATE, void, glUniform2f, (GLint l, GLfloat a, GLfloat b), (l, a, b), 0)                                        \
    X(STATE, void, glUniform3f, (GLint l, GLfloat a, GLfloat b, GLfloat c), (l, a, b, c), 0)                          \
    X(STATE, void, glUniform4f, (GLint l, GLfloat a, GLfloat b, GLfloat c, GLfloat d), (l, a, b, c, d), 0)            \
    X(STATE, void, glUniform2i, (GLint l, GLint a, GLint b), (l, a, b), 0)                                            \
    X(STATE, void, glUniform1fv, (GLint l, GLsizei n, const GLfloat* v), (l, n, v), 0)                                \
    X(STATE, void, glUniform2fv, (GLint l, GLsizei n, const GLfloat* v), (l, n, v), 0)                                \
    X(STATE, void, glUniform3fv, (GLint l, GLsizei n, const GLfloat* v), (l, n, v), 0)                                \
    X(STATE, void, glUniform4fv, (GLint l, GLsizei n, const GLfloat* v), (l, n, v), 0)                                \
    X(STATE, void, glUniformMatrix3fv, (GLint l, GLsizei n, GLboolean t, const GLfloat* v), (l, n, t, v), 0)          \
    X(STATE, void, glUniformMatrix4fv, (GLint l, GLsizei n, GLboolean t, const GLfloat* v), (l, n, t, v), 0)          \
    X(STATE, void, glUniform1iARB, (GLint l, GLint a), (l, a), 0)                                                     \
    X(STATE, void, glUniform1fARB, (GLint l, GLfloat a), (l, a), 0)                                                   \
    X(STATE, void, glUniform2fARB, (GLint l, GLfloat a, GLfloat b), (l, a, b), 0)                                     \
    X(STATE, void, glUniform4fARB, (GLint l, GLfloat a, GLfloat b, GLfloat c, GLfloat d), (l, a, b, c, d), 0)         \
    X(STATE, void, glUniform4fvARB, (GLint l, GLsizei n, const GLfloat* v), (l, n, v), 0)                             \
    X(STATE, void, glUniformMatrix4fvARB, (GLint l, GLsizei n, GLboolean t, const GLfloat* v), (l, n, t, v), 0)       \
    X(STATE, void, glVertexAttribPointer, (GLuint i, GLint s, GLenum t, GLboolean n, GLsizei d, const void* p),       \
      (i, s, t, n, d, p), 0)                                                                                          \
    X(STATE, void, glEnableVertexAttribArray, (GLuint i), (i), 0)                                                     \
    X(STATE, void, glDisableVertexAttribArray, (GLuint i), (i), 0)                                                    \
    X(STATE, void, glVertexPointer, (GLint s, GLenum t, GLsizei d, const void* p), (s, t, d, p), 0)                   \
    X(STATE, void, glColorPointer, (GLint s, GLenum t, GLsizei d, const void* p), (s, t, d, p), 0)                    \
    X(STATE, void, glTexCoordPointer, (GLint s, GLenum t, GLsizei d, const void* p), (s, t, d, p), 0)                 \
    X(STATE, void, glEnableClientState, (GLenum a), (a), 0)                                                           \
    X(STATE, void, glDisableClientState, (GLenum a), (a), 0)                                                          \
    X(STATE, void, glMatrixMode, (GLenum m), (m), 0)                                                                  \
    X(STATE, void, glLoadMatrixf, (const GLfloat* m), (m), 0)                                                         \
    X(STATE, void, glLoadIdentity, (void), (), 0)                                                                     \
    X(STATE, void, glOrtho, (GLdouble a, GLdouble b, GLdouble c, GLdouble d, GLdouble e, GLdouble f),                 \
      (a, b, c, d, e, f), 0)                                                                                          \
    X(STATE, void, glColor4f, (GLfloat r, GLfloat g, GLfloat b, GLfloat a), (r, g, b, a), 0)                          \
    X(STATE, void, glColor4ub, (GLubyte r, GLubyte g, GLubyte b, GLubyte a), (r, g, b, a), 0)                         \
    X(STATE, void, glViewport, (GLint x, GLint y, GLsizei w, GLsizei h), (x, y, w, h), 0)                             \
    X(STATE, void, glScissor, (GLint x, GLint y, GLsizei w, GLsizei h), (x, y, w, h), 0)                              \
    X(STATE, void, glTexParameteri, (GLenum t, GLenum p, GLint v), (t, p, v), 0)                                      \
    X(STATE, void, glTexEnvf, (GLenum t, GLenum p, GLfloat v), (t, p, v), 0)                                          \
    X(STATE, void, glTexEnvi, (GLenum t, GLenum p, GLint v), (t, p, v), 0)                                            \
    X(UPLOAD, void, glBufferData, (GLenum t, GLsizeiptr s, const void* d, GLenum u), (t, s, d, u), s)                 \
    X(UPLOAD, void, glBufferDataARB, (GLenum t, GLsizeiptr s, const void* d, GLenum u), (t, s, d, u), s)              \
    X(UPLOAD, void, glBufferSubData, (GLenum t, GLintptr o, GLsizeiptr s, const void* d), (t, o, s, d), s)            \
    X(UPLOAD, void, glBufferSubDataARB, (GLenum t, GLintptr o, GLsizeiptr s, const void* d), (t, o, s, d), s)         \
    X(UPLOAD, void*, glMapBufferRange, (GLenum t, GLintptr o, GLsizeiptr s, GLbitfield a), (t, o, s, a), s)           \
    X(UPLOAD, void, glTexImage2D,                                                                                     \
      (GLenum t, GLint l, GLint i, GLsizei w, GLsizei h, GLint b, GLenum f, GLenum y, const void* p),                 \
      (t, l, i, w, h, b, f, y, p), static_cast<int64_t>(w) * h * 4)                                                   \
    X(UPLOAD, void, glTexSubImage2D,                                                                                  \
      (GLenum t, GLint l, GLint x, GLint y, GLsizei w, GLsizei h, GLenum f, GLenum p, const void* d),                 \
      (t, l, x, y, w, h, f, p, d), static_cast<int64_t>(w) * h * 4)                                                   \
    X(OTHER, void, glClear, (GLbitfield m), (m), 0)                                                                   \
    X(FRAME, void, glXSwapBuffers, (Display * d, GLXDrawable w), (d, w), 0)

// Ids follow the order of the rows in GLCOUNT_FUNCTIONS. The g_functions table is expanded from
// the same list, so g_functions[i] describes id i and counters::calls[i] holds its count. A new
// row extends the enum, the counters, the table, the thunks and the exports together.
enum function_id {
#define GLCOUNT_ID(cat, ret, name, params, args, bytes) id_##name,
    GLCOUNT_FUNCTIONS(GLCOUNT_ID)
#undef GLCOUNT_ID
        function_count
};

// One row per counted function, connecting its printed name and category to the thunk and to the
// variable that the thunk calls through.
struct function_info {
    const char* name;
    category cat;
    // Cast to the generic function type so that functions with different signatures fit in one
    // table. Callers must cast it back to the true signature before calling, as programs do with
    // any glXGetProcAddress result.
    proc_fn thunk;   /* handed out in place of the real function */
    // Points at the g_proc_ variable of the function, not at the function itself, so that wrap can
    // fill it in through the otherwise constant table.
    proc_fn* real;   /* the real function behind the thunk */
};

/* Call counts, then bytes uploaded, as one record so a swap can copy it. */
struct counters {
    // Both fields only ever grow during a run. Figures for a range of frames therefore come from
    // subtracting an earlier copy from a later one, and nothing has to be reset at a swap.
    uint64_t calls[function_count];
    uint64_t uploaded;
};

// The running totals since the library was loaded, raised by call_scope and copied into the ring
// by note_swap.
counters g_now;
// Counts swaps whose real call has returned. The first one is number 1, so it goes into ring slot
// 1 whenever there is a ring.
uint64_t g_swaps;
/* The counters at each of the last g_window + 1 swaps (a ring, indexed by
 * swap number), so the last g_window frames can be told apart from set-up. */
counters* g_ring = nullptr;
// Holds the value read from GLCOUNT_FRAMES. It is meaningful only while g_ring is non-null;
// without a ring every swap is measured, whatever this says.
uint64_t g_window = 0;

using dlsym_fn = void* (*)(void*, const char*);
// Filled on first use by real_dlsym instead of in glcount_start, so a lookup made by some other
// library before that constructor runs still works.
dlsym_fn g_real_dlsym = nullptr;
// Opened once by resolve_export and kept open, because the function pointers taken from it are
// used until the process ends.
void* g_libgl = nullptr;

// Finds the C library's dlsym by way of dlvsym. A plain dlsym call here would land in this
// library's own export of that name, which itself calls this function, and so recurse.
dlsym_fn real_dlsym()
{
    if (g_real_dlsym == nullptr) {
        g_real_dlsym = reinterpret_cast<dlsym_fn>(dlvsym(RTLD_NEXT, "dlsym", "GLIBC_2.34"));
        if (g_real_dlsym == nullptr) {
            // The symbol carries a different version tag in older C libraries, so the second tag
            // is tried when the first is not there.
            g_real_dlsym = reinterpret_cast<dlsym_fn>(dlvsym(RTLD_NEXT, "dlsym", "GLIBC_2.2.5"));
        }
        if (g_real_dlsym == nullptr) {
            fputs("glcount: cannot find the real dlsym\n", stderr);
            // No lookup in the process could be answered without the real function, so there is
            // nothing sensible to continue with.
            abort();
        }
    }
    return g_real_dlsym;
}

/* The real entry point behind one of this library's exports: looked up in
 * libGL, which may sit in a module's local scope where RTLD_NEXT does not
 * reach. */
proc_fn resolve_export(const char* name)
{
    // When the program has already loaded libGL, dlopen returns a handle to that same copy.
    // RTLD_LOCAL keeps a fresh load from adding its symbols to the global scope.
    if (g_libgl == nullptr) {
        g_libgl = dlopen("libGL.so.1", RTLD_LAZY | RTLD_LOCAL);
    }
    // Searching through the libGL handle looks at that library and its dependencies, so the result
    // is the real function and not the export of the same name in this library.
    void* p = g_libgl != nullptr ? real_dlsym()(g_libgl, name) : nullptr;
    if (p == nullptr) {
        fprintf(stderr, "glcount: no real %s\n", name);
        // An export has to forward its call somewhere, so a missing function ends the run with its
        // name on stderr instead of a jump through a null pointer.
        abort();
    }
    return reinterpret_cast<proc_fn>(p);
}

// Called from the destructor of call_scope after the real swap has returned. The snapshot includes
// the swap call itself, which was counted when the scope was opened.
void note_swap()
{
    ++g_swaps;
    if (g_ring != nullptr) {
        // The ring has one slot more than the window because the difference over g_window frames
        // needs the snapshots at both ends. With a window of 3 there are 4 slots: swap 10 goes to
        // slot 2 and swap 7 is still in slot 3. With only 3 slots both would fall in slot 1 and
        // the older one would be lost.
        g_ring[g_swaps % (g_window + 1)] = g_now;
    }
}

/* Counts one call for the lifetime of the real call; a swap is noted once
 * it has returned, so the frame's counters include everything before it. */
struct call_scope {
    // Kept for the destructor, which has to tell a swap from the other calls.
    function_id id;
    call_scope(function_id counted, uint64_t bytes) : id(counted)
    {
        ++g_now.calls[counted];
        g_now.uploaded += bytes;
    }
    ~call_scope()
    {
        if (id == id_glXSwapBuffers) {
            note_swap();
        }
    }
};

// Generates the function pointer type, two pointers and the counting thunk for each row. The
// pointers are separate because the export finds its target by name in libGL, while the thunk must
// call whatever address the program's own lookup produced. The bytes expression is evaluated with
// the parameters in scope: a 256 by 128 texture counts 256 * 128 * 4 = 131072 bytes, four per
// texel whatever its format. The cast to 64 bits in the rows comes before the multiplication, so
// large sizes do not overflow an int.
#define GLCOUNT_THUNK(cat, ret, name, params, args, bytes)                                                           \
    using name##_fn = ret(*) params;                                                                                  \
    name##_fn g_sym_##name = nullptr; /* behind the export */                                                         \
    proc_fn g_proc_##name = nullptr;  /* behind the thunk */                                                          \
    ret thunk_##name params                                                                                           \
    {                                                                                                                 \
        call_scope scope(id_##name, static_cast<uint64_t>(bytes));                                                    \
        return reinterpret_cast<name##_fn>(g_proc_##name) args;                                                       \
    }
// Must come before g_functions, which takes the addresses of the thunks and g_proc_ variables
// defined here.
GLCOUNT_FUNCTIONS(GLCOUNT_THUNK)
#undef GLCOUNT_THUNK

const function_info g_functions[function_count] = {
#define GLCOUNT_INFO(cat, ret, name, params, args, bytes)                                                            \
    {#name, cat, reinterpret_cast<proc_fn>(&thunk_##name), &g_proc_##name},
    GLCOUNT_FUNCTIONS(GLCOUNT_INFO)
#undef GLCOUNT_INFO
};

// Maps a name to its row, or to null when the name is not counted. The scan is linear, but it runs
// when a program looks up an entry point and not when it calls one.
const function_info* find_function(const char* name)
{
    // Drops names outside the GL prefix before the scan, as dlsym sends lookups of every kind
    // through here. The tests stop at the first mismatch, so an empty string is rejected without
    // reading past its terminator.
    if (name == nullptr || name[0] != 'g' || name[1] != 'l') {
        return nullptr;
    }
    for (const function_info& f : g_functions) {
        if (strcmp(f.name, name) == 0) {
            return &f;
        }
    }
    return nullptr;
}

/* Whether p lies in this library (one of its exports, found by a lookup
 * that reached this library first). */
bool is_mine(const void* p)
{
    // Caches the load address of this library after the first call. The address of note_swap
    // serves as the reference point because it has internal linkage and cannot resolve to another
    // module's symbol.
    static Dl_info self{};
    if (self.dli_fbase == nullptr) {
        dladdr(reinterpret_cast<const void*>(&note_swap), &self);
    }
    Dl_info info{};
    // Two addresses belong to the same module when their base addresses match. An address that
    // dladdr cannot place in any module counts as foreign.
    return dladdr(p, &info) != 0 && info.dli_fbase == self.dli_fbase;
}

/* A counting thunk for a real entry point; the real one when not counted. */
proc_fn wrap(const char* name, proc_fn real)
{
    // A null result is passed on so that the program still sees the function as unavailable. An
    // address in this library already counts its calls; putting a thunk in front of it would count
    // each call twice.
    if (real == nullptr || is_mine(reinterpret_cast<const void*>(real))) {
        return real;
    }
    const function_info* f = find_function(name);
    if (f == nullptr) {
        return real;
    }
    *f->real = real;
    // The thunk leaves this function only after the real address has been stored, so it never
    // calls through a null pointer. The variable is shared by all lookups of one name: a later
    // lookup replaces the target for thunks handed out earlier too.
    return f->thunk;
}

using get_proc_fn = proc_fn (*)(const GLubyte*);
// Each of these two is set once, by whichever comes first: a dlsym lookup of the name or the first
// call of the matching export, which resolves it in libGL.
get_proc_fn g_real_get_proc = nullptr;
get_proc_fn g_real_get_proc_arb = nullptr;

proc_fn get_proc(get_proc_fn& real, const char* real_name, const GLubyte* name);

/* dlsym(RTLD_NEXT) relative to the caller, not to this library: the next
 * objects after the caller's, in load order. */
void* next_after(const void* caller, const char* name)
{
    Dl_info info{};
    link_map* map = nullptr;
    // Finds the module that contains the caller's return address and asks for its link_map, the
    // loader's list node for that module. Without it there is no starting point, and the lookup
    // reports the name as not found.
    if (dladdr1(caller, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) == 0 || map == nullptr) {
        return nullptr;
    }
    // In glibc a library handle is a link_map pointer, so each node can be passed to the real
    // dlsym as a handle. The walk starts after the caller's module and ends at the first one that
    // yields the symbol.
    for (link_map* l = map->l_next; l != nullptr; l = l->l_next) {
        void* p = real_dlsym()(l, name);
        if (p != nullptr) {
            return p;
        }
    }
    return nullptr;
}

// Writes both report lines. The first is the difference of two snapshots divided by the number of
// frames between them; the second comes straight from the running totals.
void write_counts(FILE* out)
{
    /* Counters before the first measured frame: zero when every swap counts,
     * else the ring entry g_window swaps back. */
    counters first{};
    uint64_t measured = g_swaps;
    // With no more swaps than the window, the baseline stays zero and all swaps are measured.
    // Otherwise, for a window of 3 and 10 swaps, the baseline is swap 7 from slot 7 % 4 = 3, the
    // end is swap 10 from slot 2, and the difference covers frames 8, 9 and 10.
    if (g_ring != nullptr && g_swaps > g_window) {
        first = g_ring[(g_swaps - g_window) % (g_window + 1)];
        measured = g_window;
    }
    // With a ring, the end point is the snapshot of the last swap, so calls made afterwards, such
    // as those of a shutdown, stay out of the means. Without a ring or before any swap, the
    // running totals are used instead.
    const counters last = g_ring != nullptr && g_swaps > 0 ? g_ring[g_swaps % (g_window + 1)] : g_now;
    // Avoids dividing by zero when the program never swapped; the means are then simply the
    // totals.
    const double frames = measured > 0 ? static_cast<double>(measured) : 1.0;
    double per_category[5] = {0, 0, 0, 0, 0};
    for (int i = 0; i < function_count; ++i) {
        per_category[g_functions[i].cat] += static_cast<double>(last.calls[i] - first.calls[i]);
    }
    fprintf(out, "glcount-frame swaps=%llu measured=%llu draws=%.2f state=%.2f uploads=%.2f upload_bytes=%.1f",
            static_cast<unsigned long long>(g_swaps), static_cast<unsigned long long>(measured),
            per_category[DRAW] / frames, per_category[STATE] / frames, per_category[UPLOAD] / frames,
            static_cast<double>(last.uploaded - first.uploaded) / frames);
    for (int i = 0; i < function_count; ++i) {
        const uint64_t n = last.calls[i] - first.calls[i];
        // Skips functions not called in the measured range. The swap is left out as well because
        // the swaps and measured fields already give that number.
        if (n != 0 && i != id_glXSwapBuffers) {
            fprintf(out, " %s=%.2f", g_functions[i].name, static_cast<double>(n) / frames);
        }
    }
    fputs("\nglcount-total", out);
    for (int i = 0; i < function_count; ++i) {
        // Uses the running totals, so set-up and shutdown calls appear here even if they fall
        // outside the measured frames, and so does glXSwapBuffers.
        if (g_now.calls[i] != 0) {
            fprintf(out, " %s=%llu", g_functions[i].name, static_cast<unsigned long long>(g_now.calls[i]));
        }
    }
    fputc('\n', out);
}

// Runs when the library is loaded and allocates the ring before the program presents its first
// frame.
__attribute__((constructor)) void glcount_start()
{
    const char* window = getenv("GLCOUNT_FRAMES");
    // An unset variable or text that does not start with a number gives 0, which means no ring and
    // means over all swaps.
    g_window = window != nullptr ? strtoull(window, nullptr, 10) : 0;
    // The upper bound limits the memory taken, as each slot holds a full set of counters: a
    // setting of 120 allocates 121 of them. With a value beyond the bound, or if calloc fails,
    // g_ring stays null and all swaps are measured.
    if (g_window > 0 && g_window < 1000000) {
        g_ring = static_cast<counters*>(calloc(g_window + 1, sizeof(counters)));
    }
}

// Runs at normal exit or unload, so a process that is killed or aborts leaves no report.
__attribute__((destructor)) void glcount_finish()
{
    const char* path = getenv("GLCOUNT_OUT");
    // Append mode lets several runs collect their lines in one file. If the file cannot be opened,
    // the report goes to stderr.
    FILE* out = path != nullptr ? fopen(path, "a") : nullptr;
    write_counts(out != nullptr ? out : stderr);
    if (out != nullptr) {
        fclose(out);
    }
    free(g_ring);
    // Cleared after the free so that a swap made later during exit makes note_swap skip the ring
    // instead of writing to released memory.
    g_ring = nullptr;
}

// Shared by both glXGetProcAddress exports. The real lookup is passed by reference so that each
// export keeps its own cached pointer, resolved under its own name on the first call. The result
// then goes through wrap, which swaps in a thunk for counted names.
proc_fn get_proc(get_proc_fn& real, const char* real_name, const GLubyte* name)
{
    if (real == nullptr) {
        real = reinterpret_cast<get_proc_fn>(resolve_export(real_name));
    }
    return wrap(reinterpret_cast<const char*>(name), real(name));
}

}

extern "C" {

/* The directly linked entry points: count, then call libGL's. */
#define GLCOUNT_EXPORT(cat, ret, name, params, args, bytes)                                                          \
    TARROW_API ret name params                                                                                        \
    {                                                                                                                 \
        if (g_sym_##name == nullptr) {                                                                                \
            g_sym_##name = reinterpret_cast<name##_fn>(resolve_export(#name));                                        \
        }                                                                                                             \
        call_scope scope(id_##name, static_cast<uint64_t>(bytes));                                                    \
        return g_sym_##name args;                                                                                     \
    }
// Defines these functions under their real GL names, so a directly linked call arrives here. The
// target is resolved on the first call and kept in g_sym_, before the scope opens, so later calls
// pay only for a null check and the counting.
GLCOUNT_FUNCTIONS(GLCOUNT_EXPORT)
#undef GLCOUNT_EXPORT

TARROW_API proc_fn glXGetProcAddress(const GLubyte* name)
{
    return get_proc(g_real_get_proc, "glXGetProcAddress", name);
}

TARROW_API proc_fn glXGetProcAddressARB(const GLubyte* name)
{
    return get_proc(g_real_get_proc_arb, "glXGetProcAddressARB", name);
}

/* Hands out this library's glXGetProcAddress and counting thunks for the
 * counted GL names; everything else is the real lookup. */
TARROW_API void* dlsym(void* handle, const char* name) noexcept
{
    // RTLD_NEXT depends on who asks, and the real dlsym would take this library as the caller. The
    // return address has to be read here, directly in the export, because level 0 means the caller
    // of the function that contains it.
    void* p = handle == RTLD_NEXT ? next_after(__builtin_return_address(0), name) : real_dlsym()(handle, name);
    // Not-found results pass through unchanged, and exports of this library need no further
    // wrapping because they count by themselves.
    if (p == nullptr || is_mine(p)) {
        return p;
    }
    // The two lookup functions are not in the table of counted functions, so wrap would let them
    // through and the entry points fetched with them would go uncounted. Handing out the export
    // instead sends those later lookups through get_proc.
    if (strcmp(name, "glXGetProcAddress") == 0) {
        if (g_real_get_proc == nullptr) {
            // Remembers the address found for this program, which saves get_proc from looking it
            // up in libGL. A pointer that is already set is kept.
            g_real_get_proc = reinterpret_cast<get_proc_fn>(p);
        }
        return reinterpret_cast<void*>(&glXGetProcAddress);
    }
    if (strcmp(name, "glXGetProcAddressARB") == 0) {
        if (g_real_get_proc_arb == nullptr) {
            g_real_get_proc_arb = reinterpret_cast<get_proc_fn>(p);
        }
        return reinterpret_cast<void*>(&glXGetProcAddressARB);
    }
    // Names that are not counted come back from wrap as the address just found, so ordinary
    // lookups get their usual result.
    return reinterpret_cast<void*>(wrap(name, reinterpret_cast<proc_fn>(p)));
}
}
