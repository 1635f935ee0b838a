/* The benchmark scenes shared by the Tarrow scene module and the peer
 * programs: the menu scene's button grid, captions and sprite placement,
 * the moving-sprites scene's paths and frames, the frame meter and the one
 * result line every program prints. */
#ifndef TARROW_BENCH_SCENE_H
#define TARROW_BENCH_SCENE_H

#include <stddef.h>
#include <stdint.h>

namespace bench {

/* Window every program opens, in pixels. */
constexpr uint32_t k_window_width = 800;
constexpr uint32_t k_window_height = 600;

/* The menu's caption font: 9 points at 300 dots per inch (a 37.5-pixel em). */
constexpr uint32_t k_font_points = 9;
constexpr uint32_t k_font_dpi = 300;

/* Tarrow's clear colour, (0, 0, 0.4, 0) as bytes. */
constexpr uint8_t k_clear_blue = 102;

struct scene_config {
    uint32_t buttons = 10;
    uint32_t sprites = 0;
    uint32_t warmup = 30;  /* frames presented before the measurement starts (at least 1) */
    uint32_t frames = 200; /* frames measured */
    uint32_t samples = 4;  /* multisampling, as Tarrow draws its frames */
    const char* font = "ttf/DejaVuSans.ttf";
    const char* image = "sprite.png";
    const char* variant = ""; /* program-specific drawing variant */
    /* The menu-file workloads' texts, drawn by the peers' own text objects,
     * are this many times the menu's font size (0.5: Tarrow's drawn size).
     * The grid scene's captions are laid out as Tarrow lays them out. */
    float caption_scale = 0.5f;
    /* Texts that change: this many counter lines, each showing a new string
     * every counter_hold frames (a score and a timer). */
    uint32_t counters = 0;
    uint32_t counter_hold = 1;
    /* The moving-sprites scene instead of the menu scene when above 0: this
     * many sprites of the sheet (see scene_moving_sprite). */
    uint32_t moving = 0;
    const char* sheet = "sheet.png";
    /* The scene's time in seconds stays here when 0 or more (a still
     * picture, drawn anew every frame); else it starts at 0 and advances
     * scene_time_step() per presented frame. */
    float time = -1.0f;
    /* Only write the moving-sprites scene's sheet to this file and end. */
    const char* write_sheet = nullptr;
    /* Only write the menu scene's sprite image to this file and end. */
    const char* write_image = nullptr;
    /* Workloads of menus (see scene_write_menu): the menu scene's buttons
     * and labels come from this menu file instead of the grid... */
    const char* menu = nullptr;
    /* ...showing its start screen, or, when above 0, its first two screens
     * in turn, each for this many frames, from the first_screen'th (0 or 1). */
    uint32_t screen_hold = 0;
    uint32_t first_screen = 0;
    /* Frames per second at most (the program's own way of capping); 0: uncapped. */
    uint32_t frame_cap = 0;
    /* Only write a menu file of the grid's buttons on this many screens
     * (1 or 2) to write_menu and end. */
    const char* write_menu = nullptr;
    uint32_t menu_screens = 1;
};

/* A rectangle in window space (x and y from -1 to +1, y up): centre and full size. */
struct box {
    float x;
    float y;
    float width;
    float height;
};

/* Button number index (0-based) of a scene with count buttons: a grid of
 * near-square cells filling the window, each button 80% of its cell. */
box scene_button(uint32_t index, uint32_t count);

/* Caption of button number index (0-based): "Button <index + 1>". */
void scene_caption(uint32_t index, char* out, size_t size);

/* The string counter line index (0-based) shows at frame (counted from 0):
 * "Score <n> Time <mm:ss.t>" with the frame as a 60 Hz clock; it changes
 * every hold frames. */
void scene_counter_text(uint32_t index, uint32_t frame, uint32_t hold, char* out, size_t size);

/* Where counter line index starts: x is its left edge, y the top of its
 * line, in window space (lines 0.1 apart from the top left corner down). */
box scene_counter_place(uint32_t index);

/* The drawn size of the counters: the menu's font at Tarrow's drawn size, each
 * glyph pixel of a 9-point, 300-dpi rendering half a window pixel each way. */
constexpr float k_counter_scale = 0.5f;

/* The characters a text group of Tarrow's renders into its atlas unless
 * told otherwise; the tallest of them sets where a caption's glyphs hang
 * from the line's top. */
extern const char k_caption_character_set[];

/* One glyph of a caption as its program's font library renders it at the
 * menu's size (9 points, 300 dpi), in that rendering's pixels: the bitmap's
 * width and rows, how far its top row lies above the baseline (whole
 * pixels), and the pixels the pen moves on after it besides Tarrow's
 * gap (kerning). A space has no bitmap. */
struct caption_glyph {
    float width;
    float rows;
    float bearing_y;
    float kerning;
    bool space;
};

/* A rectangle in window pixels (origin top left, y down). */
struct pixel_rect {
    float left;
    float top;
    float width;
    float height;
};

/* Lays out a caption as Tarrow's text layout does: every glyph pixel of a
 * rendering at the menu's size drawn glyph_scale window pixels each way
 * (Tarrow: 0.5, half a window pixel), the pen moving on by each glyph's
 * width and kerning, plus 1.5 window pixels (10 after a space), the whole
 * line (its last gap included) centred on centre_x when centred (else
 * starting there), and each glyph hung from line_top by max_top (the
 * tallest bearing_y of k_caption_character_set) less its own bearing_y.
 * centre_x and line_top are in window pixels; out gets one rectangle per
 * glyph (a space's is empty). A text drawn size times the menu's size (a
 * label of size * 9 points; glyph_scale includes it) has its gaps size
 * times as wide. Returns the line's width in window pixels. */
float scene_caption_layout(const caption_glyph* glyphs, size_t count, float max_top, float glyph_scale,
                           float centre_x, float line_top, bool centred, pixel_rect* out, float size = 1.0f);

/* Window pixels per rendered pixel of a glyph: Tarrow draws its 37.5-pixel
 * em at half size. */
constexpr float k_glyph_scale = 0.5f;

/* The pixel columns and rows (from the top, inclusive) a button's 1-pixel
 * outline covers, as Tarrow places its lines: each corner moved to the
 * middle of the pixel it lies in. */
struct outline_pixels {
    int left;
    int top;
    int right;
    int bottom;
};
outline_pixels scene_outline(const box& b);

/* Caption of button number index (0-based) on screen number screen of a
 * menu file written by scene_write_menu: "Button <index + 1>" on the
 * first, "Option <index + 1>" on the second. */
void scene_screen_caption(uint32_t screen, uint32_t index, char* out, size_t size);

/* The name of screen number screen (0-based) of such a menu file: "a", "b". */
const char* scene_screen_name(uint32_t screen);

/* Writes the menu file "bench" of screens screens (1 or 2), each of the
 * grid's buttons buttons (scene_button, scene_screen_caption), starting
 * with the first; false when it cannot. */
bool scene_write_menu(const char* path, uint32_t buttons, uint32_t screens);

/* Where every sprite is drawn, in window space. */
box scene_sprite();

/* The moving-sprites scene's sheet: k_sheet_frames frames of
 * k_frame_pixels square in one row. */
constexpr uint32_t k_sheet_frames = 4;
constexpr uint32_t k_frame_pixels = 32;

/* The sheet's pixel (x, y), rows from the top, of the
 * k_sheet_frames * k_frame_pixels by k_frame_pixels image: frame f is a soft
 * disc of its own colour shaded across, inside a transparent border of one
 * pixel. Bytes red, green, blue, alpha. */
void scene_sheet_pixel(uint32_t x, uint32_t y, uint8_t out[4]);
/* Writes the sheet as an RGBA PNG file; false when it cannot. */
bool scene_write_sheet(const char* path);

/* The menu scene's sprite image: k_image_pixels square, every texel of its
 * own colour and an alpha from 96 to 255. */
constexpr uint32_t k_image_pixels = 64;
/* The image's pixel (x, y), rows from the top: bytes red, green, blue, alpha. */
void scene_image_pixel(uint32_t x, uint32_t y, uint8_t out[4]);
/* Writes the image as an RGBA PNG file; false when it cannot. */
bool scene_write_image(const char* path);

/* Seconds the moving-sprites scene advances per presented frame (a float,
 * as Tarrow's animation clock is stepped by one; summed as a double). */
constexpr float scene_time_step() { return 1.0f / 60.0f; }

/* Frames per second at which moving sprite number index animates. */
float scene_sprite_fps(uint32_t index);

/* Moving sprite number index (0-based) at scene time t: its centre in
 * window space and the sheet frame it shows. Every sprite is drawn
 * k_frame_pixels square, in ascending index, alpha blended. The frame is
 * whole frames elapsed at its rate, counted as Tarrow's animation counts
 * them, wrapped round the sheet. */
struct moving_sprite {
    float x;
    float y;
    uint32_t frame;
};
moving_sprite scene_moving_sprite(uint32_t index, double t);

/* The scene time of the first frame of config. */
inline double scene_start_time(const scene_config& config) { return config.time >= 0.0f ? config.time : 0.0; }
/* The scene time of the frame after one at t. */
inline double scene_next_time(const scene_config& config, double t)
{
    return config.time >= 0.0f ? t : t + static_cast<double>(scene_time_step());
}

/* Window space to pixels (origin top left, y down). */
inline float scene_pixel_x(float x) { return (x + 1.0f) * 0.5f * static_cast<float>(k_window_width); }
inline float scene_pixel_y(float y) { return (1.0f - y) * 0.5f * static_cast<float>(k_window_height); }

/* Parses --buttons=N --sprites=S --warmup=W --frames=K --samples=M --font=F
 * --image=I --variant=V --caption-scale=C --counters=T --counter-hold=H
 * --moving=N --sheet=F --time=T --write-sheet=F --write-image=F --menu=F --screen-hold=H
 * --first-screen=S --frame-cap=R --write-menu=F --menu-screens=S into config; the strings
 * point into argv. On a bad argument prints the usage to stderr and returns
 * false. */
bool scene_parse_args(int argc, char** argv, scene_config& config);

uint64_t scene_monotonic_ns();

/* Counts presented frames: call frame_presented() once after every buffer
 * swap. It notes the time of the first frame, starts the clocks after the
 * warm-up and returns true once the measured frames are done; report() then
 * prints the result line. */
class frame_meter {
public:
    explicit frame_meter(const scene_config& config);
    bool frame_presented();
    bool done() const { return m_presented >= m_end; }
    /* One line on stdout:
     * "tarrow-bench program=P variant=V buttons=N sprites=S warmup=W frames=K
     *  counters=T moving=M cpu_ns_per_frame=... thread_cpu_ns_per_frame=... wall_ns_per_frame=...
     *  first_frame_ns=<CLOCK_MONOTONIC after the first swap> vmhwm_kb=..." */
    void report(const char* program) const;

private:
    const scene_config& m_config;
    uint32_t m_presented = 0;
    uint32_t m_start;
    uint32_t m_end;
    uint64_t m_first_frame_ns = 0;
    uint64_t m_cpu_ns[2] = {0, 0};
    uint64_t m_thread_ns[2] = {0, 0};
    uint64_t m_wall_ns[2] = {0, 0};
};

}

#endif
