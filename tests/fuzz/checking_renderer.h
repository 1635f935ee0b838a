// A stand-in renderer that holds every caller to the promises of the real
// renderer's signatures: it registers the real renderer's service names and
// argument types (from its service table) and, for each call, checks every
// argument against its type before anything reads it, stopping the process
// at the first broken promise. What the recording stand-in of tests/menu
// implements is then passed on to it, so menus still draw and hit-test.
#ifndef TESTS_FUZZ_CHECKING_RENDERER_H
#define TESTS_FUZZ_CHECKING_RENDERER_H

#include "quenby/quenby.h"

namespace tarrow_test {

// Registers the renderer's services on p, each one checking its arguments
// and then calling the service of that name in recording_game, when it has
// one (else it answers 0). The seven renderer events are not made.
void checking_renderer_register(plugin* p, game* recording_game);

} // namespace tarrow_test

#endif
