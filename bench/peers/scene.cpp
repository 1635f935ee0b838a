/* The benchmark scene's layout, argument parsing and frame meter, shared by
 * every program of the comparison so that all draw and measure alike. */
#include "scene.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <zlib.h> /* the sheet's PNG: compress, crc32 */

#include <vector>

namespace bench {
namespace {

uint64_t clock_ns(clockid_t id)
{
    timespec ts{};
    clock_gettime(id, &ts);
    // The seconds are widened before the multiplication, so that the product is formed in 64 bits.
    return static_cast<uint64_t>(ts.tv_sec) * 1000000000u + static_cast<uint64_t>(ts.tv_nsec);
}

/* Peak resident set from /proc/self/status, in kB; 0 when unreadable. */
uint64_t vmhwm_kb()
{
    FILE* f = fopen("/proc/self/status", "r");
    if (f == nullptr) {
        return 0;
    }
    char line[256];
    unsigned long long kb = 0;
    // Stops at the first line that matches; the space in the pattern takes any run of blanks or
    // tabs. Without such a line kb keeps its 0.
    while (fgets(line, sizeof line, f) != nullptr) {
        if (sscanf(line, "VmHWM: %llu kB", &kb) == 1) {
            break;
        }
    }
    fclose(f);
    return kb;
}

bool parse_count(const char* text, uint32_t& out)
{
    char* end = nullptr;
    const unsigned long value = strtoul(text, &end, 10);
    // strtoul by itself skips leading blanks and takes a sign, wrapping "-1" to a huge number, so
    // the first character must be a digit; that refuses an empty text too. The end test refuses
    // "12x", and a number too large for strtoul comes back as its maximum, which the limit
    // refuses.
    if (text[0] < '0' || text[0] > '9' || *end != '\0' || value > 1000000u) {
        return false;
    }
    out = static_cast<uint32_t>(value);
    return true;
}

/* A scale from above 0 up to 4. */
bool parse_scale(const char* text, float& out)
{
    char* end = nullptr;
    const float value = strtof(text, &end);
    // The range is tested as a negated "inside", because strtof reads "nan" and each comparison
    // with NaN is false: written as "outside" tests, NaN would pass.
    if (end == text || *end != '\0' || !(value > 0.0f && value <= 4.0f)) {
        return false;
    }
    out = value;
    return true;
}

/* A scene time from 0 to a million seconds. */
bool parse_time(const char* text, float& out)
{
    char* end = nullptr;
    const float value = strtof(text, &end);
    if (end == text || *end != '\0' || !(value >= 0.0f && value <= 1e6f)) {
        return false;
    }
    out = value;
    return true;
}

/* The menu workloads' arguments; false when key is none of them. */
bool parse_menu_arg(const char* key, size_t key_len, const char* value, scene_config& config, bool& ok)
{
    // key is not terminated at key_len, the "=value" follows it, so the lengths are compared as
    // well. Otherwise the key "menu" would also match the start of "menu-screens".
    auto is = [&](const char* name) { return strlen(name) == key_len && strncmp(key, name, key_len) == 0; };
    if (is("menu")) {
        config.menu = value;
    } else if (is("screen-hold")) {
        ok = parse_count(value, config.screen_hold);
    } else if (is("first-screen")) {
        ok = parse_count(value, config.first_screen) && config.first_screen < 2;
    } else if (is("frame-cap")) {
        ok = parse_count(value, config.frame_cap) && config.frame_cap <= 1000;
    } else if (is("write-menu")) {
        config.write_menu = value;
    } else if (is("menu-screens")) {
        ok = parse_count(value, config.menu_screens) && config.menu_screens >= 1 && config.menu_screens <= 2;
    } else {
        return false;
    }
    return true;
}

void usage(const char* program)
{
    fprintf(stderr,
            "Usage: %s [--buttons=N] [--sprites=S] [--warmup=W] [--frames=K] [--samples=M] [--font=FILE] [--image=FILE] "
            "[--variant=NAME] [--caption-scale=SCALE] [--counters=T] [--counter-hold=H] [--moving=N] [--sheet=FILE] "
            "[--time=SECONDS] [--write-sheet=FILE] [--write-image=FILE] [--menu=FILE] [--screen-hold=H] "
            "[--first-screen=0|1] [--frame-cap=FPS] [--write-menu=FILE] [--menu-screens=1|2]\n",
            program);
}

}

box scene_button(uint32_t index, uint32_t count)
{
    const double aspect = static_cast<double>(k_window_width) / k_window_height;
    // Columns in proportion to the square root of count times aspect make the cells roughly square
    // in pixels. A count of 0 gives 0 columns, which is raised to 1 before the divisions below.
    uint32_t columns = static_cast<uint32_t>(ceil(sqrt(count * aspect)));
    if (columns == 0) {
        columns = 1;
    }
    // Rounded up, so that a last row only partly filled still counts: 10 buttons in 4 columns give
    // 13 / 4 = 3 rows.
    uint32_t rows = (count + columns - 1) / columns;
    if (rows == 0) {
        rows = 1;
    }
    const float cell_width = 2.0f / static_cast<float>(columns);
    const float cell_height = 2.0f / static_cast<float>(rows);
    const uint32_t column = index % columns;
    const uint32_t row = index / columns;
    // The box is given by its centre, with y upwards, so row 0 is at the top. With 4 columns a
    // cell is 0.5 wide: column 0 has its centre at -1 + 0.25 = -0.75 and its button is 0.4 wide,
    // the other fifth being the gap.
    return box{-1.0f + (static_cast<float>(column) + 0.5f) * cell_width,
               1.0f - (static_cast<float>(row) + 0.5f) * cell_height, cell_width * 0.8f, cell_height * 0.8f};
}

void scene_caption(uint32_t index, char* out, size_t size) { snprintf(out, size, "Button %u", index + 1); }

void scene_counter_text(uint32_t index, uint32_t frame, uint32_t hold, char* out, size_t size)
{
    // The text changes once every hold frames, and a hold of 0 counts as 1. Frame 4000 with hold 1
    // and index 2 gives tick 4000 and 666 tenths: "Score 40002 Time 01:06.6". The minutes wrap
    // after 99.
    const uint32_t tick = frame / (hold > 0 ? hold : 1);
    const uint32_t tenths = tick / 6; /* 60 ticks a second */
    snprintf(out, size, "Score %u Time %02u:%02u.%u", tick * 10 + index, tenths / 600 % 100, tenths / 10 % 60,
             tenths % 10);
}

box scene_counter_place(uint32_t index)
{
    // Lines run down from the top in steps of 0.1, so index 19 is at -0.95 and index 20 would
    // already be below the window. The size stays 0: only the position counts.
    return box{-0.95f, 0.95f - 0.1f * static_cast<float>(index), 0.0f, 0.0f};
}

const char k_caption_character_set[] =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890 +-*/!?'^\"$%&()[]{}#@~,.";

float scene_caption_layout(const caption_glyph* glyphs, size_t count, float max_top, float glyph_scale,
                           float centre_x, float line_top, bool centred, pixel_rect* out, float size)
{
    /* Tarrow adds its gaps in window units (two across the window): 3 and
     * 20 of them per 800 pixels are 1.5 and 10 pixels. */
    const float gap = 1.5f * size;
    const float space = 10.0f * size;
    // A first pass adds up the advances, since a centred line needs its whole width before the
    // first glyph can be placed. It must advance exactly as the second pass does. Two glyphs 10
    // wide at scale and size 1, without kerning, make 23, the gap after the last one included;
    // centred on 100 they start at 88.5 and 100.
    float total = 0.0f;
    for (size_t i = 0; i < count; ++i) {
        total += (glyphs[i].space ? space : glyphs[i].width * glyph_scale + gap) + glyphs[i].kerning * glyph_scale;
    }
    float pen = centred ? centre_x - total * 0.5f : centre_x;
    for (size_t i = 0; i < count; ++i) {
        const caption_glyph& g = glyphs[i];
        if (g.space) {
            // A space still gets an empty rectangle, so that out[i] belongs to glyphs[i]
            // throughout; out needs room for count entries.
            out[i] = pixel_rect{pen, line_top, 0.0f, 0.0f};
            pen += space + g.kerning * glyph_scale;
            continue;
        }
        // Lowering each glyph by what its bearing lacks of max_top puts all on one baseline: with
        // max_top 10 and scale 1, a bearing of 7 starts 3 pixels below line_top.
        out[i] = pixel_rect{pen, line_top + (max_top - g.bearing_y) * glyph_scale, g.width * glyph_scale,
                            g.rows * glyph_scale};
        pen += g.width * glyph_scale + gap + g.kerning * glyph_scale;
    }
    return total;
}

outline_pixels scene_outline(const box& b)
{
    /* Tarrow's corners in window units as the menu computes them, then
     * each one's pixel as its line placement finds it (a 1/64 pixel of
     * slack below a pixel's edge), GL's rows counted from the bottom. */
    const float x1 = b.x - b.width * 0.5f;
    const float y1 = b.y - b.height * 0.5f;
    const float x2 = b.x + b.width * 0.5f;
    const float y2 = b.y + b.height * 0.5f;
    auto column = [](float x) {
        // The slack catches coordinates that rounding left just short of an edge: 99.99 becomes
        // 100.005 and gives pixel 100, while 99.9 still gives 99.
        return static_cast<int>(floor((double{x} + 1.0) * 0.5 * k_window_width + 1.0 / 64.0));
    };
    auto row = [](float y) {
        const int from_bottom = static_cast<int>(floor((double{y} + 1.0) * 0.5 * k_window_height + 1.0 / 64.0));
        return static_cast<int>(k_window_height) - 1 - from_bottom;
    };
    // Rows count downwards here while y counts upwards, so the upper edge y2 gives the first row
    // and y1 the last.
    return outline_pixels{column(x1), row(y2), column(x2), row(y1)};
}

void scene_screen_caption(uint32_t screen, uint32_t index, char* out, size_t size)
{
    snprintf(out, size, "%s %u", screen == 0 ? "Button" : "Option", index + 1);
}

const char* scene_screen_name(uint32_t screen) { return screen == 0 ? "a" : "b"; }

bool scene_write_menu(const char* path, uint32_t buttons, uint32_t screens)
{
    FILE* f = fopen(path, "w");
    if (f == nullptr) {
        return false;
    }
    // The start screen's name must stay the one scene_screen_name gives for screen 0, as
    // menu_file_read looks it up by name.
    fprintf(f, "name: bench\nstart_screen: a\nscreens:\n");
    char caption[32];
    // At most two screens are written, there being two names. Both use the same grid of buttons
    // and differ in name and captions.
    for (uint32_t s = 0; s < screens && s < 2; ++s) {
        fprintf(f, "  - name: %s\n    buttons:\n", scene_screen_name(s));
        for (uint32_t i = 0; i < buttons; ++i) {
            const box b = scene_button(i, buttons);
            scene_screen_caption(s, i, caption, sizeof caption);
            /* %.9g: the floats read back as they were written. */
            fprintf(f, "      - text: %s\n        position: {x: %.9g, y: %.9g}\n        size: {x: %.9g, y: %.9g}\n",
                    caption, b.x, b.y, b.width, b.height);
        }
    }
    // fclose writes out what is still buffered, so a failure of that last write is reported too.
    return fclose(f) == 0;
}

/* The renderer gives a sprite of a square image the size (1, 1) at (0, 0),
 * which its sprite shader draws over the middle half of the window each way. */
box scene_sprite() { return box{0.0f, 0.0f, 1.0f, 1.0f}; }

void scene_sheet_pixel(uint32_t x, uint32_t y, uint8_t out[4])
{
    static const uint8_t colours[k_sheet_frames][3] = {{255, 90, 40}, {60, 220, 90}, {70, 120, 255}, {240, 220, 60}};
    const uint32_t frame = (x / k_frame_pixels) % k_sheet_frames;
    const uint32_t fx = x % k_frame_pixels;
    const uint32_t fy = y % k_frame_pixels;
    const double centre = (k_frame_pixels - 1) * 0.5;
    const double r = hypot(fx - centre, fy - centre);
    const double edge = centre - 1.0; /* the disc fades out over 3 pixels to here */
    // Full inside, nothing from edge outwards, and linear between: 1.5 pixels inside edge gives a
    // cover of 0.5.
    const double cover = r >= edge ? 0.0 : r <= edge - 3.0 ? 1.0 : (edge - r) / 3.0;
    // The alpha of these outermost pixels would be 0 anyway, as they lie at least centre away from
    // the middle. The test makes their colour black as well, whereas other pixels outside the disc
    // keep the frame's colour under an alpha of 0.
    const bool border = fx == 0 || fy == 0 || fx == k_frame_pixels - 1 || fy == k_frame_pixels - 1;
    const double shade = 0.55 + 0.45 * fx / (k_frame_pixels - 1);
    for (int c = 0; c < 3; ++c) {
        out[c] = border ? 0 : static_cast<uint8_t>(lround(colours[frame][c] * shade));
    }
    out[3] = border ? 0 : static_cast<uint8_t>(lround(255.0 * cover));
}

namespace {

/* An 8-bit RGBA PNG of width x height pixels from pixel(x, y, out). */
bool write_png(const char* path, uint32_t width, uint32_t height, void (*pixel)(uint32_t, uint32_t, uint8_t*))
{
    // The picture as PNG wants it before compression: each row is one filter byte and then 4 bytes
    // a pixel, so 2 x 2 pixels take 2 * (1 + 8) = 18 bytes.
    std::vector<uint8_t> rows;
    for (uint32_t y = 0; y < height; ++y) {
        rows.push_back(0); /* no filter */
        for (uint32_t x = 0; x < width; ++x) {
            uint8_t p[4];
            pixel(x, y, p);
            rows.insert(rows.end(), p, p + 4);
        }
    }
    // Starts as the worst-case size, and compress replaces it with the size really used. IDAT must
    // therefore be written with packed_size, not packed.size().
    uLongf packed_size = compressBound(rows.size());
    std::vector<uint8_t> packed(packed_size);
    if (compress(packed.data(), &packed_size, rows.data(), rows.size()) != Z_OK) {
        return false;
    }
    FILE* f = fopen(path, "wb");
    if (f == nullptr) {
        return false;
    }
    // A chunk is its length, its kind, its data and a checksum, with numbers in big-endian order.
    // The length counts the data alone; the checksum covers kind and data but not the length.
    auto chunk = [f](const char* kind, const uint8_t* data, uint32_t size) {
        const uint8_t length[4] = {uint8_t(size >> 24), uint8_t(size >> 16), uint8_t(size >> 8), uint8_t(size)};
        fwrite(length, 1, 4, f);
        fwrite(kind, 1, 4, f);
        if (size > 0) {
            fwrite(data, 1, size, f);
        }
        uLong crc = crc32(crc32(0, reinterpret_cast<const Bytef*>(kind), 4), data, size);
        const uint8_t sum[4] = {uint8_t(crc >> 24), uint8_t(crc >> 16), uint8_t(crc >> 8), uint8_t(crc)};
        fwrite(sum, 1, 4, f);
    };
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    fwrite(signature, 1, 8, f);
    // Width and height are written with their low 16 bits only, so neither may exceed 65535; 300
    // becomes 0, 0, 1, 44.
    const uint8_t header[13] = {0, 0, uint8_t(width >> 8), uint8_t(width), 0, 0, uint8_t(height >> 8), uint8_t(height),
                                8, 6, 0, 0, 0}; /* 8-bit RGBA */
    chunk("IHDR", header, 13);
    chunk("IDAT", packed.data(), static_cast<uint32_t>(packed_size));
    // IEND has no data, but its pointer must not be null: zlib's crc32 given a null buffer returns
    // its starting value and would lose the sum over the kind.
    chunk("IEND", header, 0);
    return fclose(f) == 0;
}

}

bool scene_write_sheet(const char* path)
{
    return write_png(path, k_sheet_frames * k_frame_pixels, k_frame_pixels, scene_sheet_pixel);
}

void scene_image_pixel(uint32_t x, uint32_t y, uint8_t out[4])
{
    // Red and green wrap every 64 pixels, as the cast keeps the low byte: x = 63 gives 252 and x =
    // 64 gives 0. Alpha runs from 96 to 96 + 159 = 255, so no pixel is fully transparent.
    out[0] = static_cast<uint8_t>(x * 4);
    out[1] = static_cast<uint8_t>(y * 4);
    out[2] = static_cast<uint8_t>(255 - x * 2);
    out[3] = static_cast<uint8_t>(96 + (x ^ y) % 160);
}

bool scene_write_image(const char* path) { return write_png(path, k_image_pixels, k_image_pixels, scene_image_pixel); }

// Rates run from 6 to 10 frames a second and repeat every 5 sprites.
float scene_sprite_fps(uint32_t index) { return static_cast<float>(6 + index % 5); }

moving_sprite scene_moving_sprite(uint32_t index, double t)
{
    /* Each on a Lissajous path of its own over most of the window. */
    const double i = index;
    // The remainders give neighbouring sprites different speeds, ax from 0.5 to 0.896 and ay from
    // 0.4 to 0.764. The place depends on index and t alone, so programs asking for the same time
    // get the same picture.
    const double ax = 0.5 + 0.011 * (index % 37);
    const double ay = 0.4 + 0.013 * (index % 29);
    moving_sprite m;
    m.x = static_cast<float>(0.88 * sin(t * ax + i * 0.7));
    m.y = static_cast<float>(0.85 * cos(t * ay + i * 1.3));
    /* As the renderer's animation counts frames: whole frames elapsed, less
     * a millionth of a frame of slack. */
    const double steps = floor(t * static_cast<double>(scene_sprite_fps(index)) + 1e-6);
    // The remainder is taken in double before the conversion, so that a large step count need not
    // fit 32 bits. Times before 0 show frame 0.
    m.frame = steps > 0.0 ? static_cast<uint32_t>(fmod(steps, k_sheet_frames)) : 0;
    return m;
}

bool scene_parse_args(int argc, char** argv, scene_config& config)
{
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        const char* eq = strchr(arg, '=');
        if (strncmp(arg, "--", 2) != 0 || eq == nullptr) {
            usage(argv[0]);
            return false;
        }
        // The argument starts with "--", so eq lies at least 2 characters in and the length cannot
        // go below 0: "--buttons=4" gives 9 - 2 = 7.
        const size_t key_len = static_cast<size_t>(eq - arg - 2);
        const char* key = arg + 2;
        const char* value = eq + 1;
        auto is = [&](const char* name) { return strlen(name) == key_len && strncmp(key, name, key_len) == 0; };
        bool ok = true;
        if (is("buttons")) {
            ok = parse_count(value, config.buttons);
        } else if (is("sprites")) {
            ok = parse_count(value, config.sprites);
        } else if (is("warmup")) {
            ok = parse_count(value, config.warmup);
        } else if (is("frames")) {
            ok = parse_count(value, config.frames);
        } else if (is("samples")) {
            ok = parse_count(value, config.samples);
        } else if (is("font")) {
            config.font = value;
        } else if (is("image")) {
            config.image = value;
        } else if (is("variant")) {
            config.variant = value;
        } else if (is("caption-scale")) {
            ok = parse_scale(value, config.caption_scale);
        } else if (is("counters")) {
            ok = parse_count(value, config.counters);
        } else if (is("counter-hold")) {
            // The value is stored before its range is checked, so config may hold a refused value
            // once this function has returned false.
            ok = parse_count(value, config.counter_hold) && config.counter_hold > 0;
        } else if (is("moving")) {
            ok = parse_count(value, config.moving);
        } else if (is("sheet")) {
            config.sheet = value;
        } else if (is("time")) {
            ok = parse_time(value, config.time);
        } else if (is("write-sheet")) {
            config.write_sheet = value;
        } else if (is("write-image")) {
            config.write_image = value;
        } else if (!parse_menu_arg(key, key_len, value, config, ok)) {
            ok = false;
        }
        if (!ok) {
            fprintf(stderr, "%s: bad argument \"%s\"\n", argv[0], arg);
            usage(argv[0]);
            return false;
        }
    }
    return true;
}

