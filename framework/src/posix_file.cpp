/* Whether a file may be trusted with code: what a path names once every
 * link is resolved, who owns it and who else may write it. Opening a module
 * runs its constructors, so the loader asks this before it opens one. */
#include <limits.h> /* PATH_MAX */
#include <stdlib.h> /* realpath */
#include <sys/stat.h>
#include <unistd.h> /* geteuid */

#include "posix.h"

namespace quenby {

trust file_trust(const char* path, bool file, char* real, size_t size)
{
    if (size < PATH_MAX || realpath(path, real) == nullptr) {
        if (size > 0) {
            real[0] = '\0';
        }
        return trust::unresolved;
    }
    struct stat info {};
    if (stat(real, &info) != 0) {
        return trust::unresolved;
    }
    if (file && !S_ISREG(info.st_mode)) {
        return trust::not_regular;
    }
    if (info.st_uid != geteuid() && info.st_uid != 0) {
        return trust::foreign_owner;
    }
    /* Anyone else who may write it could put code there. */
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        return trust::writable_by_others;
    }
    return trust::trusted;
}

bool entry_exists(const char* path)
{
    struct stat info {};
    return lstat(path, &info) == 0;
}

}
