/* Mouse state of the input plugin: the last cursor position and the mask of
 * held buttons, fed by the renderer's mouse events. */
#ifndef INPUT_MOUSE_H
#define INPUT_MOUSE_H

#include "quenby/quenby.h"

struct mouse_state {
    double x;     /* window space, -1 left .. +1 right */
    double y;     /* window space, -1 bottom .. +1 top */
    char buttons; /* bit n set while button n (0..7) is held */
};

/* One copy per loaded module, shared by every game; never reset. */
extern mouse_state g_mouse;

/* Listeners on "renderer_gl.mouse_move" (double x, double y),
 * "renderer_gl.mouse_button_press" and "renderer_gl.mouse_button_release"
 * (32-bit button number), each firing the events of the game it arrived in:
 * a move fires "input.mouse_move" then "input.mouse_move_to" (mask, x, y); a
 * press "input.mouse_press" then "input.mouse_press_at" (button, mask after
 * the press, x, y); a release "input.mouse_clicked" (mask after the release,
 * x, y; also for a vector it cannot read, as ever), then
 * "input.mouse_release" and "input.mouse_release_at" (button, mask, x, y).
 * The pointers point into g_mouse (the button into the listener's frame). */
void on_mouse_move(event* e, void** argv);
void on_mouse_button_press(event* e, void** argv);
void on_mouse_button_release(event* e, void** argv);

#endif
