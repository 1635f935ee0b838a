/* The input plugin's part of every frame: the repeats of held keys and the
 * gamepads, polled once per "render", and the firing of game actions. */
#ifndef INPUT_FRAME_H
#define INPUT_FRAME_H

#include "actions.h"
#include "quenby/quenby.h"

/* Seconds on the monotonic clock; every press and repeat is timed by it. */
double input_clock(void);
/* An action_sink: fires the action's event of the glob given as context. */
void fire_action(void* record, input_action a);
/* Listener on the framework's "render": runs the frame of the game's record
 * (only while the plugin is started) with the pads GLFW reports. */
void on_frame(event* e, void** argv);
/* The pads through GLFW's gamepad mapping (glfwGetGamepadState): false for an
 * empty slot, a joystick without a mapping, or GLFW not initialised. */
bool pad_poll_glfw(int slot, pad_sample* out);

#endif
