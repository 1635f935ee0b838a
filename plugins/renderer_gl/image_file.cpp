/* Image files are outside input: a game's mods ship them. stb_image, as
 * Debian packages it, trusts some of what a file says, so the checks here
 * read those parts first, the way the decoder will, and keep such files
 * from it. The decoder finds the format from the bytes, not the name. */
#include "image_file.h"

#include <limits.h>

/* The decoder is private to this file: its functions are static here, so
 * that a test or tool that decodes images itself keeps its own copy. */
#define STB_IMAGE_STATIC
#define STBI_NO_STDIO
/* A texture's side is a 16-bit value (and smaller on any GPU). */
#define STBI_MAX_DIMENSIONS 65535
#include "stb_image_decoder.h"

namespace {

/* The file as the decoder reads it, from its first byte: past the end a
 * read gives 0 and moves no further. */
stbi__context reader_of(const uint8_t* bytes, int length)
{
    stbi__context file;
    stbi__start_mem(&file, bytes, length);
    return file;
}

/* The decoder takes a file for a JPEG when it opens with the start-of-image
 * marker: 0xFF, any more 0xFF, then 0xD8 (a TGA may start with 0xFF too). */
bool read_as_jpeg(const uint8_t* bytes, int length)
{
    int at = 0;
    while (at < length && bytes[at] == 0xFF) {
        ++at;
    }
    return at > 0 && at < length && bytes[at] == 0xD8;
}

/* Whether a "define Huffman tables" segment whose length starts at `at`
 * lists more codes in one table than the decoder's table holds (256), which
 * it would write past that table; tables_read counts the tables read. */
bool huffman_segment_overflows(const uint8_t* bytes, int length, int at, int* tables_read)
{
    stbi__context segment = reader_of(bytes, length);
    stbi__skip(&segment, at);
    int left = stbi__get16be(&segment) - 2;
    while (left > 0) {
        ++*tables_read;
        const int kind = stbi__get8(&segment);
        if ((kind >> 4) > 1 || (kind & 15) > 3) {
            return false; /* the decoder stops at such a table */
        }
        int codes = 0;
        for (int code_length = 0; code_length < 16; ++code_length) {
            codes += stbi__get8(&segment);
        }
        if (codes > 256) {
            return true;
        }
        for (int code = 0; code < codes; ++code) {
            stbi__get8(&segment);
        }
        left -= 17 + codes;
    }
    return false;
}

/* Why a JPEG's Huffman tables must not reach the decoder, or null. The
 * decoder reads a segment wherever a 0xFF byte is followed by the marker
 * 0xC4, in the headers and between scans, so every such pair is checked.
 * The tables read are bounded, so a file made of such pairs costs time
 * linear in its size. */
const char* jpeg_refusal(const uint8_t* bytes, int length)
{
    const int most_tables = length / 8 + 1024;
    int tables_read = 0;
    for (int i = 1; i < length; ++i) {
        if (bytes[i] != 0xC4 || bytes[i - 1] != 0xFF) {
            continue;
        }
        if (huffman_segment_overflows(bytes, length, i + 1, &tables_read)) {
            return "a JPEG Huffman table lists more than 256 codes";
        }
        if (tables_read > most_tables) {
            return "too many JPEG Huffman tables";
        }
    }
    return nullptr;
}

/* Why a PNM header must not reach the decoder, or null. The decoder takes
 * "P5" and "P6" for binary PGM and PPM; their header is read with its own
 * reader: width, height and largest sample value, each after white space
 * and '#' comments. It adds up each number in an int with no check, so one
 * past INT_MAX is refused; a largest value past 255 means 16-bit samples,
 * which this decoder converts within a buffer sized for 8. */
const char* pnm_refusal(const uint8_t* bytes, int length)
{
    if (length < 2 || bytes[0] != 'P' || (bytes[1] != '5' && bytes[1] != '6')) {
        return nullptr;
    }
    stbi__context header = reader_of(bytes, length);
    stbi__skip(&header, 2);
    char c = static_cast<char>(stbi__get8(&header));
    int largest = 0;
    for (int number = 0; number < 3; ++number) {
        stbi__pnm_skip_whitespace(&header, &c);
        int value = 0;
        while (!stbi__at_eof(&header) && stbi__pnm_isdigit(c)) {
            const int digit = c - '0';
            if (value > (INT_MAX - digit) / 10) {
                return "a PNM header number too large for the decoder";
            }
            value = value * 10 + digit;
            c = static_cast<char>(stbi__get8(&header));
        }
        largest = value;
    }
    return largest > 255 ? "a PNM file of 16-bit samples" : nullptr;
}

/* Why an HDR file must not reach the decoder, or null. A run-length row
 * that the file ends inside would keep the decoder's row loop reading
 * counts of 0 past the end, making no progress, for ever. The rows are
 * walked as the decoder walks them, with its own reader, counting only. */
const char* hdr_refusal(const uint8_t* bytes, int length)
{
    stbi__context file = reader_of(bytes, length);
    int width = 0;
    int height = 0;
    int channels = 0;
    if (stbi__hdr_info(&file, &width, &height, &channels) == 0 || width < 8 || width >= 32768) {
        return nullptr; /* not HDR, or rows without run lengths: past the end they read zeros */
    }
    for (int row = 0; row < height; ++row) {
        const int first = stbi__get8(&file);
        const int second = stbi__get8(&file);
        const int high = stbi__get8(&file);
        if (first != 2 || second != 2 || (high & 0x80) != 0) {
            return nullptr; /* the decoder reads the rest without run lengths */
        }
        if (((high << 8) | stbi__get8(&file)) != width) {
            return nullptr; /* the decoder stops at such a row */
        }
        for (int component = 0; component < 4; ++component) {
            for (int done = 0; done < width;) {
                if (stbi__at_eof(&file)) {
                    return "an HDR file that ends inside a run-length row";
                }
                int count = stbi__get8(&file);
                const bool run = count > 128;
                count -= run ? 128 : 0;
                if (count > width - done) {
                    return nullptr; /* the decoder stops there */
                }
                for (int read = 0; read < (run ? 1 : count); ++read) {
                    stbi__get8(&file);
                }
                done += count;
            }
        }
    }
    return nullptr;
}

/* Why a PNG file must not reach the decoder, or null. The decoder makes
 * room for a data chunk of the length the chunk claims before it reads the
 * chunk: a file of a hundred bytes can ask for 4 GiB. A chunk, before the
 * end chunk, that claims more bytes than the file holds fails the decode
 * anyway, so it is refused first. Walked with the decoder's own reader. */
const char* png_refusal(const uint8_t* bytes, int length)
{
    stbi__context file = reader_of(bytes, length);
    if (stbi__check_png_header(&file) == 0) {
        return nullptr;
    }
    while (!stbi__at_eof(&file)) {
        const stbi__pngchunk chunk = stbi__get_chunk_header(&file);
        if (chunk.type == STBI__PNG_TYPE('I', 'E', 'N', 'D')) {
            return nullptr;
        }
        if (chunk.length > static_cast<uint32_t>(file.img_buffer_end - file.img_buffer)) {
            return "a PNG chunk longer than the file";
        }
        stbi__skip(&file, static_cast<int>(chunk.length));
        stbi__get32be(&file); /* its check sum */
    }
    return nullptr;
}

} // namespace

