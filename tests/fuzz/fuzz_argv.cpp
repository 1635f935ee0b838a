// Fuzzes the call types and the argument vectors built from text. The input
// is lines: the return type name, the argument type names up to an empty
// line, then the argument strings. Each built vector is checked slot by slot
// against independent conversions, then typechecked and destroyed.
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

#include <string>
#include <vector>

#include "tarrow/dynamic_call.h"
#include "tarrow/ordered_vector.h"

namespace {

// Larger inputs are skipped. The limit also bounds the pairwise comparison of argument pointers,
// at 64 * 63 / 2 = 2016 pairs.
constexpr size_t k_max_arguments = 64;

// Traps rather than asserts, so a broken condition stops the fuzzer in every build, with or
// without NDEBUG.
void check(bool condition)
{
    if (!condition) {
        __builtin_trap();
    }
}

std::vector<std::string> split_lines(const uint8_t* data, size_t size)
{
    // Starting with one line means lines[0], the return type, exists even for empty input.
    std::vector<std::string> lines(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == '\n') {
            lines.emplace_back();
        } else if (data[i] != '\0') {
            // Zero bytes are dropped because the lines are later passed on as C strings, which
            // would end at the first one.
            lines.back().push_back(static_cast<char>(data[i]));
        }
    }
    return lines;
}

size_t width_of(call_type_code code)
{
    switch (code) {
    case TYPE_INT8:
    case TYPE_UINT8: return 1;
    case TYPE_INT16:
    case TYPE_UINT16: return 2;
    case TYPE_INT32:
    case TYPE_UINT32:
    case TYPE_FLOAT: return 4;
    default: return 8;
    }
}

// Depends on the order of the enum: the integer codes form one run from TYPE_INT8 to TYPE_UINTPTR.
bool is_integer(call_type_code code) { return code >= TYPE_INT8 && code <= TYPE_UINTPTR; }

// The 32-bit value of decimal text, saturated at the 32-bit limits.
int64_t expected_integer(const char* text)
{
    // Text without digits gives 0, and strtol saturates at the limits of long before the clamp
    // below: "99999999999" becomes 2147483647.
    const long value = strtol(text, nullptr, 10);
    return value < INT32_MIN ? INT32_MIN : value > INT32_MAX ? INT32_MAX : value;
}

bool inside(const void* p, void** block, uint32_t slots)
{
    return p >= static_cast<const void*>(block) && p < static_cast<const void*>(block + slots);
}

