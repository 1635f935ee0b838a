/* The events through which the renderer reports window input, the close
 * request and a resize; the window module fires them. */
#ifndef RENDERER_GL_EVENTS_H
#define RENDERER_GL_EVENTS_H

#include "quenby/quenby.h"

/* Null where creation failed. They name the events of the game whose
 * window the plugin has open (before any start: of the last game that
 * initialised the plugin), never those of a game that is gone. */
inline event* evt_close_window = nullptr;
inline event* evt_key_press = nullptr;
inline event* evt_key_release = nullptr;
inline event* evt_mouse_move = nullptr;
inline event* evt_mouse_button_press = nullptr;
inline event* evt_mouse_button_release = nullptr;
inline event* evt_mouse_scroll = nullptr;
/* "renderer_gl.window_resized"(uint32_t width, uint32_t height): the
 * framebuffer's new size in pixels, after every other size has followed. */
inline event* evt_window_resized = nullptr;

/* Creates the "renderer_gl." events and stores their handles; false
 * (reported, the handles as they were) when memory ran out. */
bool register_events(plugin* p);
/* Points the handles at the events of g (null: clears them). */
void events_bind(game* g);
/* For g, which is being torn down: handles naming its events are bound to
 * the events of fallback instead (null: cleared). */
void forget_events(const game* g, game* fallback);
/* Fires the event when it exists. */
void events_fire(event* evt, void** argv);

#endif
