/* Keyboard listeners of the input plugin: registered on the renderer's key
 * events, they map nothing yet. */
#ifndef INPUT_KEYBOARD_H
#define INPUT_KEYBOARD_H

#include "quenby/quenby.h"

void on_key_press(event* e, void** argv);
void on_key_release(event* e, void** argv);

#endif
