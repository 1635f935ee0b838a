/* The one place the input plugin calls GLFW: reading a gamepad's state
 * through GLFW's gamepad mapping. GLFW is the renderer's, initialised by it;
 * before that (or without it) every slot reads as empty. */
#include <string.h>

#define GLFW_INCLUDE_NONE /* no GL header: only the gamepad call */
#include <GLFW/glfw3.h>

#include "frame.h"

static_assert(sizeof(GLFWgamepadstate::buttons) == sizeof(pad_sample::buttons), "the buttons GLFW maps");
static_assert(sizeof(GLFWgamepadstate::axes) == sizeof(pad_sample::axes), "the axes GLFW maps");

bool pad_poll_glfw(int slot, pad_sample* out)
{
    GLFWgamepadstate state;
    if (slot < GLFW_JOYSTICK_1 || slot > GLFW_JOYSTICK_LAST || glfwGetGamepadState(slot, &state) != GLFW_TRUE) {
        return false;
    }
    memcpy(out->buttons, state.buttons, sizeof out->buttons);
    memcpy(out->axes, state.axes, sizeof out->axes);
    return true;
}