// The vector is one block of 2n slots: n argument pointers, then n value slots of 8 bytes. With n
// = 3, argument 1 is argv[1] and its value lies in argv[4].
void check_slot(const call_type_info* info, void** argv, uint32_t i, const char* text)
{
    const uint32_t n = info->argument_count;
    const call_type_code code = info->argument_types[i];
    uint8_t slot[8];
    memcpy(slot, &argv[n + i], sizeof(slot));

    if (code == TYPE_STRING || code == TYPE_WSTRING) {
        // The pointer slot holds a heap copy; the value slot stays zero.
        check(argv[i] != nullptr && !inside(argv[i], argv, 2 * n) && argv[i] != text);
        for (uint8_t byte : slot) {
            check(byte == 0);
        }
        const size_t len = strlen(text);
        if (code == TYPE_STRING) {
            check(strcmp(static_cast<const char*>(argv[i]), text) == 0);
        } else {
            const wchar_t* wide = static_cast<const wchar_t*>(argv[i]);
            check(wcslen(wide) == len);
            for (size_t k = 0; k < len; ++k) {
                // Each byte is widened by itself through signed char, with no multibyte decoding:
                // 0xE9 becomes -23.
                check(wide[k] == static_cast<wchar_t>(static_cast<signed char>(text[k])));
            }
        }
        return;
    }

    check(argv[i] == static_cast<void*>(&argv[n + i]));
    const size_t width = width_of(code);
    // Bytes of the slot beyond the type's width must be zero, not leftovers.
    for (size_t k = width; k < 8; ++k) {
        check(slot[k] == 0);
    }
    if (is_integer(code)) {
        const int64_t expected = expected_integer(text);
        int64_t stored = 0;
        memcpy(&stored, slot, width);
        // Only the low bytes count, so narrow types wrap: "300" as an 8-bit integer is 0x12C cut
        // to 0x2C, or 44. Width 8 is a case of its own because a shift by 64 bits is undefined.
        const uint64_t mask = width == 8 ? ~0ull : (1ull << (8 * width)) - 1;
        check((static_cast<uint64_t>(stored) & mask) == (static_cast<uint64_t>(expected) & mask));
    } else if (code == TYPE_FLOAT) {
        float stored;
        memcpy(&stored, slot, sizeof(stored));
        // Parsed as a double and then narrowed; strtof rounds once and could differ in the last
        // bit.
        const float expected = static_cast<float>(strtod(text, nullptr));
        // Comparing bytes tells -0 from 0, which == would not; NaNs match whatever their bits.
        check((isnan(stored) && isnan(expected)) || memcmp(&stored, &expected, sizeof(float)) == 0);
    } else {
        check(code == TYPE_DOUBLE);
        double stored;
        memcpy(&stored, slot, sizeof(stored));
        const double expected = strtod(text, nullptr);
        check((isnan(stored) && isnan(expected)) || memcmp(&stored, &expected, sizeof(double)) == 0);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The library reports refused types on stderr once per input; the fuzzer's
    // own output keeps the stream it captured at start-up.
    FILE* sink = fopen("/dev/null", "w");
    if (sink != nullptr) {
        stderr = sink;
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // types and texts hold pointers into these strings, so lines must stay unchanged until the
    // end.
    const std::vector<std::string> lines = split_lines(data, size);
    const std::string& ret = lines[0];
    std::vector<const char*> types;
    std::vector<const char*> texts;
    size_t line = 1;
    for (; line < lines.size() && !lines[line].empty(); ++line) {
        types.push_back(lines[line].c_str());
    }
    // Steps over the empty separator line. "int\nfloat\n\n2" gives return type int, one argument
    // type float and one text "2"; without a separator there are no texts.
    for (++line; line < lines.size(); ++line) {
        texts.push_back(lines[line].c_str());
    }
    if (types.size() > k_max_arguments || texts.size() > k_max_arguments) {
        return 0;
    }

    call_type_info* info = dynamic_call_create_type_info(ret.c_str(), static_cast<int32_t>(types.size()),
                                                         types.empty() ? nullptr : types.data());
    check(info != nullptr);
    check(info->argument_count == types.size());
    // The pointers must differ, as the type info keeps its own copy of the name.
    check(strcmp(info->return_type_str, ret.c_str()) == 0 && info->return_type_str != ret.c_str());
    check(info->return_type == dynamic_call_get_type_from_string(ret.c_str()));
    // Two separate conditions: an unknown return type sets only the flag, while an unknown or void
    // argument makes the vector refused. A void return type is neither.
    bool unknown = info->return_type == TYPE_UNKNOWN;
    bool refused = false;
    for (size_t i = 0; i < types.size(); ++i) {
        const call_type_code code = info->argument_types[i];
        check(code >= TYPE_UNKNOWN && code <= TYPE_WSTRING);
        check(code == dynamic_call_get_type_from_string(types[i]));
        check(strcmp(info->argument_type_strs[i], types[i]) == 0);
        unknown = unknown || code == TYPE_UNKNOWN;
        refused = refused || code == TYPE_UNKNOWN || code == TYPE_VOID;
    }
    check(info->has_unknown_type == (unknown ? 1 : 0));

    // The signature matches itself, and nothing else of another shape.
    const uint32_t n = info->argument_count;
    check(dynamic_call_do_typecheck(info, ret.c_str(), n, types.empty() ? nullptr : types.data()) == 1);
    check(dynamic_call_do_typecheck(info, nullptr, n, types.data()) == 0);
    // Type names are compared as exact text, so even a trailing space is a mismatch.
    check(dynamic_call_do_typecheck(info, (ret + " ").c_str(), n, types.data()) == 0);
    std::vector<const char*> longer = types;
    longer.push_back("int");
    check(dynamic_call_do_typecheck(info, ret.c_str(), n + 1, longer.data()) == 0);

    ordered_vector strings;
    ordered_vector_init_vector(&strings, sizeof(char*));
    for (const char* text : texts) {
        // The elements are the char pointers themselves, hence the address of text.
        check(ordered_vector_push(&strings, &text) == 1);
    }
    void** argv = dynamic_call_create_argument_vector_from_strings(info, &strings);
    // This form needs exactly as many texts as arguments; the set form below also accepts more.
    if (texts.size() != types.size() || refused) {
        check(argv == nullptr);
    } else {
        check(argv != nullptr);
        for (uint32_t i = 0; i < n; ++i) {
            check_slot(info, argv, i, texts[i]);
            // String copies are distinct from each other.
            for (uint32_t j = 0; j < i; ++j) {
                check(argv[i] != argv[j]);
            }
        }
        dynamic_call_destroy_argument_vector(info, argv);
    }

    // The set form on a caller's block, with the strings it must not over-read.
    if (texts.size() >= types.size()) {
        // Every slot starts as the non-null value 1, and the extra one at index 2n must still hold
        // it afterwards, which shows that nothing was written past the block.
        std::vector<void*> block(2 * static_cast<size_t>(n) + 1, reinterpret_cast<void*>(1));
        const int filled = dynamic_call_set_argument_vector_from_strings(info, block.data(), &strings);
        check(filled == (refused ? 0 : 1));
        check(block[2 * static_cast<size_t>(n)] == reinterpret_cast<void*>(1));
        for (uint32_t i = 0; i < n; ++i) {
            if (info->argument_types[i] == TYPE_STRING || info->argument_types[i] == TYPE_WSTRING) {
                // The block belongs to the caller, so its string copies are freed one by one. This
                // also runs after a refusal, so each string slot must by then hold a heap copy or
                // null, not the initial 1.
                free(block[i]);
            }
        }
    }

    ordered_vector_clear_free(&strings);
    dynamic_call_destroy_type_info(info);
    return 0;
}
