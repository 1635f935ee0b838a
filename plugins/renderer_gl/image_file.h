/* Image files without GL: a file of the asset folders decoded with
 * stb_image into 8-bit RGBA, after checks that keep a crafted file from
 * reaching the parts of the decoder that write or read past their buffers. */
#ifndef RENDERER_GL_IMAGE_FILE_H
#define RENDERER_GL_IMAGE_FILE_H

#include <stddef.h>
#include <stdint.h>

/* A decoded image: width x height RGBA pixels, rows from the top down. */
struct image_pixels {
    unsigned char* rgba; /* owned; release with image_pixels_free */
    uint32_t width, height;
};

enum image_file_result {
    IMAGE_FILE_DECODED,
    IMAGE_FILE_UNREADABLE, /* not an image, damaged, or refused by the checks (see the reason) */
    IMAGE_FILE_NO_MEMORY,
};

/* Why the decoder must not be given file, null when it may: the file is
 * read as stb_image would take it (a JPEG Huffman table of more codes than
 * its table holds, a 16-bit PNM or a PNM header number past an int, an HDR
 * file ending inside a run-length row, a PNG chunk longer than the file, a
 * side past max_side, the largest texture, or no image it reads). */
const char* image_file_refusal(const void* file, size_t size, uint32_t max_side);
/* Decodes file, of any format stb_image reads, into *out unless
 * image_file_refusal refuses it; on anything but IMAGE_FILE_DECODED out is
 * left empty and *reason, when given, says why (a static text). */
image_file_result image_file_decode(const void* file, size_t size, uint32_t max_side, image_pixels* out,
                                    const char** reason);
/* Releases the pixels of image (none is fine) and empties it. */
void image_pixels_free(image_pixels* image);

#endif
