/* The net plugin's packets: a bounds-checked reader and a writer over
 * little-endian fields, the messages built from them and the typed
 * arguments. */
#include "wire.h"

#include <string.h>

#include <type_traits> /* make_unsigned_t */

#include "tarrow/memory.h" /* memory_calloc */
#include "tarrow/string.h" /* malloc_string, malloc_wstring, free_string */

namespace {

/* Whether the bytes hold a zero byte (an empty span, whose data may be null, holds none). */
bool has_zero(std::span<const uint8_t> bytes)
{
    return !bytes.empty() && memchr(bytes.data(), 0, bytes.size()) != nullptr;
}

/* Reads fields from the bytes received; the first short read marks it
 * failed and every later read yields zeros, so callers test once. */
class reader {
public:
    explicit reader(std::span<const uint8_t> data) : m_data(data) {}

    // The reason doubles as the state: no reason means no failure, so fail must be given a
    // non-null text.
    bool ok() const { return m_why == nullptr; }
    const char* why() const { return m_why; }
    size_t used() const { return m_at; }
    bool at_end() const { return m_at == m_data.size(); }
    // The first reason wins, because later failures are usually consequences of it. Only the
    // pointer is kept, so the text must outlive the reader; string literals do.
    void fail(const char* why)
    {
        if (m_why == nullptr) {
            m_why = why;
        }
    }

    /* n bytes, or an empty span (failed) when fewer are left. */
    std::span<const uint8_t> take(size_t n)
    {
        // m_at never passes the size, so the subtraction cannot wrap, whereas m_at + n could for a
        // huge n. Testing ok() first makes even a zero-length read fail after an earlier failure.
        if (!ok() || n > m_data.size() - m_at) {
            fail("a field runs past the end of the packet");
            return {};
        }
        std::span<const uint8_t> out = m_data.subspan(m_at, n);
        m_at += n;
        return out;
    }

    /* An unsigned little-endian integer of width bytes. */
    uint64_t number(size_t width)
    {
        std::span<const uint8_t> bytes = take(width);
        uint64_t value = 0;
        // A failed take gives an empty span, so the loop does not run and the result is 0. The
        // bytes 0x61 0x1E give 0x61 | 0x1E << 8 = 0x1E61, or 7777. The width must not exceed 8.
        for (size_t i = 0; i < bytes.size(); ++i) {
            value |= static_cast<uint64_t>(bytes[i]) << (8 * i);
        }
        return value;
    }
    uint8_t u8() { return static_cast<uint8_t>(number(1)); }
    uint16_t u16() { return static_cast<uint16_t>(number(2)); }
    uint32_t u32() { return static_cast<uint32_t>(number(4)); }

