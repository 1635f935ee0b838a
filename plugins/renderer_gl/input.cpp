/* The input callbacks: GLFW calls them inside glfwPollEvents, each fires
 * one renderer event. Key repeats, scancodes and modifiers are dropped; the
 * screenshot and fullscreen keys of the settings act before their event. */
#include "input.h"

#include <GLFW/glfw3.h>

#include "events.h"
#include "input_map.h"
#include "window.h"

namespace {

/* Fires press or release with the code; other actions (repeats) fire nothing. */
void fire_press_release(int action, int code, event* press, event* release)
{
    uint32_t value = static_cast<uint32_t>(code);
    void* argv[1] = {&value};
    if (action == GLFW_PRESS) {
        events_fire(press, argv);
    } else if (action == GLFW_RELEASE) {
        events_fire(release, argv);
    }
}

}

void key_callback(GLFWwindow* window, int key, int scancode, int action, int mods)
{
    (void)window;
    (void)scancode;
    (void)mods;
    if (action == GLFW_PRESS) {
        window_key_pressed(key);
    }
    fire_press_release(action, key, evt_key_press, evt_key_release);
}

void mouse_position_callback(GLFWwindow* window, double xpos, double ypos)
{
    (void)window;
    double x = 0.0;
    double y = 0.0;
    input_cursor_to_view(xpos, ypos, &g_window, &x, &y);
    void* argv[2] = {&x, &y};
    events_fire(evt_mouse_move, argv);
}

void mouse_button_callback(GLFWwindow* window, int button, int action, int mods)
{
    (void)window;
    (void)mods;
    fire_press_release(action, button, evt_mouse_button_press, evt_mouse_button_release);
}

void scroll_callback(GLFWwindow* window, double xoffset, double yoffset)
{
    (void)window;
    uint32_t x = input_scroll_amount(xoffset);
    uint32_t y = input_scroll_amount(yoffset);
    void* argv[2] = {&x, &y};
    events_fire(evt_mouse_scroll, argv);
}
