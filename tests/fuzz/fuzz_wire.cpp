// Fuzzes the net plugin's packet decoder with arbitrary bytes as a received
// packet. Whatever the bytes, decoding never reads outside them; a packet
// that decodes encodes back to the same bytes (the format has one spelling
// of each message); the arguments of a CALL or EVENT span exactly the bytes
// the walk without a signature measures, and building a vector from them
// against the signature their own tags spell succeeds, against any other
// fails, and the vector is freed without a leak.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include "tarrow/dynamic_call.h"
#include "wire.h"

namespace {

void check(bool condition)
{
    if (!condition) {
        __builtin_trap();
    }
}

// A type name per tag whose parse gives the tag back.
const char* type_name(uint8_t tag)
{
    static const char* const names[] = {nullptr,    nullptr,    "int8_t",    "uint8_t", "int16_t",    "uint16_t",
                                        "int32_t",  "uint32_t", "int64_t",   "uint64_t", "intptr_t",  "uintptr_t",
                                        "float",    "double",   "const char*", "const wchar_t*"};
    return tag < sizeof names / sizeof names[0] ? names[tag] : nullptr;
}

// The type names of encoded arguments that decoded, read here on their own
// (count byte, then a tag and a value each) as a second reading of the format.
std::vector<const char*> tags_of(std::span<const uint8_t> arguments)
{
    auto u32_at = [&](size_t at) {
        return static_cast<uint32_t>(arguments[at]) | static_cast<uint32_t>(arguments[at + 1]) << 8 |
               static_cast<uint32_t>(arguments[at + 2]) << 16 | static_cast<uint32_t>(arguments[at + 3]) << 24;
    };
    static const size_t widths[] = {0, 0, 1, 1, 2, 2, 4, 4, 8, 8, 8, 8, 4, 8};
    std::vector<const char*> types;
    size_t at = 1;
    for (uint8_t i = 0; i < arguments[0]; ++i) {
        const uint8_t tag = arguments[at++];
        check(type_name(tag) != nullptr);
        types.push_back(type_name(tag));
        if (tag == TYPE_STRING) {
            at += 4 + static_cast<size_t>(u32_at(at));
        } else if (tag == TYPE_WSTRING) {
            at += 4 + 4 * static_cast<size_t>(u32_at(at));
        } else {
            at += widths[tag];
        }
    }
    check(at == arguments.size());
    return types;
}

std::vector<uint8_t> encode_again(const wire_message& m)
{
    switch (m.kind) {
    case WIRE_HELLO:
        return wire_encode_hello(m.version, m.secret);
    case WIRE_WELCOME:
        return wire_encode_welcome(m.client_id, m.services, m.events);
    case WIRE_REFUSED:
        return wire_encode_refused(m.reason, m.text);
    case WIRE_ERROR:
        return wire_encode_error(m.name, m.text);
    default:
        return wire_encode_named(m.kind, m.name, m.arguments);
    }
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A copy of its own size, so that a read past the end is caught.
    std::vector<uint8_t> packet(data, data + size);
    wire_message m;
    const char* why = nullptr;
    if (!wire_decode(packet, m, &why)) {
        check(why != nullptr);
        return 0;
    }
    check(encode_again(m) == packet);
    if (m.kind != WIRE_CALL && m.kind != WIRE_EVENT) {
        return 0;
    }
    check(wire_arguments_extent(m.arguments, &why) == m.arguments.size());
    std::vector<const char*> types = tags_of(m.arguments);
    call_type_info* own = dynamic_call_create_type_info("void", static_cast<int32_t>(types.size()), types.data());
    check(own != nullptr);
    void** argv = wire_decode_arguments(own, m.arguments, &why);
    check(argv != nullptr);
    // Encoded again from the vector, the same bytes.
    std::vector<uint8_t> again;
    check(wire_encode_arguments(own, argv, again, &why));
    check(again == std::vector<uint8_t>(m.arguments.begin(), m.arguments.end()));
    dynamic_call_destroy_argument_vector(own, argv);
    dynamic_call_destroy_type_info(own);

    // One argument more: the count differs, so nothing is built.
    types.push_back("int32_t");
    call_type_info* other = dynamic_call_create_type_info("void", static_cast<int32_t>(types.size()), types.data());
    check(wire_decode_arguments(other, m.arguments, &why) == nullptr);
    dynamic_call_destroy_type_info(other);
    return 0;
}
