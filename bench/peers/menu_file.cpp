/* Menu files read with yaml-cpp for the peer programs. */
#include "menu_file.h"

#include <stdio.h>
#include <stdlib.h>

#include <yaml-cpp/yaml.h>

namespace bench {
namespace {

/* The menu plugin's colours: #RRGGBB or #RRGGBBAA; white otherwise. */
void read_colour(const YAML::Node& node, uint8_t out[4])
{
    out[0] = out[1] = out[2] = out[3] = 255;
    if (!node || !node.IsScalar()) {
        return;
    }
    // The length test admits 7 or 9 characters. "#FF8000" has 7, so the loop runs (7 - 1) / 2 = 3
    // times, gives 255, 128, 0 and leaves alpha at the 255 set above; 9 characters run it a fourth
    // time for alpha.
    const std::string text = node.as<std::string>();
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') {
        return;
    }
    for (size_t i = 0; i < (text.size() - 1) / 2; ++i) {
        out[i] = static_cast<uint8_t>(strtoul(text.substr(1 + 2 * i, 2).c_str(), nullptr, 16));
    }
}

// Both coordinates are needed: when either is missing x and y stay as the caller had them, so the
// caller must skip the entry or set its own values. A coordinate that is no number throws from
// as<float>() and ends up in menu_file_read's catch.
bool read_pair(const YAML::Node& node, float& x, float& y)
{
    if (!node || !node.IsMap() || !node["x"] || !node["y"]) {
        return false;
    }
    x = node["x"].as<float>();
    y = node["y"].as<float>();
    return true;
}

menu_screen read_screen(const YAML::Node& entry)
{
    menu_screen s;
    s.name = entry["name"] ? entry["name"].as<std::string>() : std::string();
    for (const YAML::Node& b : entry["buttons"]) {
        menu_button button;
        if (!b["text"] || !read_pair(b["position"], button.place.x, button.place.y)) {
            continue;
        }
        button.text = b["text"].as<std::string>();
        if (!read_pair(b["size"], button.place.width, button.place.height)) {
            button.place.width = button.place.height = 0.0f;
        }
        s.buttons.push_back(button);
    }
    for (const YAML::Node& l : entry["labels"]) {
        menu_label label{};
        if (!l["text"] || !read_pair(l["position"], label.x, label.y)) {
            continue;
        }
        label.text = l["text"].as<std::string>();
        label.points = l["size"] ? l["size"].as<float>() : 0.0f;
        // Centred is the default; just an align of exactly "left" turns it off.
        label.centred = !l["align"] || l["align"].as<std::string>() != "left";
        read_colour(l["colour"], label.colour);
        s.labels.push_back(label);
    }
    return s;
}

}

bool menu_file_read(const char* path, menu_model& out)
{
    try {
        const YAML::Node doc = YAML::LoadFile(path);
        // Emptied only after the load succeeded, so a file that cannot be loaded leaves out
        // untouched. A bad value further on throws with the screens read so far already in out.
        out = menu_model{};
        const std::string start = doc["start_screen"] ? doc["start_screen"].as<std::string>() : std::string();
        for (const YAML::Node& entry : doc["screens"]) {
            out.screens.push_back(read_screen(entry));
            if (out.screens.back().name == start) {
                // With two screens of the start name the later one wins; with no match start stays
                // 0, the first screen.
                out.start = out.screens.size() - 1;
            }
        }
    } catch (const YAML::Exception& e) {
        fprintf(stderr, "%s: %s\n", path, e.what());
        return false;
    }
    if (out.screens.empty()) {
        fprintf(stderr, "%s: no screens\n", path);
        return false;
    }
    return true;
}

}
