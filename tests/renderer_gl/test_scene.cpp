// Builds the renderer test scene through the renderer's services only.
#include "test_scene.h"

namespace tarrow_test {

// Places the shapes, sprite and captions that the renderer tests look for, at positions given in
// whole pixels and converted to the renderer's coordinates on the way. One builder makes lasting
// objects and hands their ids back in a struct; the other draws a collection of 2D shapes between
// a begin and an end call, then adds a caption and returns nothing. Both take their rectangles
// from the header's constants, so a position changed there moves the drawing too. The sprite's
// image is generated in memory, row by row from the top.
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
    // No + 1 on the far corner here, unlike the fills below: the outline runs through the centres
    // of columns x0 and x1 themselves.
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
    // Lies wholly inside the sprite's rectangle (columns 250..549 within 200..599), so any yellow
    // in the picture means the sprite failed to cover it.
    scene.hidden_box = pixel_box(session, k_hidden_rect, 0xFFFF00FFu);
    scene.title_box = pixel_box(session, k_title_rect);
    scene.quit_box = pixel_box(session, k_quit_rect);
    // Never positioned or sized here: k_sprite_rect describes where a new square sprite lands by
    // default.
    scene.sprite = session.sprite_from_memory(quarters_image(), k_quarters_size, k_quarters_size);
    scene.group = session.text_group(k_font_path, 9);
    session.load_character_set(scene.group, nullptr);
    scene.title_text = caption(session, scene.group, k_title_rect, L"Tarrow");
    scene.play_text = session.text(scene.group, false, edge_x(k_play_x), edge_y(k_play_top), L"Play");
    scene.quit_text = caption(session, scene.group, k_quit_rect, L"Quit");
    return scene;
}

namespace {

// Adds a fill of columns x0..x1 and rows y0..y1 (whole pixels) to the open
// collection, its corners rounded by radius pixels.
void fill_pixels(renderer_session& session, const pixel_rect& r, uint32_t colour, float radius = 0.0f)
{
    // x1 and y1 are inclusive, so the far border is one further on: columns 80..179 span borders
    // 80 to 180, 100 pixels wide and centred on border 130.
    float x = (edge_x(r.x0) + edge_x(r.x1 + 1)) * 0.5f;
    float y = (edge_y(r.y0) + edge_y(r.y1 + 1)) * 0.5f;
    float w = edge_x(r.x1 + 1) - edge_x(r.x0);
    float h = edge_y(r.y1 + 1) - edge_y(r.y0);
    session.call("renderer_gl.fill_rounded_box_2d", {&x, &y, &w, &h, &radius, &colour});
}

// An outline on the pixel borders around columns x0..x1 and rows y0..y1:
// each border's line takes the pixel right of or above it, so the outline
// covers column x0 and row y0, and column x1 + 1 and row y1 + 1 just past.
void outline_pixels(renderer_session& session, const pixel_rect& r, uint32_t colour)
{
    float x1 = edge_x(r.x0), y1 = edge_y(r.y0), x2 = edge_x(r.x1 + 1), y2 = edge_y(r.y1 + 1);
    session.call("renderer_gl.box_2d", {&x1, &y1, &x2, &y2, &colour});
}

}

void build_shapes_scene(renderer_session& session)
{
    session.call("renderer_gl.shapes_2d_begin");
    fill_pixels(session, {40, 40, 759, 559}, 0xFFFFFF20u, 24.0f); // the panel
    for (size_t i = 0; i < 4; ++i) {
        // Radii of 0, 10, 20 and 30 pixels, so the first swatch keeps square corners.
        fill_pixels(session, k_swatch_rects[i], k_swatch_colours[i], 10.0f * static_cast<float>(i));
    }
    for (const pixel_rect& r : k_swatch_rects) {
        // Grown by 4 pixels: the first swatch's outline covers columns 76 and 184, clear of the
        // next one's at 196.
        outline_pixels(session, {r.x0 - 4, r.y0 - 4, r.x1 + 4, r.y1 + 4}, 0xFFFFFFFFu);
    }
    const uint32_t discs[] = {0xFF000080u, 0x00FF0080u, 0x0000FF80u};
    for (size_t i = 0; i < 3; ++i) {
        const int cx = k_disc_centres[i][0];
        const int cy = k_disc_centres[i][1];
        // The - 1 makes the square 120 pixels wide, twice the radius, so rounding its corners
        // leaves a circle centred on border cx: 160..279 for cx = 220.
        fill_pixels(session, {cx - k_disc_radius, cy - k_disc_radius, cx + k_disc_radius - 1, cy + k_disc_radius - 1},
                    discs[i], static_cast<float>(k_disc_radius));
    }
    uint32_t grid = 0xC0C0C0FFu;
    // 180 is the grid's width and height, so ten lines run each way, the last on the far border.
    for (int step = 0; step <= 180; step += 20) {
        float x = edge_x(k_grid_rect.x0 + step), y = edge_y(k_grid_rect.y0 + step);
        float left = edge_x(k_grid_rect.x0), right = edge_x(k_grid_rect.x1);
        float bottom = edge_y(k_grid_rect.y0), top = edge_y(k_grid_rect.y1);
        session.call("renderer_gl.line_2d", {&x, &bottom, &x, &top, &grid});
        session.call("renderer_gl.line_2d", {&left, &y, &right, &y, &grid});
    }
    float d1 = edge_x(k_grid_rect.x0), d2 = edge_y(k_grid_rect.y0), d3 = edge_x(k_grid_rect.x1),
          d4 = edge_y(k_grid_rect.y1);
    // Service arguments go by address, so even a constant colour needs a variable.
    uint32_t orange = 0xFF8000FFu;
    session.call("renderer_gl.line_2d", {&d1, &d2, &d3, &d4, &orange});
    session.call("renderer_gl.shapes_2d_end");

    const uint32_t group = session.text_group(k_font_path, 14);
    session.load_character_set(group, nullptr);
    session.text(group, false, edge_x(80), edge_y(500), L"Filled shapes and crisp lines");
}

} // namespace tarrow_test
