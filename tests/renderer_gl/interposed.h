// For an executable's own, exported definition of a library's function
// that stands in front of the library's for the whole process (a counter
// that hands each call on).
#ifndef TESTS_RENDERER_GL_INTERPOSED_H
#define TESTS_RENDERER_GL_INTERPOSED_H

namespace tarrow_test {

// The library's own definition of symbol: the library (a soname) must be
// loaded already. Aborts, naming who asks, when either is missing.
void* library_definition(const char* library, const char* symbol, const char* who);

} // namespace tarrow_test

#endif
