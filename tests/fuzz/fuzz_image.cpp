// Fuzzes the decoding of image files, which games and their mods ship:
// whatever the bytes, the checks and the decoder stay inside their buffers,
// and a decoded image is width x height RGBA pixels, every byte of which
// can be read, with no side past the texture limit given.
#include <stddef.h>
#include <stdint.h>

#include "image_file.h"

namespace {

void check(bool condition)
{
    if (!condition) {
        __builtin_trap();
    }
}

/* Small enough that the largest image the fuzzer may be given to decode
 * stays within its memory limit and time. */
constexpr uint32_t k_max_side = 2048;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    image_pixels image{};
    const char* reason = nullptr;
    const image_file_result result = image_file_decode(data, size, k_max_side, &image, &reason);
    if (result != IMAGE_FILE_DECODED) {
        check(image.rgba == nullptr && reason != nullptr);
        return 0;
    }
    check(image.rgba != nullptr && image.width >= 1 && image.height >= 1);
    check(image.width <= k_max_side && image.height <= k_max_side);
    // Reading every byte lets the sanitizer see a buffer shorter than it says.
    unsigned sum = 0;
    const size_t bytes = size_t{image.width} * image.height * 4;
    for (size_t i = 0; i < bytes; ++i) {
        sum += image.rgba[i];
    }
    check(sum <= bytes * 255);
    image_pixels_free(&image);
    check(image.rgba == nullptr);
    return 0;
}
