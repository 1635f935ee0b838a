/* Keyboard listeners of the input plugin. No key reaches an input event:
 * the listeners exist so a key mapping has its place. */
#include "keyboard.h"

void on_key_press(event*, void**) {}

void on_key_release(event*, void**) {}
