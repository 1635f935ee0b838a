// Fuzzes the UTF-8 decoder that menu captions and text services go through.
// Whatever the bytes, every code point decoded is a Unicode scalar value
// (no surrogate, none past U+10FFFF), the count agrees with utf8_length, a
// smaller buffer holds a prefix of the same code points, the decoder never
// reads past the terminating zero, and re-encoding the code points as UTF-8
// and decoding again gives them back unchanged.
#include <stddef.h>
#include <stdint.h>
#include <string.h>
#include <wchar.h>

#include <string>
#include <vector>

#include "tarrow/string.h" /* free_string */
#include "utf8.h"

namespace {

void check(bool condition)
{
    if (!condition) {
        __builtin_trap();
    }
}

std::string encode(const std::vector<wchar_t>& code_points)
{
    std::string out;
    for (wchar_t w : code_points) {
        char bytes[4];
        out.append(bytes, utf8_encode(static_cast<uint32_t>(w), bytes));
    }
    return out;
}

std::vector<wchar_t> decode(const std::string& text)
{
    std::vector<wchar_t> out(utf8_length(text.c_str()) + 1);
    const size_t count = utf8_decode_into(text.c_str(), out.data(), out.size());
    check(count + 1 == out.size() && out[count] == L'\0');
    out.resize(count);
    return out;
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    /* The text up to the first zero byte, as a caller hands it over. */
    const std::string text(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), size));
    const std::vector<wchar_t> code_points = decode(text);
    check(code_points.size() <= text.size());
    for (wchar_t w : code_points) {
        const uint32_t c = static_cast<uint32_t>(w);
        check(c != 0 && c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF));
    }
    /* Decoded step by step over the bytes, the same code points. */
    size_t at = 0;
    for (wchar_t w : code_points) {
        check(at < text.size() && utf8_next(text.data(), text.size(), &at) == static_cast<uint32_t>(w));
    }
    check(at == text.size());

    if (!code_points.empty()) {
        std::vector<wchar_t> prefix(code_points.size());
        check(utf8_decode_into(text.c_str(), prefix.data(), prefix.size()) == code_points.size() - 1);
        check(wmemcmp(prefix.data(), code_points.data(), code_points.size() - 1) == 0);
    }
    check(decode(encode(code_points)) == code_points);

    wchar_t* wide = utf8_to_wide(text.c_str());
    check(wide != nullptr && wcslen(wide) == code_points.size() &&
          wmemcmp(wide, code_points.data(), code_points.size()) == 0);
    free_string(wide);
    return 0;
}
