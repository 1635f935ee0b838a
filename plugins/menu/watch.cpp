/* The watch logic over the kernel seam: a table of folders (each with its
 * watch number, -1 while it is gone) and a table of files (folder, name, tag,
 * changed flag). Notices are applied as they are read; changes are handed
 * out once per poll, so a storm of writes costs one load per frame. */
#include "watch.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include "plugin_record.h" /* plugin_report_no_memory */
#include "tarrow/memory.h" /* memory_calloc */
#include "tarrow/string.h"

struct watched_folder {
    char* path;     /* owned */
    int32_t number; /* the queue's watch number, or -1 while not armed */
};

struct watched_file {
    uint32_t folder; /* index into folders */
    char* name;      /* owned; the last component of the path */
    uint32_t tag;
    uint8_t changed;
    uint8_t stale; /* between file_watch_renew_begin and _end: not added again yet */
};

struct file_watch {
    int queue;
    ordered_vector folders; /* watched_folder */
    ordered_vector files;   /* watched_file */
};

namespace {

watched_folder* folder_at(const file_watch* w, uint32_t i) { return static_cast<watched_folder*>(w->folders.data) + i; }
watched_file* file_at(const file_watch* w, uint32_t i) { return static_cast<watched_file*>(w->files.data) + i; }

/* The folder watched under that number, or -1. */
int64_t folder_by_number(const file_watch* w, int32_t number)
{
    for (uint32_t i = 0; i < w->folders.count; ++i) {
        if (folder_at(w, i)->number == number && number >= 0) {
            return i;
        }
    }
    return -1;
}

void mark_folder(file_watch* w, uint32_t folder)
{
    for (uint32_t i = 0; i < w->files.count; ++i) {
        if (file_at(w, i)->folder == folder) {
            file_at(w, i)->changed = 1;
        }
    }
}

bool is_regular_file(const char* folder, const char* name)
{
    const size_t length = strlen(folder) + strlen(name) + 2;
    char* path = static_cast<char*>(malloc(length));
    if (path == nullptr) {
        return false;
    }
    strcpy(path, folder);
    strcat(path, "/");
    strcat(path, name);
    struct stat st;
    const bool regular = stat(path, &st) == 0 && S_ISREG(st.st_mode);
    free(path);
    return regular;
}

/* The folder's index, added (and armed) when it is not yet watched; -1 with
 * errno set when it cannot be watched or memory runs out. */
int64_t find_or_add_folder(file_watch* w, const char* folder)
{
    for (uint32_t i = 0; i < w->folders.count; ++i) {
        if (strcmp(folder_at(w, i)->path, folder) == 0) {
            return i;
        }
    }
    const int32_t number = watch_queue_add_folder(w->queue, folder);
    if (number < 0) {
        return -1;
    }
    watched_folder entry{malloc_string(folder), number};
    if (entry.path == nullptr || ordered_vector_push(&w->folders, &entry) == 0) {
        free_string(entry.path);
        watch_queue_forget(w->queue, number);
        errno = ENOMEM;
        return -1;
    }
    return w->folders.count - 1;
}

/* Forgets the folder at index when no file uses it; later indices move down. */
void drop_folder_if_unused(file_watch* w, uint32_t folder)
{
    for (uint32_t i = 0; i < w->files.count; ++i) {
        if (file_at(w, i)->folder == folder) {
            return;
        }
    }
    watched_folder* entry = folder_at(w, folder);
    if (entry->number >= 0) {
        watch_queue_forget(w->queue, entry->number);
    }
    free_string(entry->path);
    ordered_vector_erase_index(&w->folders, folder);
    for (uint32_t i = 0; i < w->files.count; ++i) {
        if (file_at(w, i)->folder > folder) {
            --file_at(w, i)->folder;
        }
    }
}

void apply_visit(const watch_notice& notice, void* data) { file_watch_apply(static_cast<file_watch*>(data), notice); }

}

watch_verdict watch_decide(watch_change change)
{
    switch (change) {
    case watch_change::written:
        return {true, false, false};
    case watch_change::folder_gone:
        return {false, false, true};
    case watch_change::overflow:
        return {false, true, false};
    case watch_change::created:
    case watch_change::removed:
    case watch_change::other:
        break;
    }
    return {false, false, false};
}

file_watch* file_watch_create()
{
    const int queue = watch_queue_open();
    if (queue < 0) {
        return nullptr;
    }
    file_watch* w = static_cast<file_watch*>(memory_calloc(1, sizeof(file_watch)));
    if (w == nullptr) {
        watch_queue_close(queue);
        plugin_report_no_memory("menu", "file_watch_create");
        errno = ENOMEM;
        return nullptr;
    }
    w->queue = queue;
    ordered_vector_init_vector(&w->folders, sizeof(watched_folder));
    ordered_vector_init_vector(&w->files, sizeof(watched_file));
    return w;
}

void file_watch_destroy(file_watch* w)
{
    if (w == nullptr) {
        return;
    }
    for (uint32_t i = 0; i < w->files.count; ++i) {
        free_string(file_at(w, i)->name);
    }
    for (uint32_t i = 0; i < w->folders.count; ++i) {
        free_string(folder_at(w, i)->path);
    }
    ordered_vector_clear_free(&w->files);
    ordered_vector_clear_free(&w->folders);
    watch_queue_close(w->queue); /* ends every folder's watch */
    free(w);
}