uint64_t scene_monotonic_ns() { return clock_ns(CLOCK_MONOTONIC); }

frame_meter::frame_meter(const scene_config& config)
    : m_config(config), m_start(config.warmup > 0 ? config.warmup : 1), m_end(m_start + config.frames)
{
}

bool frame_meter::frame_presented()
{
    ++m_presented;
    if (m_presented == 1) {
        m_first_frame_ns = scene_monotonic_ns();
    }
    // The clocks are read at two frames only. Warmup 60 and 600 frames read them after frames 60
    // and 660, which spans exactly 600 frames.
    const int slot = m_presented == m_start ? 0 : m_presented == m_end ? 1 : -1;
    if (slot >= 0) {
        m_cpu_ns[slot] = clock_ns(CLOCK_PROCESS_CPUTIME_ID);
        // This clock belongs to the calling thread, so both readings must come from the same
        // thread for their difference to mean anything; the process clock above adds up all
        // threads.
        m_thread_ns[slot] = clock_ns(CLOCK_THREAD_CPUTIME_ID);
        m_wall_ns[slot] = scene_monotonic_ns();
    }
    return done();
}

void frame_meter::report(const char* program) const
{
    // Keeps the divisions below from dividing by 0 when no frames were asked for.
    const double frames = m_config.frames > 0 ? static_cast<double>(m_config.frames) : 1.0;
    // The differences need both readings, so report belongs after the frame that ends the
    // measurement. warmup is printed as m_start, so a configured 0 appears as 1, and an empty
    // variant becomes "-" so that its field keeps a value.
    printf("tarrow-bench program=%s variant=%s buttons=%u sprites=%u warmup=%u frames=%u samples=%u counters=%u "
           "moving=%u cpu_ns_per_frame=%.0f "
           "thread_cpu_ns_per_frame=%.0f wall_ns_per_frame=%.0f first_frame_ns=%llu vmhwm_kb=%llu\n",
           program, m_config.variant[0] != '\0' ? m_config.variant : "-", m_config.buttons, m_config.sprites,
           m_start, m_config.frames, m_config.samples, m_config.counters, m_config.moving,
           static_cast<double>(m_cpu_ns[1] - m_cpu_ns[0]) / frames,
           static_cast<double>(m_thread_ns[1] - m_thread_ns[0]) / frames,
           static_cast<double>(m_wall_ns[1] - m_wall_ns[0]) / frames,
           static_cast<unsigned long long>(m_first_frame_ns), static_cast<unsigned long long>(vmhwm_kb()));
    fflush(stdout);
}

}
