/* Whether a frame has anything new to show. Everything that changes what
 * is drawn (a service that adds, moves, hides or restyles something, an
 * animation reaching another frame) marks the picture changed, and so does
 * the window (a resize, an expose of its contents); a frame that finds it
 * unchanged draws nothing and leaves the last presented frame on screen.
 * No GL. */
#ifndef RENDERER_GL_FRAME_CHANGE_H
#define RENDERER_GL_FRAME_CHANGE_H

#include <stdint.h>

/* Frames drawn after the window changed: the driver may make the window's
 * buffers anew at the new size only once a frame was presented at it. */
inline constexpr uint8_t k_window_change_frames = 2;

struct frame_change {
    bool skip_unchanged; /* "renderer.skip_unchanged": frames with nothing new are not drawn */
    uint8_t owed;        /* frames still to be drawn for what changed */
};

/* The renderer's own, reset at every start. */
extern frame_change g_frame_change;

/* Starts as after a window change: the window is new. */
void frame_change_reset(frame_change* c, bool skip_unchanged);
/* Notes that what is drawn changed: the next frame draws. */
void frame_change_mark(frame_change* c);
/* Notes that the window changed (size, mode, contents lost): the next
 * k_window_change_frames frames draw. */
void frame_change_mark_window(frame_change* c);
/* Whether this frame must be drawn: always while skipping is off, else
 * while frames are owed or something animated (animated: a shown sprite
 * reached another frame). Takes one owed frame, so a change made while the
 * frame is drawn shows on the frame after. */
bool frame_change_take(frame_change* c, bool animated);

/* frame_change_mark and frame_change_mark_window on g_frame_change. */
inline void frame_change_note(void) { frame_change_mark(&g_frame_change); }
inline void frame_change_note_window(void) { frame_change_mark_window(&g_frame_change); }

#endif