    /* A str: u16 length and bytes without a zero byte. */
    std::string text()
    {
        const uint16_t length = u16();
        std::span<const uint8_t> bytes = take(length);
        // A zero byte would end the text early wherever it is later used as a C string, so two
        // different packets could give the same name.
        if (has_zero(bytes)) {
            fail("a text holds a zero byte");
            return {};
        }
        return std::string(bytes.begin(), bytes.end());
    }

private:
    // A view, not a copy: the packet's bytes must stay alive and unchanged while the reader is
    // used.
    std::span<const uint8_t> m_data;
    size_t m_at = 0;
    const char* m_why = nullptr;
};

// The mirror of reader::number: the low byte goes first whatever the machine's byte order, and
// bits above width bytes are dropped. 7777 in two bytes is written as 0x61 0x1E.
void put_number(std::vector<uint8_t>& out, uint64_t value, size_t width)
{
    for (size_t i = 0; i < width; ++i) {
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
}

/* Texts longer than a u16 are cut: names, types and secrets are far shorter. */
void put_text(std::vector<uint8_t>& out, const std::string& text)
{
    // The cut length is used for both the prefix and the bytes, so even a cut text leaves the
    // following fields aligned for the reader.
    const size_t length = text.size() < 0xFFFF ? text.size() : 0xFFFF;
    put_number(out, length, 2);
    out.insert(out.end(), text.begin(), text.begin() + static_cast<ptrdiff_t>(length));
}

/* The value width of a scalar type code, 0 for the string types. */
size_t scalar_width(int32_t code)
{
    switch (code) {
    case TYPE_INT8:
    case TYPE_UINT8:
        return 1;
    case TYPE_INT16:
    case TYPE_UINT16:
        return 2;
    case TYPE_INT32:
    case TYPE_UINT32:
    case TYPE_FLOAT:
        return 4;
    // Any code not listed counts as 8 bytes wide, so callers must handle the string types before
    // asking for a width.
    default:
        return 8;
    }
}

bool known_tag(uint8_t tag) { return tag >= TYPE_INT8 && tag <= TYPE_WSTRING; }

// Refuses zero, which would end the decoded string early, the surrogates 0xD800 to 0xDFFF, and
// values above 0x10FFFF. The encoder and the decoder share this test, so they agree on what a wide
// string may hold.
bool valid_code_point(uint32_t c) { return c != 0 && c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF); }

/* A string argument's value: u32 length, then its bytes (narrow) or its
 * UTF-32 code points (wide); false (*why set) for a null string, one too
 * long for the length field or a wide one holding a non-scalar value. */
template <typename Char> bool put_string(std::vector<uint8_t>& out, const Char* text, const char** why)
{
    if (text == nullptr) {
        *why = "a string argument is null";
        return false;
    }
    size_t length = 0;
    while (text[length] != 0) {
        ++length;
    }
    if (length >= 0xFFFFFFFFu) {
        *why = "a string argument is too long";
        return false;
    }
    put_number(out, length, 4);
    for (size_t k = 0; k < length; ++k) {
        // A signed char must become unsigned at its own width first: the byte 0xE9 widened
        // directly would be sign-extended to 0xFFFFFFE9.
        const uint32_t c = static_cast<uint32_t>(static_cast<std::make_unsigned_t<Char>>(text[k]));
        if constexpr (sizeof(Char) == 1) {
            // Narrow strings travel byte for byte, with no check of their encoding.
            out.push_back(static_cast<uint8_t>(c));
        } else {
            if (!valid_code_point(c)) {
                *why = "a wide string argument holds a code point that is not a Unicode scalar value";
                return false;
            }
            put_number(out, c, 4);
        }
    }
    return true;
}

/* Reads one argument's value of type tag; a string or wide string is
 * returned through the out-pointers as a new heap copy (null for a null
 * string). Scalars are copied into slot (8 bytes). */
void read_value(reader& in, uint8_t tag, uint8_t* slot, char** text, wchar_t** wide)
{
    if (tag == TYPE_STRING) {
        const uint32_t length = in.u32();
        std::span<const uint8_t> bytes = in.take(length);
        if (!in.ok() || has_zero(bytes)) {
            // If the length or the bytes ran short, the reader already has its reason and this one
            // is ignored; it takes effect only for a zero byte.
            in.fail("a string argument holds a zero byte or runs past the end");
            return;
        }
        if (text != nullptr) {
            // The bytes in the packet have no terminator, so they go through a string that adds
            // one before the heap copy is made.
            const std::string copy(bytes.begin(), bytes.end());
            *text = malloc_string(copy.c_str());
        }
        return;
    }
    if (tag == TYPE_WSTRING) {
        const uint32_t count = in.u32();
        std::span<const uint8_t> bytes = in.take(static_cast<size_t>(count) * 4);
        // This test must come before the reserve and the loop: only once the bytes are known to be
        // there is count backed by real data, so a false count cannot cause a large allocation or
        // an index past the span.
        if (!in.ok()) {
            return;
        }
        std::wstring copy;
        copy.reserve(count);
        for (uint32_t i = 0; i < count; ++i) {
            // Assembles one code point from four bytes, low byte first: 0xAC 0x20 0x00 0x00 gives
            // 0x20AC.
            const uint32_t c = static_cast<uint32_t>(bytes[4 * i]) | static_cast<uint32_t>(bytes[4 * i + 1]) << 8 |
                               static_cast<uint32_t>(bytes[4 * i + 2]) << 16 |
                               static_cast<uint32_t>(bytes[4 * i + 3]) << 24;
            if (!valid_code_point(c)) {
                in.fail("a wide string argument holds a code point that is not a Unicode scalar value");
                return;
            }
            copy.push_back(static_cast<wchar_t>(c));
        }
        if (wide != nullptr) {
            *wide = malloc_wstring(copy.c_str());
        }
        return;
    }
    const size_t width = scalar_width(tag);
    const uint64_t value = in.number(width);
    if (slot != nullptr) {
        /* The value in the machine's byte order at the start of its slot. */
        if (width == 1) {
            const uint8_t v = static_cast<uint8_t>(value);
            memcpy(slot, &v, 1);
        } else if (width == 2) {
            const uint16_t v = static_cast<uint16_t>(value);
            memcpy(slot, &v, 2);
        } else if (width == 4) {
            const uint32_t v = static_cast<uint32_t>(value);
            memcpy(slot, &v, 4);
        } else {
            memcpy(slot, &value, 8);
        }
    }
}

/* Walks encoded arguments, checking them; when info is given each tag must
 * equal its type and the values are stored into vector. */
void walk_arguments(reader& in, const call_type_info* info, void** vector)
{
    const uint8_t count = in.u8();
    if (!in.ok()) {
        return;
    }
    if (count > k_wire_argument_limit) {
        in.fail("too many arguments");
        return;
    }
    if (info != nullptr && count != info->argument_count) {
        in.fail("wrong argument types: the count differs");
        return;
    }
    for (uint32_t i = 0; i < count && in.ok(); ++i) {
        const uint8_t tag = in.u8();
        if (!in.ok()) {
            return;
        }
        // Must come before read_value, which would treat an unknown tag as an 8-byte scalar.
        if (!known_tag(tag)) {
            in.fail("an argument has an unknown type tag");
            return;
        }
        if (info != nullptr && tag != info->argument_types[i]) {
            in.fail("wrong argument types");
            return;
        }
        if (vector == nullptr) {
            read_value(in, tag, nullptr, nullptr, nullptr);
            continue;
        }
        // The first half of the vector holds the argument pointers, the second half the storage
        // for scalars. With three arguments, argument 1 is stored in vector[4] and vector[1]
        // points to it.
        uint8_t* slot = reinterpret_cast<uint8_t*>(&vector[count + i]);
        char* text = nullptr;
        wchar_t* wide = nullptr;
        read_value(in, tag, slot, &text, &wide);
        if (tag == TYPE_STRING) {
            // A string entry points straight to its heap copy and its slot stays unused. It is
            // null if the copy failed, which wire_decode_arguments tests for afterwards.
            vector[i] = text;
        } else if (tag == TYPE_WSTRING) {
            vector[i] = wide;
        } else {
            vector[i] = slot;
        }
    }
}

// Writes the layout that read_signatures reads, so the two must change together. The fourth field
// differs by list: an event has a flags byte where a service has its return type.
void put_signatures(std::vector<uint8_t>& out, const std::vector<wire_signature>& list, bool events)
{
    put_number(out, list.size(), 2);
    for (const wire_signature& s : list) {
        put_text(out, s.name);
        if (events) {
            out.push_back(s.flags);
        } else {
            put_text(out, s.return_type);
        }
        out.push_back(static_cast<uint8_t>(s.argument_types.size()));
        for (const std::string& type : s.argument_types) {
            put_text(out, type);
        }
    }
}

// The events argument must match the one used for writing, or a flags byte would be read as part
// of a text length. The entries are to be used only if the reader is still ok at the end.
void read_signatures(reader& in, std::vector<wire_signature>& list, bool events)
{
    const uint16_t count = in.u16();
    // The count comes from the packet, so the loop also stops at the first failure instead of
    // adding up to 65535 empty entries.
    for (uint32_t i = 0; i < count && in.ok(); ++i) {
        wire_signature s;
        s.name = in.text();
        if (events) {
            s.flags = in.u8();
            // Events carry no return type in the packet; this fills the field so that both lists
            // look alike to their users.
            s.return_type = "void";
        } else {
            s.return_type = in.text();
        }
        const uint8_t arguments = in.u8();
        if (arguments > k_wire_argument_limit) {
            in.fail("a signature has too many arguments");
            return;
        }
        for (uint32_t k = 0; k < arguments && in.ok(); ++k) {
            s.argument_types.push_back(in.text());
        }
        if (in.ok() && s.name.empty()) {
            in.fail("a signature has no name");
        }
        // A signature that failed halfway may be added here; wire_decode clears the whole message
        // on failure, so it does not reach the caller.
        list.push_back(std::move(s));
    }
}

}

