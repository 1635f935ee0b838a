// Tiny TrueType fonts written byte by byte; see tiny_font.h.
#include "tiny_font.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace tarrow_test {

namespace {

void u16(std::string& out, uint32_t v) { out += {char(v >> 8), char(v)}; }
void u32(std::string& out, uint32_t v)
{
    u16(out, v >> 16);
    u16(out, v & 0xFFFF);
}

uint32_t crc32(const std::string& bytes)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

// A colour strike ("sbix") for 38 pixels an em, the menu's 9 points at 300
// dpi, whose glyph 1 is a PNG of side x side pixels: its header, then the
// start of its image data, which FreeType reads only after it has made room
// for the whole image.
std::string sbix_strike(uint32_t side)
{
    std::string header = "IHDR";
    u32(header, side);
    u32(header, side);
    header += {8, 6, 0, 0, 0}; // 8-bit RGBA
    std::string png = "\x89PNG\r\n\x1a\n";
    u32(png, 13);
    png += header;
    u32(png, crc32(header));
    u32(png, 0);
    png += "IDAT";
    std::string glyph(4, '\0'); // no origin offset
    glyph += "png " + png;
    std::string table;
    for (uint16_t v : {1, 1}) {
        u16(table, v); // version, flags
    }
    for (uint32_t v : {1u, 12u}) {
        u32(table, v); // one strike, right after these
    }
    u16(table, 38);
    u16(table, 72);
    for (uint32_t v : {16u, 16u, 16u + static_cast<uint32_t>(glyph.size())}) {
        u32(table, v); // glyph 0 has no picture
    }
    return table + glyph;
}

}

std::string square_font(uint16_t units_per_em, int16_t half, uint32_t png_side, uint16_t parts)
{
    const uint16_t h = static_cast<uint16_t>(half);
    const uint16_t minus_h = static_cast<uint16_t>(-half);
    std::string glyf;
    for (uint16_t v : {uint16_t{1}, minus_h, minus_h, h, h, uint16_t{3}, uint16_t{0}}) {
        u16(glyf, v); // one contour, its box, its last point, no instructions
    }
    glyf += std::string(4, '\x01'); // four points on the outline, given as 16-bit steps
    const int16_t xs[] = {static_cast<int16_t>(-half), static_cast<int16_t>(2 * half), 0, static_cast<int16_t>(-2 * half)};
    const int16_t ys[] = {static_cast<int16_t>(-half), 0, static_cast<int16_t>(2 * half), 0};
    for (int16_t d : xs) {
        u16(glyf, static_cast<uint16_t>(d));
    }
    for (int16_t d : ys) {
        u16(glyf, static_cast<uint16_t>(d));
    }
    const uint32_t square_end = static_cast<uint32_t>(glyf.size());
    const uint16_t glyphs = parts > 0 ? 3 : 2;
    if (parts > 0) {
        for (uint16_t v : {uint16_t{0xFFFF}, minus_h, minus_h, h, h}) {
            u16(glyf, v); // a composite, its box
        }
        for (uint16_t i = 0; i < parts; ++i) {
            u16(glyf, i + 1 < parts ? 0x22 : 0x02); // offsets as x, y bytes; more to come
            u16(glyf, 1);
            u16(glyf, 0);
        }
    }
    std::string head, hhea, maxp, hmtx, loca, cmap, post;
    for (uint32_t v : {0x10000u, 0x10000u, 0u, 0x5F0F3CF5u}) {
        u32(head, v);
    }
    u16(head, 0);
    u16(head, units_per_em);
    head += std::string(16, '\0'); // created, modified
    for (uint16_t v : {minus_h, minus_h, h, h, uint16_t{0}, uint16_t{8}, uint16_t{2}, uint16_t{1}, uint16_t{0}}) {
        u16(head, v); // box, style, smallest size, direction, long offsets, glyph format
    }
    u32(hhea, 0x10000);
    for (uint16_t v : {h, minus_h, uint16_t{0}, uint16_t(2 * half), uint16_t{0}, minus_h, h, uint16_t{1}}) {
        u16(hhea, v);
    }
    hhea += std::string(14, '\0');
    u16(hhea, glyphs); // an advance for every glyph
    u32(maxp, 0x10000);
    for (uint16_t v : {glyphs, uint16_t(4 * std::max<uint16_t>(parts, 1)), uint16_t{1}, uint16_t(4 * parts),
                       uint16_t(parts > 0 ? 1 : 0), uint16_t{1}, uint16_t{0}, uint16_t{0}, uint16_t{0}, uint16_t{0},
                       uint16_t{0}, uint16_t{0}, parts, uint16_t(parts > 0 ? 1 : 0)}) {
        u16(maxp, v);
    }
    for (uint16_t i = 0; i < glyphs; ++i) {
        u16(hmtx, i == 0 ? 0 : uint16_t(2 * half));
        u16(hmtx, i == 0 ? 0 : minus_h);
    }
    for (uint32_t v : {0u, 0u, square_end}) {
        u32(loca, v); // glyph 0 empty, glyph 1 the square
    }
    if (parts > 0) {
        u32(loca, static_cast<uint32_t>(glyf.size()));
    }
    for (uint16_t v : {0, 1, 3, 10}) {
        u16(cmap, v);
    }
    u32(cmap, 12);
    u16(cmap, 13); // many characters to one glyph
    u16(cmap, 0);
    for (uint32_t v : {28u, 0u, 1u, 32u, 0x2FFu, parts > 0 ? 2u : 1u}) {
        u32(cmap, v);
    }
    u32(post, 0x30000);
    post += std::string(28, '\0');
    const std::string sbix = png_side > 0 ? sbix_strike(png_side) : "";
    std::vector<std::pair<const char*, const std::string*>> tables = {
        {"cmap", &cmap}, {"glyf", &glyf}, {"head", &head}, {"hhea", &hhea},
        {"hmtx", &hmtx}, {"loca", &loca}, {"maxp", &maxp}, {"post", &post}};
    if (png_side > 0) {
        tables.emplace_back("sbix", &sbix);
    }
    std::string font, body;
    u32(font, 0x10000);
    for (uint16_t v : {uint16_t(tables.size()), uint16_t{128}, uint16_t{3}, uint16_t(tables.size() * 16 - 128)}) {
        u16(font, v);
    }
    for (const auto& [tag, data] : tables) {
        font += tag;
        u32(font, 0); // FreeType does not check the sums
        u32(font, static_cast<uint32_t>(12 + 16 * tables.size() + body.size()));
        u32(font, static_cast<uint32_t>(data->size()));
        body += *data + std::string((4 - data->size() % 4) % 4, '\0');
    }
    return font + body;
}

} // namespace tarrow_test
