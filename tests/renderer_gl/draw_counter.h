// A count of the process's glDrawElements calls, for tests that show how
// many draws a pass makes.
#ifndef TESTS_RENDERER_GL_DRAW_COUNTER_H
#define TESTS_RENDERER_GL_DRAW_COUNTER_H

#include <stdint.h>

namespace tarrow_test {

// The glDrawElements calls made so far.
uint32_t element_draws();

} // namespace tarrow_test

#endif