const char* wire_reason_text(uint32_t reason)
{
    // The reason number is the index, so the order is part of the protocol: 4 gives "flooding",
    // while 7 and above give "unknown reason". The texts are static and need no freeing.
    static const char* const texts[] = {"no reason given",   "wrong protocol version", "wrong secret",
                                        "protocol error",    "flooding",               "handshake timeout",
                                        "server shutting down"};
    return reason < sizeof texts / sizeof texts[0] ? texts[reason] : "unknown reason";
}

bool wire_decode(std::span<const uint8_t> data, wire_message& out, const char** why)
{
    // Clears what an earlier decode left, so fields that this kind of message does not carry hold
    // their defaults.
    out = wire_message{};
    if (data.empty()) {
        *why = "an empty packet";
        return false;
    }
    reader in(data);
    const uint8_t kind = in.u8();
    // The cases do not test each read: after a failure the reader yields zeros and empty texts,
    // and the single test after the switch catches it. Fields are read in the order in which the
    // encoders write them.
    switch (kind) {
    case WIRE_HELLO:
        out.version = in.u16();
        out.secret = in.text();
        break;
    case WIRE_WELCOME:
        out.client_id = in.u32();
        read_signatures(in, out.services, false);
        read_signatures(in, out.events, true);
        break;
    case WIRE_REFUSED:
        out.reason = in.u8();
        out.text = in.text();
        break;
    case WIRE_CALL:
    case WIRE_EVENT: {
        out.name = in.text();
        if (in.ok() && out.name.empty()) {
            in.fail("a call or event has no name");
        }
        const size_t start = in.used();
        // Only the structure is checked, since the types expected for this name are not known
        // here; wire_decode_arguments compares them later.
        walk_arguments(in, nullptr, nullptr);
        if (in.ok()) {
            // The span starts at the count byte and points into data, so it is valid only while
            // the packet's bytes are; the other fields are copies.
            out.arguments = data.subspan(start, in.used() - start);
        }
        break;
    }
    case WIRE_ERROR:
        out.name = in.text();
        out.text = in.text();
        break;
    default:
        in.fail("an unknown message kind");
    }
    // A message must fill its packet exactly; a longer one is refused rather than cut.
    if (in.ok() && !in.at_end()) {
        in.fail("bytes left over after the message");
    }
    if (!in.ok()) {
        *why = in.why();
        // Drops the fields decoded before the failure, so a caller never sees half a message.
        out = wire_message{};
        return false;
    }
    // Only the kinds listed in the switch get this far, so the cast gives a known value.
    out.kind = static_cast<wire_kind>(kind);
    return true;
}

