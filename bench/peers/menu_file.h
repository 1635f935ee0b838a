/* A menu file read as the peer programs read it: with yaml-cpp, the
 * library a game on SFML or SDL would parse its YAML with, into the
 * buttons and labels of each screen, as the menu plugin lays them out. */
#ifndef TARROW_BENCH_MENU_FILE_H
#define TARROW_BENCH_MENU_FILE_H

#include <stdint.h>

#include <string>
#include <vector>

#include "scene.h"

namespace bench {

/* A button: its caption and where it lies (window space). */
struct menu_button {
    std::string text;
    box place;
};

/* A label: text centred on x (or starting there, not centred), its line's
 * top at y, at points (0: the menu's caption size), in colour (bytes red,
 * green, blue, alpha). */
struct menu_label {
    std::string text;
    float x;
    float y;
    float points;
    bool centred;
    uint8_t colour[4];
};

struct menu_screen {
    std::string name;
    std::vector<menu_button> buttons;
    std::vector<menu_label> labels;
};

/* The screens in file order and the start screen's index. */
struct menu_model {
    std::vector<menu_screen> screens;
    size_t start = 0;
};

/* Reads the menu file at path into out. Entries without a text or a
 * position are left out, as the menu plugin leaves them out; false (said on
 * stderr) when the file cannot be read or parsed, or has no screens. */
bool menu_file_read(const char* path, menu_model& out);

}

#endif
