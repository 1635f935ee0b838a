/* Prints what each name on its command line resolves to among the default
 * asset folders, one line each ("refused" for a refusal): the asset tests run
 * it from a staged install to see the engine's folder beside the program.
 * "--game FOLDER" sets the game folder (assets_set_game_folder) between
 * the names before and after it. */
#include <stdio.h>
#include <string.h> /* strcmp */

#include "quenby/quenby.h"
#include "tarrow/string.h"

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--game") == 0 && i + 1 < argc) {
            printf("game folder %d\n", assets_set_game_folder(argv[++i]));
            continue;
        }
        char* path = assets_resolve(NULL, "probe", argv[i]);
        puts(path != NULL ? path : "refused");
        free_string(path);
    }
    return 0;
}