const char* image_file_refusal(const void* file, size_t size, uint32_t max_side)
{
    const auto* bytes = static_cast<const uint8_t*>(file);
    if (size > INT_MAX) {
        return "the file is larger than the decoder reads";
    }
    const int length = static_cast<int>(size);
    if (read_as_jpeg(bytes, length)) {
        if (const char* why = jpeg_refusal(bytes, length)) {
            return why;
        }
    }
    if (const char* why = pnm_refusal(bytes, length)) {
        return why;
    }
    if (const char* why = png_refusal(bytes, length)) {
        return why;
    }
    int width = 0;
    int height = 0;
    int channels = 0;
    if (stbi_info_from_memory(bytes, length, &width, &height, &channels) == 0 || width <= 0 || height <= 0) {
        return "not an image the decoder reads";
    }
    if (static_cast<uint32_t>(width) > max_side || static_cast<uint32_t>(height) > max_side) {
        return "a side longer than the largest texture";
    }
    return hdr_refusal(bytes, length);
}

image_file_result image_file_decode(const void* file, size_t size, uint32_t max_side, image_pixels* out,
                                    const char** reason)
{
    *out = image_pixels{};
    g_stbi_short_of_memory = false;
    const char* why = file != nullptr ? image_file_refusal(file, size, max_side) : "no file";
    image_file_result result = IMAGE_FILE_UNREADABLE;
    if (g_stbi_short_of_memory) {
        /* Reading the header, the decoder tries each format in turn, and
         * one that ran short counts as not the file's format. */
        result = IMAGE_FILE_NO_MEMORY;
        why = "out of memory";
    } else if (why == nullptr) {
        int width = 0;
        int height = 0;
        int channels = 0;
        stbi_uc* rgba = stbi_load_from_memory(static_cast<const stbi_uc*>(file), static_cast<int>(size), &width,
                                              &height, &channels, 4);
        if (rgba == nullptr) {
            result = g_stbi_short_of_memory ? IMAGE_FILE_NO_MEMORY : IMAGE_FILE_UNREADABLE;
            why = g_stbi_short_of_memory ? "out of memory" : stbi_failure_reason();
            why = why != nullptr ? why : "not an image the decoder reads";
        } else if (width <= 0 || height <= 0 || static_cast<uint32_t>(width) > max_side ||
                   static_cast<uint32_t>(height) > max_side) {
            /* The header read first said otherwise. */
            stbi_image_free(rgba);
            why = "a side longer than the largest texture";
        } else {
            *out = image_pixels{rgba, static_cast<uint32_t>(width), static_cast<uint32_t>(height)};
            result = IMAGE_FILE_DECODED;
        }
    }
    if (reason != nullptr) {
        *reason = why;
    }
    return result;
}

void image_pixels_free(image_pixels* image)
{
    stbi_image_free(image->rgba);
    *image = image_pixels{};
}