int file_watch_add(file_watch* w, const char* path, uint32_t tag)
{
    const char* slash = strrchr(path, '/');
    char* folder = malloc_string(slash == nullptr ? "." : slash == path ? "/" : path);
    if (folder == nullptr) {
        errno = ENOMEM;
        return 0;
    }
    if (slash != nullptr && slash != path) {
        folder[slash - path] = '\0';
    }
    const int64_t index = find_or_add_folder(w, folder);
    free_string(folder);
    if (index < 0) {
        return 0;
    }
    const char* name = slash != nullptr ? slash + 1 : path;
    for (uint32_t i = 0; i < w->files.count; ++i) {
        watched_file* known = file_at(w, i);
        if (known->tag == tag && known->folder == static_cast<uint32_t>(index) && strcmp(known->name, name) == 0) {
            known->stale = 0; /* watched already: its folder's watch and queued notices stay */
            return 1;
        }
    }
    watched_file entry{static_cast<uint32_t>(index), malloc_string(name), tag, 0, 0};
    if (entry.name == nullptr || ordered_vector_push(&w->files, &entry) == 0) {
        free_string(entry.name);
        drop_folder_if_unused(w, static_cast<uint32_t>(index));
        errno = ENOMEM;
        return 0;
    }
    return 1;
}

namespace {

/* Drops the tag's files, or only its stale ones. */
void drop_files(file_watch* w, uint32_t tag, bool stale_only)
{
    for (uint32_t i = w->files.count; i-- > 0;) {
        watched_file* entry = file_at(w, i);
        if (entry->tag != tag || (stale_only && entry->stale == 0)) {
            continue;
        }
        const uint32_t folder = entry->folder;
        free_string(entry->name);
        ordered_vector_erase_index(&w->files, i);
        drop_folder_if_unused(w, folder);
    }
}

}

void file_watch_drop(file_watch* w, uint32_t tag) { drop_files(w, tag, false); }

void file_watch_renew_begin(file_watch* w, uint32_t tag)
{
    for (uint32_t i = 0; i < w->files.count; ++i) {
        if (file_at(w, i)->tag == tag) {
            file_at(w, i)->stale = 1;
        }
    }
}

void file_watch_renew_end(file_watch* w, uint32_t tag) { drop_files(w, tag, true); }

void file_watch_apply(file_watch* w, const watch_notice& notice)
{
    const watch_verdict verdict = watch_decide(notice.change);
    if (verdict.load_everything) {
        for (uint32_t i = 0; i < w->files.count; ++i) {
            file_at(w, i)->changed = 1;
        }
        return;
    }
    const int64_t folder = folder_by_number(w, notice.folder);
    if (folder < 0) {
        return; /* a folder no longer watched, or the end of a watch already over */
    }
    if (verdict.rearm) {
        watch_queue_forget(w->queue, notice.folder);
        folder_at(w, static_cast<uint32_t>(folder))->number = -1;
        return;
    }
    if (!verdict.load_named) {
        return;
    }
    for (uint32_t i = 0; i < w->files.count; ++i) {
        watched_file* entry = file_at(w, i);
        if (entry->folder == folder && strcmp(entry->name, notice.name) == 0) {
            entry->changed = 1;
        }
    }
}

bool file_watch_poll(file_watch* w, ordered_vector* tags)
{
    /* Enough for a few hundred notices per read; a storm takes a few reads. */
    alignas(8) char buffer[8192];
    for (int reads = 0; reads < 64 && watch_queue_read(w->queue, buffer, sizeof buffer, apply_visit, w); ++reads) {
    }
    for (uint32_t i = 0; i < w->folders.count; ++i) {
        watched_folder* folder = folder_at(w, i);
        if (folder->number < 0) {
            folder->number = watch_queue_add_folder(w->queue, folder->path);
            if (folder->number >= 0) {
                mark_folder(w, i); /* what is there now may differ from what was loaded */
            }
        }
    }
    bool kept = true;
    for (uint32_t i = 0; i < w->files.count; ++i) {
        watched_file* entry = file_at(w, i);
        if (entry->changed == 0) {
            continue;
        }
        entry->changed = 0;
        if (!is_regular_file(folder_at(w, entry->folder)->path, entry->name)) {
            continue; /* gone again: what was loaded stays until it is written anew */
        }
        bool listed = false;
        for (uint32_t t = 0; t < tags->count; ++t) {
            listed = listed || static_cast<const uint32_t*>(tags->data)[t] == entry->tag;
        }
        if (!listed && ordered_vector_push(tags, &entry->tag) == 0) {
            kept = false;
        }
    }
    return kept;
}

uint32_t file_watch_files(const file_watch* w) { return w->files.count; }

uint32_t file_watch_armed_folders(const file_watch* w)
{
    uint32_t armed = 0;
    for (uint32_t i = 0; i < w->folders.count; ++i) {
        armed += folder_at(w, i)->number >= 0 ? 1 : 0;
    }
    return armed;
}
