/* inotify behind the menu plugin's watch seam. Folders are watched rather
 * than files: editors replace a file by renaming a new one over it, which a
 * watch on the old file would not see. */
#include "posix_watch.h"

#include <errno.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

constexpr uint32_t k_folder_mask =
    IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_DELETE_SELF | IN_MOVE_SELF;

watch_change change_of(uint32_t mask)
{
    if ((mask & IN_Q_OVERFLOW) != 0) {
        return watch_change::overflow;
    }
    if ((mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT | IN_IGNORED)) != 0) {
        return watch_change::folder_gone;
    }
    if ((mask & (IN_CLOSE_WRITE | IN_MOVED_TO)) != 0) {
        return watch_change::written;
    }
    if ((mask & (IN_DELETE | IN_MOVED_FROM)) != 0) {
        return watch_change::removed;
    }
    return (mask & IN_CREATE) != 0 ? watch_change::created : watch_change::other;
}

}

int watch_queue_open() { return inotify_init1(IN_NONBLOCK | IN_CLOEXEC); }

void watch_queue_close(int queue)
{
    if (queue >= 0) {
        close(queue);
    }
}

int32_t watch_queue_add_folder(int queue, const char* folder)
{
    return inotify_add_watch(queue, folder, k_folder_mask | IN_ONLYDIR);
}

void watch_queue_forget(int queue, int32_t folder) { (void)inotify_rm_watch(queue, folder); }

bool watch_queue_read(int queue, char* buffer, size_t size, void (*visit)(const watch_notice& notice, void* data),
                      void* data)
{
    const ssize_t got = read(queue, buffer, size);
    if (got <= 0) {
        return false; /* EAGAIN: nothing queued; any other error reads as nothing too */
    }
    for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= got;) {
        const inotify_event* e = reinterpret_cast<const inotify_event*>(buffer + at);
        visit(watch_notice{e->wd, change_of(e->mask), e->len > 0 ? e->name : ""}, data);
        at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
    }
    return true;
}
