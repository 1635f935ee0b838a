/* The menu plugin's seam to the kernel's file notifications (inotify): a
 * non-blocking queue of what happened in watched folders, read once per
 * frame. Another platform is only another posix_watch.cpp. */
#ifndef MENU_POSIX_WATCH_H
#define MENU_POSIX_WATCH_H

#include <stddef.h>
#include <stdint.h>

/* What the kernel says happened, as the watch logic reads it. */
enum class watch_change : uint8_t {
    written,     /* a file was closed after writing, or renamed into the folder */
    created,     /* a file appeared (its writing is still to come) */
    removed,     /* a file was deleted or renamed out of the folder */
    folder_gone, /* the folder itself was deleted, moved or unmounted: its watch is over */
    overflow,    /* the queue overflowed: anything may have changed */
    other,       /* nothing the watch cares about */
};

/* One notification: the folder's watch, what happened, and to which file
 * ("" for the folder itself). name points into the caller's buffer. */
struct watch_notice {
    int32_t folder;
    watch_change change;
    const char* name;
};

/* A new non-blocking notification queue (close with watch_queue_close); -1
 * with errno set when the kernel refuses one (too many, no memory). */
int watch_queue_open();
/* Closes the queue, which ends every watch on it; -1 does nothing. */
void watch_queue_close(int queue);
/* Watches the folder for the notices above; its watch number, or -1 with
 * errno set (a folder that does not exist: ENOENT). */
int32_t watch_queue_add_folder(int queue, const char* folder);
/* Ends a folder's watch; one that is already over is no error. */
void watch_queue_forget(int queue, int32_t folder);
/* Reads what is queued into buffer (aligned for the kernel's records, at
 * least a few hundred bytes) without waiting, and calls visit on each
 * notice in order; false when nothing was queued. */
bool watch_queue_read(int queue, char* buffer, size_t size, void (*visit)(const watch_notice& notice, void* data),
                      void* data);

#endif
