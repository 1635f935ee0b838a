// Draws game/menu/join/join.png, the picture the renderer shows behind the
// menu: a translucent frame with corner medallions around a fully clear
// middle, so the button boxes and captions stay untouched. Deterministic:
// the same bytes on every run.
#include <math.h>
#include <stdint.h>
#include <stdio.h>

#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h> // PNG encoder (libstb-dev)

namespace {

const int k_size = 512;

struct colour {
    float r, g, b, a;
};

float smoothstep(float edge0, float edge1, float x)
{
    float t = (x - edge0) / (edge1 - edge0);
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    return t * t * (3.0f - 2.0f * t);
}

// 1 inside [from, to], fading out over `soft` on both sides.
float band(float x, float from, float to, float soft)
{
    return smoothstep(from - soft, from, x) * (1.0f - smoothstep(to, to + soft, x));
}

// Paints c over what is there with coverage k (straight alpha).
void over(colour& dst, colour c, float k)
{
    const float a = c.a * k;
    const float out_a = a + dst.a * (1.0f - a);
    if (out_a <= 0.0f) {
        return;
    }
    dst.r = (c.r * a + dst.r * dst.a * (1.0f - a)) / out_a;
    dst.g = (c.g * a + dst.g * dst.a * (1.0f - a)) / out_a;
    dst.b = (c.b * a + dst.b * dst.a * (1.0f - a)) / out_a;
    dst.a = out_a;
}

colour pixel(float u, float v)
{
    colour out = {0, 0, 0, 0};
    const float edge = fminf(fminf(u, 1.0f - u), fminf(v, 1.0f - v));
    const float soft = 1.5f / k_size;

    // The frame: teal at the outside turning violet inwards.
    const float t = smoothstep(0.02f, 0.075f, edge);
    const colour frame = {0.16f + 0.30f * t, 0.62f - 0.38f * t, 0.78f + 0.10f * t, 0.50f};
    over(out, frame, band(edge, 0.025f, 0.07f, 0.01f));

    // Fine diagonal hatching inside the frame.
    const float stripe = fmodf((u + v) * 48.0f, 1.0f);
    over(out, colour{0.85f, 0.92f, 1.0f, 0.18f},
         band(edge, 0.032f, 0.063f, soft) * band(stripe, 0.45f, 0.55f, 0.04f));

    // Two gold rules, outside and inside the frame.
    const colour gold = {0.93f, 0.76f, 0.36f, 0.85f};
    over(out, gold, band(edge, 0.014f, 0.018f, soft));
    over(out, gold, band(edge, 0.08f, 0.085f, soft));

    // A medallion in each corner: gold ring around a deep blue disc.
    const float cu = u < 0.5f ? 0.05f : 0.95f;
    const float cv = v < 0.5f ? 0.05f : 0.95f;
    const float r = hypotf(u - cu, v - cv);
    over(out, colour{0.10f, 0.14f, 0.42f, 0.80f}, 1.0f - smoothstep(0.034f - soft, 0.034f, r));
    over(out, gold, band(r, 0.034f, 0.042f, soft));
    over(out, gold, 1.0f - smoothstep(0.011f - soft, 0.011f, r));
    return out;
}

uint8_t byte(float x)
{
    const float clamped = x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x);
    return static_cast<uint8_t>(lroundf(clamped * 255.0f));
}

}

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
        return 2;
    }
    std::vector<uint8_t> rgba(static_cast<size_t>(k_size) * k_size * 4);
    for (int y = 0; y < k_size; ++y) {
        for (int x = 0; x < k_size; ++x) {
            const colour c = pixel((x + 0.5f) / k_size, (y + 0.5f) / k_size);
            uint8_t* p = &rgba[(static_cast<size_t>(y) * k_size + x) * 4];
            const bool clear = c.a < 0.5f / 255.0f;
            p[0] = clear ? 0 : byte(c.r);
            p[1] = clear ? 0 : byte(c.g);
            p[2] = clear ? 0 : byte(c.b);
            p[3] = byte(c.a);
        }
    }
    if (stbi_write_png(argv[1], k_size, k_size, 4, rgba.data(), k_size * 4) == 0) {
        fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