// Version 1 with the secret "ab" becomes the kind byte, 01 00 for the version, 02 00 for the
// length, then 61 62.
std::vector<uint8_t> wire_encode_hello(uint16_t version, const std::string& secret)
{
    std::vector<uint8_t> out{WIRE_HELLO};
    put_number(out, version, 2);
    put_text(out, secret);
    return out;
}

std::vector<uint8_t> wire_encode_welcome(uint32_t client_id, const std::vector<wire_signature>& services,
                                         const std::vector<wire_signature>& events)
{
    std::vector<uint8_t> out{WIRE_WELCOME};
    put_number(out, client_id, 4);
    put_signatures(out, services, false);
    put_signatures(out, events, true);
    return out;
}

std::vector<uint8_t> wire_encode_refused(uint8_t reason, const std::string& text)
{
    std::vector<uint8_t> out{WIRE_REFUSED, reason};
    put_text(out, text);
    return out;
}

// The two texts come back from wire_decode as name and text, in this order.
std::vector<uint8_t> wire_encode_error(const std::string& service, const std::string& text)
{
    std::vector<uint8_t> out{WIRE_ERROR};
    put_text(out, service);
    put_text(out, text);
    return out;
}

// The arguments must already be encoded, count byte included, and are appended unchanged. A call
// without arguments still needs its zero count byte, as wire_encode_arguments writes it; an empty
// span would give a packet that wire_decode refuses.
std::vector<uint8_t> wire_encode_named(wire_kind kind, const std::string& name, std::span<const uint8_t> arguments)
{
    std::vector<uint8_t> out{kind};
    put_text(out, name);
    out.insert(out.end(), arguments.begin(), arguments.end());
    return out;
}

bool wire_type_supported(const char* type_name, int32_t code)
{
    if (code < TYPE_INT8 || code > TYPE_WSTRING) {
        return false;
    }
    /* "unsigned char*" parses as a string but is a raw buffer. */
    return code != TYPE_STRING || (type_name != nullptr && strstr(type_name, "unsigned") == nullptr);
}

