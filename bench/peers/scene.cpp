/* The benchmark scene's layout, argument parsing and frame meter, shared by
 * every program of the comparison so that all draw and measure alike. */
#include "scene.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

namespace bench {
namespace {

uint64_t clock_ns(clockid_t id)
{
    timespec ts{};
    clock_gettime(id, &ts);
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
    if (end == text || *end != '\0' || !(value > 0.0f && value <= 4.0f)) {
        return false;
    }
    out = value;
    return true;
}

void usage(const char* program)
{
    fprintf(stderr,
            "Usage: %s [--buttons=N] [--sprites=S] [--warmup=W] [--frames=K] [--samples=M] [--font=FILE] [--image=FILE] "
            "[--variant=NAME] [--caption-scale=SCALE] [--counters=T] [--counter-hold=H]\n",
            program);
}

}

box scene_button(uint32_t index, uint32_t count)
{
    const double aspect = static_cast<double>(k_window_width) / k_window_height;
    uint32_t columns = static_cast<uint32_t>(ceil(sqrt(count * aspect)));
    if (columns == 0) {
        columns = 1;
    }
    uint32_t rows = (count + columns - 1) / columns;
    if (rows == 0) {
        rows = 1;
    }
    const float cell_width = 2.0f / static_cast<float>(columns);
    const float cell_height = 2.0f / static_cast<float>(rows);
    const uint32_t column = index % columns;
    const uint32_t row = index / columns;
    return box{-1.0f + (static_cast<float>(column) + 0.5f) * cell_width,
               1.0f - (static_cast<float>(row) + 0.5f) * cell_height, cell_width * 0.8f, cell_height * 0.8f};
}

void scene_caption(uint32_t index, char* out, size_t size) { snprintf(out, size, "Button %u", index + 1); }

void scene_counter_text(uint32_t index, uint32_t frame, uint32_t hold, char* out, size_t size)
{
    const uint32_t tick = frame / (hold > 0 ? hold : 1);
    const uint32_t tenths = tick / 6; /* 60 ticks a second */
    snprintf(out, size, "Score %u Time %02u:%02u.%u", tick * 10 + index, tenths / 600 % 100, tenths / 10 % 60,
             tenths % 10);
}

box scene_counter_place(uint32_t index)
{
    return box{-0.95f, 0.95f - 0.1f * static_cast<float>(index), 0.0f, 0.0f};
}

/* The renderer gives a sprite of a square image the size (1, 1) at (0, 0),
 * which its sprite shader draws over the middle half of the window each way. */
box scene_sprite() { return box{0.0f, 0.0f, 1.0f, 1.0f}; }

bool scene_parse_args(int argc, char** argv, scene_config& config)
{
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        const char* eq = strchr(arg, '=');
        if (strncmp(arg, "--", 2) != 0 || eq == nullptr) {
            usage(argv[0]);
            return false;
        }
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
            ok = parse_count(value, config.counter_hold) && config.counter_hold > 0;
        } else {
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
    const int slot = m_presented == m_start ? 0 : m_presented == m_end ? 1 : -1;
    if (slot >= 0) {
        m_cpu_ns[slot] = clock_ns(CLOCK_PROCESS_CPUTIME_ID);
        m_thread_ns[slot] = clock_ns(CLOCK_THREAD_CPUTIME_ID);
        m_wall_ns[slot] = scene_monotonic_ns();
    }
    return done();
}

void frame_meter::report(const char* program) const
{
    const double frames = m_config.frames > 0 ? static_cast<double>(m_config.frames) : 1.0;
    printf("tarrow-bench program=%s variant=%s buttons=%u sprites=%u warmup=%u frames=%u samples=%u counters=%u "
           "cpu_ns_per_frame=%.0f "
           "thread_cpu_ns_per_frame=%.0f wall_ns_per_frame=%.0f first_frame_ns=%llu vmhwm_kb=%llu\n",
           program, m_config.variant[0] != '\0' ? m_config.variant : "-", m_config.buttons, m_config.sprites,
           m_start, m_config.frames, m_config.samples, m_config.counters, static_cast<double>(m_cpu_ns[1] - m_cpu_ns[0]) / frames,
           static_cast<double>(m_thread_ns[1] - m_thread_ns[0]) / frames,
           static_cast<double>(m_wall_ns[1] - m_wall_ns[0]) / frames,
           static_cast<unsigned long long>(m_first_frame_ns), static_cast<unsigned long long>(vmhwm_kb()));
    fflush(stdout);
}

}
