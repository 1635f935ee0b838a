/* Keyboard listeners of the input plugin: registered on the renderer's key
 * events, they turn bound keys into the game actions "input.up" ..
 * "input.cancel" of the game the key arrived in. */
#ifndef INPUT_KEYBOARD_H
#define INPUT_KEYBOARD_H

#include "quenby/quenby.h"

/* Listeners on "renderer_gl.key_press" and "renderer_gl.key_release" (32-bit
 * GLFW key code); a vector the event's type does not allow is ignored. */
void on_key_press(event* e, void** argv);
void on_key_release(event* e, void** argv);

#endif
