// Renders the renderer test scene (or, with --shapes, the shapes scene, or,
// with "text" after the file, the text scene) and saves one frame as a PNG
// picture.
// Usage (needs a display, e.g. under scripts/with-xvfb):
//   renderer_test_scene [--shapes] OUTPUT.png | renderer_test_scene OUTPUT.png text
#include <stdio.h>

#include <filesystem>
#include <string>

#include "screenshot.h"
#include "test_scene.h"
#include "text_scene.h"

using tarrow_test::renderer_session;
using tarrow_test::rgba;

int main(int argc, char** argv)
{
    const bool shapes = argc == 3 && std::string(argv[1]) == "--shapes";
    const bool text = argc == 3 && std::string(argv[2]) == "text";
    if (argc != 2 && !shapes && !text) {
        fprintf(stderr, "usage: renderer_test_scene [--shapes] OUTPUT.png | renderer_test_scene OUTPUT.png text\n");
        return 2;
    }
    // The session changes directory.
    const std::string output = std::filesystem::absolute(argv[shapes ? 2 : 1]).string();
    renderer_session session;
    if (!session.load()) {
        fprintf(stderr, "renderer_test_scene: render_module did not start\n");
        return 1;
    }
    if (shapes) {
        tarrow_test::build_shapes_scene(session);
    } else if (text) {
        tarrow_test::build_text_scene(session);
    } else {
        tarrow_test::build_test_scene(session);
    }
    const std::vector<rgba> frame = session.frame(2);
    if (!tarrow_test::screenshot_write_png(output.c_str(), frame, 800, 600)) {
        fprintf(stderr, "renderer_test_scene: cannot write %s\n", output.c_str());
        return 1;
    }
    return 0;
}
