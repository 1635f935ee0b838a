/* The frames owed to what changed; see frame_change.h. */
#include "frame_change.h"

frame_change g_frame_change = {false, k_window_change_frames};

void frame_change_reset(frame_change* c, bool skip_unchanged)
{
    c->skip_unchanged = skip_unchanged;
    c->owed = k_window_change_frames;
}

void frame_change_mark(frame_change* c)
{
    // Only a count of 0 is raised: with 2 frames owed after a resize, a mark must not cut them to
    // 1.
    if (c->owed == 0) {
        c->owed = 1;
    }
}

void frame_change_mark_window(frame_change* c) { c->owed = k_window_change_frames; }

bool frame_change_take(frame_change* c, bool animated)
{
    const bool owed = c->owed > 0;
    // At 0 the unsigned count would wrap to 255.
    if (owed) {
        --c->owed;
    }
    return !c->skip_unchanged || owed || animated;
}
