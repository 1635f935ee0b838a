/* Watching files for changes: each file is watched through its folder, so a
 * file replaced by a rename, or deleted and made again, is still seen; a
 * folder that goes is watched again once it is back. What a notice means is
 * decided by watch_decide, apart from the kernel, so it can be tested alone. */
#ifndef MENU_WATCH_H
#define MENU_WATCH_H

#include <stdint.h>

#include "posix_watch.h"
#include "tarrow/ordered_vector.h"

/* What a notice means for the watched files of its folder. */
struct watch_verdict {
    bool load_named;      /* the file it names is to be loaded again (when watched) */
    bool load_everything; /* every watched file is to be loaded again */
    bool rearm;           /* the folder's watch is over: watch it again once it exists */
};

/* The verdict on a change: written files are loaded again; created ones
 * wait for their writing; removed ones keep what was loaded until they are
 * written again; a folder that went is watched again; an overflow loads all. */
watch_verdict watch_decide(watch_change change);

struct file_watch;

/* A new watch without files (file_watch_destroy); null with errno set when
 * the kernel gives no notification queue, or without memory (reported). */
file_watch* file_watch_create();
/* Stops every watch and frees everything; null does nothing. */
void file_watch_destroy(file_watch* w);
/* Watches the file at path (absolute, or relative to the working
 * directory) under tag; 1, or 0 with errno set when its folder cannot be
 * watched (the file is then not watched) or memory runs out. */
int file_watch_add(file_watch* w, const char* path, uint32_t tag);
/* Stops watching every file of the tag; folders left without files are no
 * longer watched. */
void file_watch_drop(file_watch* w, uint32_t tag);
/* Renews the tag's files without a gap: after _begin, file_watch_add of a
 * file the tag watches already keeps it (its folder's watch, and notices
 * queued for it, stay), and _end drops the tag's files not added again. */
void file_watch_renew_begin(file_watch* w, uint32_t tag);
void file_watch_renew_end(file_watch* w, uint32_t tag);
/* Applies one notice as watch_decide says: marks files changed and folders
 * to watch again. Makes no call to the kernel but ending a folder's watch. */
void file_watch_apply(file_watch* w, const watch_notice& notice);
/* Reads every queued notice, watches again the folders that came back (their
 * files count as changed), and pushes into tags (uint32_t) the tag of each
 * changed file that exists as a regular file, each tag once; the changes are
 * then forgotten. Never waits. False when tags could not grow (some tags
 * are then lost). */
bool file_watch_poll(file_watch* w, ordered_vector* tags);
/* The number of files watched. */
uint32_t file_watch_files(const file_watch* w);
/* The number of folders whose watch is armed (not gone). */
uint32_t file_watch_armed_folders(const file_watch* w);

#endif