// On false, *bad is the index of the first unsupported argument. It is also 0 when info is null or
// there are too many arguments, so index 0 does not prove that the first argument is at fault.
bool wire_signature_supported(const call_type_info* info, uint32_t* bad)
{
    if (info == nullptr || info->argument_count > k_wire_argument_limit) {
        if (bad != nullptr) {
            *bad = 0;
        }
        return false;
    }
    for (uint32_t i = 0; i < info->argument_count; ++i) {
        if (!wire_type_supported(info->argument_type_strs[i], info->argument_types[i])) {
            if (bad != nullptr) {
                *bad = i;
            }
            return false;
        }
    }
    return true;
}

bool wire_encode_arguments(const call_type_info* info, void* const* argv, std::vector<uint8_t>& out,
                           const char** why)
{
    if (!wire_signature_supported(info, nullptr)) {
        *why = "an argument type cannot travel (a pointer or a raw buffer)";
        return false;
    }
    const uint32_t count = info->argument_count;
    if (count > 0 && argv == nullptr) {
        *why = "no argument vector";
        return false;
    }
    // Encodes into a local buffer, so out is left as it was on any failure. The cast is exact
    // because the count has passed the limit that the decoder also applies.
    std::vector<uint8_t> bytes{static_cast<uint8_t>(count)};
    for (uint32_t i = 0; i < count; ++i) {
        const int32_t code = info->argument_types[i];
        bytes.push_back(static_cast<uint8_t>(code));
        if (code == TYPE_STRING) {
            // A string entry of argv is the text pointer itself, while a scalar entry points to
            // the value.
            if (!put_string(bytes, static_cast<const char*>(argv[i]), why)) {
                return false;
            }
        } else if (code == TYPE_WSTRING) {
            if (!put_string(bytes, static_cast<const wchar_t*>(argv[i]), why)) {
                return false;
            }
        } else {
            if (argv[i] == nullptr) {
                *why = "an argument value is missing (a null entry)";
                return false;
            }
            const size_t width = scalar_width(code);
            // Starts at zero because the copy fills only width bytes. An int16 of -2 lies in
            // memory as FE FF, gives 0xFFFE and is written as FE FF again.
            uint64_t value = 0;
            memcpy(&value, argv[i], width); /* little-endian machine: the low bytes */
            put_number(bytes, value, width);
        }
    }
    // Appends rather than replaces, so anything already in out stays in front.
    out.insert(out.end(), bytes.begin(), bytes.end());
    return true;
}

// Returns a vector that the caller owns and releases with dynamic_call_destroy_argument_vector, or
// null with *why set. The decoded values are copies, so the packet may go away afterwards.
void** wire_decode_arguments(const call_type_info* info, std::span<const uint8_t> arguments, const char** why)
{
    if (info == nullptr) {
        *why = "no type information";
        return nullptr;
    }
    /* Checked whole first, so that nothing is allocated for a bad packet. */
    reader check(arguments);
    walk_arguments(check, info, nullptr);
    if (check.ok() && !check.at_end()) {
        check.fail("bytes left over after the arguments");
    }
    if (!check.ok()) {
        *why = check.why();
        return nullptr;
    }
    const size_t count = info->argument_count;
    // Two entries per argument: the pointer and the scalar storage. A call without arguments still
    // gets one entry, so null can only mean failure. Zeroed memory lets the loop below tell an
    // entry that was not filled.
    void** vector = static_cast<void**>(memory_calloc(count > 0 ? 2 * count : 1, sizeof(void*)));
    if (vector == nullptr) {
        *why = "not enough memory";
        return nullptr;
    }
    reader in(arguments);
    // The same bytes have just passed the same checks, so this pass cannot fail on content; only a
    // heap copy of a string can.
    walk_arguments(in, info, vector);
    for (size_t i = 0; i < count; ++i) {
        // Scalar entries point into the vector and are never null, so a null one is a string
        // without a copy. The destroy call releases the copies already made.
        if (vector[i] == nullptr) { /* a string copy failed */
            dynamic_call_destroy_argument_vector(info, vector);
            *why = "not enough memory";
            return nullptr;
        }
    }
    return vector;
}

size_t wire_arguments_extent(std::span<const uint8_t> data, const char** why)
{
    reader in(data);
    walk_arguments(in, nullptr, nullptr);
    if (!in.ok()) {
        *why = in.why();
        return 0;
    }
    // Unlike wire_decode_arguments, this allows bytes after the arguments and returns where they
    // begin. A valid encoding has at least its count byte, so the result is 1 or more and 0 only
    // means failure.
    return in.used();
}
