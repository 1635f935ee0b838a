// GL-free tests of image files: every format the decoder reads comes out
// as the pixels written, and the crafted files that would make it write or
// read past its buffers, or loop for ever, are refused before it sees them,
// each with its reason.
#include <gtest/gtest.h>

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fault_walk.h"
#include "hooked_realloc.h"
#include "image_file.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace {

using bytes = std::vector<uint8_t>;

constexpr uint32_t k_any_side = 65535;

void append(void* context, void* data, int size)
{
    auto* out = static_cast<bytes*>(context);
    out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

bytes text(const std::string& s) { return bytes(s.begin(), s.end()); }

bytes operator+(bytes a, const bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A 3 x 2 picture of six colours, opaque.
constexpr int k_w = 3;
constexpr int k_h = 2;
const uint8_t k_rgb[k_w * k_h * 3] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0, 0, 255, 255, 255, 0, 255};

// The decoded pixels' largest difference from k_rgb (alpha must be 255).
int largest_difference(const image_pixels& image)
{
    int largest = 0;
    for (int i = 0; i < k_w * k_h; ++i) {
        for (int c = 0; c < 3; ++c) {
            largest = std::max(largest, abs(image.rgba[i * 4 + c] - k_rgb[i * 3 + c]));
        }
        largest = std::max(largest, 255 - image.rgba[i * 4 + 3]);
    }
    return largest;
}

// k_rgb as a PNG.
bytes six_colours_png()
{
    bytes png;
    stbi_write_png_to_func(append, &png, k_w, k_h, 3, k_rgb, k_w * 3);
    return png;
}

// The start of a JPEG, its first Huffman table listing `codes` codes (16
// lengths of codes / 16 each), with room for them.
bytes jpeg_with_table_of(int codes, const bytes& before = {})
{
    bytes segment = {0xFF, 0xC4, 0, 0, 0x00};
    for (int length = 0; length < 16; ++length) {
        segment.push_back(static_cast<uint8_t>(codes / 16));
    }
    segment.resize(segment.size() + codes, 0x01);
    const size_t length = segment.size() - 2;
    segment[2] = static_cast<uint8_t>(length >> 8);
    segment[3] = static_cast<uint8_t>(length & 0xFF);
    return bytes{0xFF, 0xD8} + before + segment + bytes{0xFF, 0xD9};
}

TEST(ImageFile, EveryFormatDecodesToThePixelsWritten)
{
    std::vector<float> linear(std::begin(k_rgb), std::end(k_rgb));
    for (float& v : linear) {
        v /= 255.0f;
    }
    const bytes png = six_colours_png();
    bytes bmp, tga, jpg, hdr;
    ASSERT_NE(stbi_write_bmp_to_func(append, &bmp, k_w, k_h, 3, k_rgb), 0);
    ASSERT_NE(stbi_write_tga_to_func(append, &tga, k_w, k_h, 3, k_rgb), 0);
    ASSERT_NE(stbi_write_jpg_to_func(append, &jpg, k_w, k_h, 3, k_rgb, 100), 0);
    ASSERT_NE(stbi_write_hdr_to_func(append, &hdr, k_w, k_h, 3, linear.data()), 0);
    const bytes ppm = text("P6\n# six colours\n3 2\n255\n") + bytes(std::begin(k_rgb), std::end(k_rgb));
    // A TGA whose 255-byte ID field starts the file with 0xFF and holds what
    // would read as a bad JPEG Huffman table: not a JPEG, so not refused.
    bytes tga_with_id = tga;
    tga_with_id[0] = 255;
    bytes id = jpeg_with_table_of(272);
    id.resize(255, 0);
    tga_with_id.insert(tga_with_id.begin() + 18, id.begin(), id.end());
    const struct {
        const char* format;
        const bytes& file;
        int tolerance; // lossy formats: JPEG's colour sampling, HDR's shared exponent and 8-bit rounding
    } cases[] = {{"PNG", png, 0},  {"BMP", bmp, 0},   {"TGA", tga, 0}, {"TGA, 255-byte ID", tga_with_id, 0},
                 {"PPM", ppm, 0},  {"JPEG", jpg, 80}, {"HDR", hdr, 3}};
    for (const auto& c : cases) {
        image_pixels image{};
        const char* reason = nullptr;
        ASSERT_EQ(image_file_decode(c.file.data(), c.file.size(), k_any_side, &image, &reason), IMAGE_FILE_DECODED)
            << c.format << ": " << reason;
        EXPECT_EQ(image.width, uint32_t{k_w}) << c.format;
        EXPECT_EQ(image.height, uint32_t{k_h}) << c.format;
        EXPECT_LE(largest_difference(image), c.tolerance) << c.format;
        image_pixels_free(&image);
        EXPECT_EQ(image.rgba, nullptr);
    }
}

// An HDR image 8 pixels wide and one row high whose row is run-length
// coded: each of its four components one run of 8; `components` of them
// are there before the file ends.
bytes hdr_row_of(int components)
{
    bytes file = text("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 1 +X 8\n") + bytes{2, 2, 0, 8};
    const uint8_t values[4] = {128, 64, 32, 129};
    for (int c = 0; c < components; ++c) {
        file.push_back(128 + 8);
        file.push_back(values[c]);
    }
    return file;
}

// A PNG of the six colours whose data chunk claims 1 GiB.
bytes png_claiming_a_long_chunk()
{
    bytes png = six_colours_png();
    const std::string all(png.begin(), png.end());
    const size_t type = all.find("IDAT");
    if (type != std::string::npos && type >= 4) {
        png[type - 4] = 0x40;
    }
    return png;
}

TEST(ImageFile, CraftedFilesAreRefusedBeforeTheDecoderSeesThem)
{
    // An entropy-coded scan of stuffed bytes, after which a JPEG may define
    // more tables: the check reads them there too.
    const bytes scan = {0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x3F, 0x00, 0x12, 0xFF, 0x00, 0x34};
    const struct {
        const char* name;
        bytes file;
        const char* reason;
    } cases[] = {
        {"a Huffman table of 272 codes", jpeg_with_table_of(272), "more than 256 codes"},
        {"the same after a scan", jpeg_with_table_of(272, scan), "more than 256 codes"},
        {"16-bit PGM", text("P5\n1 1\n65535\n") + bytes{0, 0}, "16-bit"},
        {"16-bit PGM, a comment before its largest value", text("P5\n1 1\n# c\n65535\n") + bytes{0, 0}, "16-bit"},
        {"a PPM width past INT_MAX", text("P6\n2147483648 1\n255\n") + bytes(3, 0), "too large"},
        {"an HDR file ending inside a run-length row", hdr_row_of(2), "ends inside a run-length row"},
        {"a PNG data chunk claiming 1 GiB", png_claiming_a_long_chunk(), "chunk longer than the file"},
        {"no image", text("hello"), "not an image"},
    };
    for (const auto& c : cases) {
        EXPECT_NE(std::string(image_file_refusal(c.file.data(), c.file.size(), k_any_side) ?: "")
                      .find(c.reason),
                  std::string::npos)
            << c.name;
        image_pixels image{};
        const char* reason = nullptr;
        EXPECT_EQ(image_file_decode(c.file.data(), c.file.size(), k_any_side, &image, &reason),
                  IMAGE_FILE_UNREADABLE)
            << c.name;
        EXPECT_EQ(image.rgba, nullptr) << c.name;
        EXPECT_NE(std::string(reason).find(c.reason), std::string::npos) << c.name << ": " << reason;
    }
    // Their well-formed neighbours pass the checks: a table of 256 codes
    // (that file is then refused only for having no frame), the largest
    // width the decoder's int holds (refused only for its size), a number
    // with leading zeros, and a whole run-length row.
    const bytes full_table = jpeg_with_table_of(256);
    EXPECT_STREQ(image_file_refusal(full_table.data(), full_table.size(), k_any_side),
                 "not an image the decoder reads");
    const bytes largest_width = text("P6\n2147483647 1\n255\n");
    EXPECT_STREQ(image_file_refusal(largest_width.data(), largest_width.size(), k_any_side),
                 "a side longer than the largest texture");
    const bytes leading_zeros = text("P5 0000000001 1 255 \x80");
    EXPECT_EQ(image_file_refusal(leading_zeros.data(), leading_zeros.size(), k_any_side), nullptr);
    const bytes whole_row = hdr_row_of(4);
    image_pixels image{};
    const char* reason = nullptr;
    ASSERT_EQ(image_file_decode(whole_row.data(), whole_row.size(), k_any_side, &image, &reason), IMAGE_FILE_DECODED)
        << reason;
    EXPECT_EQ(image.width, 8u);
    image_pixels_free(&image);
}

TEST(ImageFile, ASideLongerThanTheLargestTextureIsRefused)
{
    const bytes png = six_colours_png();
    image_pixels image{};
    const char* reason = nullptr;
    EXPECT_EQ(image_file_decode(png.data(), png.size(), k_w - 1, &image, &reason), IMAGE_FILE_UNREADABLE);
    EXPECT_NE(std::string(reason).find("largest texture"), std::string::npos) << reason;
    ASSERT_EQ(image_file_decode(png.data(), png.size(), k_w, &image, &reason), IMAGE_FILE_DECODED) << reason;
    image_pixels_free(&image);
}

TEST(ImageFile, ADecodeShortOfMemorySaysSoAndKeepsNothing)
{
    const bytes png = six_colours_png();
    int short_of_memory = 0;
    image_pixels image{};
    image_file_result result = IMAGE_FILE_UNREADABLE;
    tarrow_test::walk_failures(
        [] {}, [&] { result = image_file_decode(png.data(), png.size(), k_any_side, &image, nullptr); },
        [&](const tarrow_test::FaultRun& run) {
            // The decoder gets by without some of its blocks.
            if (result == IMAGE_FILE_DECODED) {
                EXPECT_EQ(largest_difference(image), 0) << "allocation " << run.n;
            } else {
                EXPECT_EQ(result, IMAGE_FILE_NO_MEMORY) << "allocation " << run.n;
                EXPECT_EQ(image.rgba, nullptr) << "allocation " << run.n;
                ++short_of_memory;
            }
            image_pixels_free(&image);
        });
    EXPECT_GT(short_of_memory, 0);
}

TEST(ImageFile, TheDecodersGrownBlocksKeepTheirBytesAndReadZeroPastThem)
{
    // A freed block of the grown size, dirty, for the allocator to hand out again.
    void* dirty = memory_malloc(512);
    ASSERT_NE(dirty, nullptr);
    memset(dirty, 0xCD, 512);
    free(dirty);
    auto* block = static_cast<uint8_t*>(memory_malloc(4));
    ASSERT_NE(block, nullptr);
    memset(block, 0xAB, 4);
    auto* grown = static_cast<uint8_t*>(hooked_realloc(block, 4, 512, true));
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(std::count(grown, grown + 4, 0xAB), 4);
    EXPECT_EQ(std::count(grown + 4, grown + 512, 0), 508);
    auto* shrunk = static_cast<uint8_t*>(hooked_realloc(grown, 512, 2, true));
    ASSERT_NE(shrunk, nullptr);
    EXPECT_EQ(std::count(shrunk, shrunk + 2, 0xAB), 2);
    free(shrunk);
}

} // namespace
