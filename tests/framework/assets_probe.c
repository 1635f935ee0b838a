/* Prints what each name on its command line resolves to among the default
 * asset folders, one line each ("refused" for a refusal): the asset tests run
 * it from a staged install to see the engine's folder beside the program. */
#include <stdio.h>

#include "quenby/quenby.h"
#include "tarrow/string.h"

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        char* path = assets_resolve(NULL, "probe", argv[i]);
        puts(path != NULL ? path : "refused");
        free_string(path);
    }
    return 0;
}
