// Builds the renderer test scene through the renderer's services only.
#include "test_scene.h"

namespace tarrow_test {

std::vector<rgba> quarters_image()
{
    const rgba red = {255, 0, 0, 255};
    const rgba green = {0, 255, 0, 255};
    const rgba blue = {0, 0, 255, 255};
    const rgba white = {255, 255, 255, 255};
    std::vector<rgba> image(k_quarters_size * k_quarters_size);
    const int half = k_quarters_size / 2;
    for (int row = 0; row < k_quarters_size; ++row) {
        for (int column = 0; column < k_quarters_size; ++column) {
            image[row * k_quarters_size + column] =
                row < half ? (column < half ? red : green) : (column < half ? blue : white);
        }
    }
    return image;
}

uint32_t pixel_box(renderer_session& session, const pixel_rect& r, uint32_t colour)
{
    return session.box(pixel_x(r.x0), pixel_y(r.y0), pixel_x(r.x1), pixel_y(r.y1), colour);
}

namespace {

// A caption as the menu places it: centred, 0.02 above the button's centre.
uint32_t caption(renderer_session& session, uint32_t group, const pixel_rect& r, const wchar_t* string)
{
    const float centre_x = (pixel_x(r.x0) + pixel_x(r.x1)) * 0.5f;
    const float centre_y = (pixel_y(r.y0) + pixel_y(r.y1)) * 0.5f;
    return session.text(group, true, centre_x, centre_y + 0.02f, string);
}

}

test_scene build_test_scene(renderer_session& session)
{
    test_scene scene{};
    scene.frame_box = pixel_box(session, k_frame_rect);
    scene.hidden_box = pixel_box(session, k_hidden_rect, 0xFFFF00FFu);
    scene.title_box = pixel_box(session, k_title_rect);
    scene.quit_box = pixel_box(session, k_quit_rect);
    scene.sprite = session.sprite_from_memory(quarters_image(), k_quarters_size, k_quarters_size);
    scene.group = session.text_group(k_font_path, 9);
    session.load_character_set(scene.group, nullptr);
    scene.title_text = caption(session, scene.group, k_title_rect, L"Tarrow");
    scene.play_text = session.text(scene.group, false, edge_x(k_play_x), edge_y(k_play_top), L"Play");
    scene.quit_text = caption(session, scene.group, k_quit_rect, L"Quit");
    return scene;
}

} // namespace tarrow_test
