// Directory listings: the plain files of one directory, each appended to a
// list as the directory text followed by the file name.
#include <dirent.h>
#include <errno.h>
#include <stdio.h>
#include <sys/stat.h>

#include "platform_internal.h"
#include "tarrow/platform.h"
#include "tarrow/string.h"

namespace {
void report_search_error(const char* directory)
{
    char* error = get_last_error_string();
    fprintf(stderr, "Error searching directory \"%s\": %s\n", directory, error != nullptr ? error : "");
    free_string(error);
}

// Regular files and links that lead to one are listed; the entry's type
// decides when it is known, else the file it leads to.
bool needs_stat(const dirent* entry) { return entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK; }

bool is_plain_file(const char* path)
{
    struct stat info;
    return stat(path, &info) == 0 && S_ISREG(info.st_mode);
}
}

extern "C" TARROW_API int get_directory_listing(list* files, const char* directory)
{
    // The empty text names the working directory, and names get no prefix.
    DIR* dir = opendir(directory[0] != '\0' ? directory : ".");
    if (dir == nullptr) {
        report_search_error(directory);
        return 0;
    }
    int result = 1;
    for (;;) {
        errno = 0;
        const dirent* entry = readdir(dir);
        if (entry == nullptr) {
            if (errno != 0) {
                report_search_error(directory);
                result = 0;
            }
            break;
        }
        if (entry->d_type != DT_REG && !needs_stat(entry)) {
            continue;
        }
        char* path = cat_strings(2, directory, entry->d_name);
        if (path == nullptr) {
            result = 0;
            break;
        }
        if (needs_stat(entry) && !is_plain_file(path)) {
            free_string(path);
            continue;
        }
        if (list_push(files, path) == nullptr) {
            free_string(path);
            result = 0;
            break;
        }
    }
    closedir(dir);
    return result;
}
