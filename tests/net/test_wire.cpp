/* The net plugin's packet codec alone: every message round trip, every
 * truncation and a table of hostile packets refused, typed arguments
 * carried as their types and checked against the receiver's signature. */
#include <gtest/gtest.h>
#include <string.h>
#include <wchar.h>

#include <functional>
#include <string>
#include <vector>

#include "tarrow/dynamic_call.h"
#include "every_value.h"
#include "wire.h"

using net_test::every_value;
using net_test::k_every_type;

namespace {

using bytes = std::vector<uint8_t>;

/* A call_type_info of "void" and the types, destroyed with the holder. */
struct signature {
    // The vector of names is a parameter and does not outlive construction. Later code reads the
    // types from info as tags, for example info->argument_types[i] == TYPE_STRING.
    explicit signature(std::vector<const char*> types)
        : info(dynamic_call_create_type_info("void", static_cast<int32_t>(types.size()), types.data()))
    {
    }
    // A holder is the sole owner of its info. Construct it in place and do not copy it, as two
    // holders of one pointer would destroy it twice.
    ~signature() { dynamic_call_destroy_type_info(info); }
    call_type_info* info;
};

// Encodes one value of each type in k_every_type into an argument list. The result serves both as
// the payload of the CALL case and as the input of the decoding test, so both cover the same
// types.
bytes every_arguments()
{
    signature sig(k_every_type);
    every_value values;
    bytes out;
    const char* why = nullptr;
    EXPECT_TRUE(wire_encode_arguments(sig.info, values.argv().data(), out, &why)) << why;
    return out;
}

struct valid_case {
    const char* what;
    bytes packet;
    // Run only after the packet was decoded successfully, so it can look straight at the fields of
    // the message.
    std::function<void(const wire_message&)> check;
};

// Builds the table anew for each caller. The round trip test decodes the packets whole, and the
// truncation test cuts and lengthens the same ones, so a message kind added here is covered by
// both.
std::vector<valid_case> valid_cases()
{
    const wire_signature echo{"probe.echo", "uint32_t", {"int32_t", "const char*"}, 0};
    // The event carries a flag while the service has 0, so a flag lost on the way shows up in the
    // WELCOME check.
    const wire_signature moved{"probe.moved", "void", {"float", "float"}, k_wire_unreliable};
    const bytes arguments = every_arguments();
    return {
        {"HELLO", wire_encode_hello(k_wire_version, "open sesame"),
         [](const wire_message& m) {
             EXPECT_EQ(m.kind, WIRE_HELLO);
             EXPECT_EQ(m.version, k_wire_version);
             EXPECT_EQ(m.secret, "open sesame");
         }},
        {"HELLO of another version", wire_encode_hello(7, ""),
         [](const wire_message& m) {
             // A foreign version and an empty secret still decode. The codec only reports them,
             // and judging them is left to the code that receives the message.
             EXPECT_EQ(m.version, 7);
             EXPECT_EQ(m.secret, "");
         }},
        {"WELCOME", wire_encode_welcome(42, {echo}, {moved}),
         [](const wire_message& m) {
             EXPECT_EQ(m.kind, WIRE_WELCOME);
             EXPECT_EQ(m.client_id, 42u);
             ASSERT_EQ(m.services.size(), 1u);
             EXPECT_EQ(m.services[0].name, "probe.echo");
             EXPECT_EQ(m.services[0].return_type, "uint32_t");
             EXPECT_EQ(m.services[0].argument_types, (std::vector<std::string>{"int32_t", "const char*"}));
             ASSERT_EQ(m.events.size(), 1u);
             EXPECT_EQ(m.events[0].name, "probe.moved");
             EXPECT_EQ(m.events[0].flags, k_wire_unreliable);
             EXPECT_EQ(m.events[0].argument_types, (std::vector<std::string>{"float", "float"}));
         }},
        {"REFUSED", wire_encode_refused(WIRE_REASON_SECRET, "wrong secret"),
         [](const wire_message& m) {
             EXPECT_EQ(m.kind, WIRE_REFUSED);
             EXPECT_EQ(m.reason, WIRE_REASON_SECRET);
             EXPECT_EQ(m.text, "wrong secret");
         }},
        {"ERROR", wire_encode_error("game.quit", "not a remote service"),
         [](const wire_message& m) {
             EXPECT_EQ(m.kind, WIRE_ERROR);
             EXPECT_EQ(m.name, "game.quit");
             EXPECT_EQ(m.text, "not a remote service");
         }},
        {"CALL", wire_encode_named(WIRE_CALL, "probe.echo", arguments),
         [arguments](const wire_message& m) {
             EXPECT_EQ(m.kind, WIRE_CALL);
             EXPECT_EQ(m.name, "probe.echo");
             // The lambda captures the argument bytes by copy, because the local they come from is
             // gone by the time the check runs.
             EXPECT_EQ(bytes(m.arguments.begin(), m.arguments.end()), arguments);
         }},
        {"EVENT without arguments", wire_encode_named(WIRE_EVENT, "net.tick", bytes{0}),
         [](const wire_message& m) {
             EXPECT_EQ(m.kind, WIRE_EVENT);
             // The one byte is the argument count, 0. The arguments of a message thus include
             // their count byte, and a call or event without arguments still carries it.
             EXPECT_EQ(m.arguments.size(), 1u);
         }},
    };
}

TEST(WireDecode, RoundTripsEveryMessage)
{
    for (const valid_case& c : valid_cases()) {
        wire_message m;
        const char* why = nullptr;
        // ASSERT ends the test at the first packet that does not decode, since its check would
        // then look at a message that was not filled in.
        ASSERT_TRUE(wire_decode(c.packet, m, &why)) << c.what << ": " << why;
        c.check(m);
    }
}

TEST(WireDecode, RefusesEveryTruncationAndAnyByteMore)
{
    for (const valid_case& c : valid_cases()) {
        // Tries each proper prefix, from nothing up to one byte short. The HELLO with an empty
        // secret has 5 bytes (kind, two of version, two of text length), so it is cut to 0 through
        // 4. This holds only while no message ends in an optional field: a shorter packet would
        // then be valid.
        for (size_t length = 0; length < c.packet.size(); ++length) {
            wire_message m;
            const char* why = nullptr;
            EXPECT_FALSE(wire_decode(std::span(c.packet).first(length), m, &why)) << c.what << " cut to " << length;
            EXPECT_NE(why, nullptr);
        }
        // The message ahead of the extra byte is complete, so the exact reason can be expected
        // here, whereas a cut packet may fail in different fields.
        bytes longer = c.packet;
        longer.push_back(0);
        wire_message m;
        const char* why = nullptr;
        EXPECT_FALSE(wire_decode(longer, m, &why)) << c.what;
        EXPECT_STREQ(why, "bytes left over after the message") << c.what;
    }
}

TEST(WireDecode, RefusesHostilePackets)
{
    struct hostile {
        const char* what;
        // Numbers are little-endian. A call or event is the kind, a 16-bit name length, the name,
        // an argument count of one byte, then a tag and value for each argument. {WIRE_CALL, 1, 0,
        // 'x', 1, TYPE_INT32, 1, 2, 3} is thus a call of "x" whose int32 has three of its four
        // bytes. String arguments start with a 32-bit length, wide ones with a 32-bit count of
        // 4-byte code points.
        bytes packet;
        const char* why;
    };
    // The large lengths test for overflow. A string length of 0xFFFFFFFE after a 10-byte header
    // would end at 8 in 32-bit arithmetic and seem to fit. The wide count 0x3FFFFFFF makes
    // 0xFFFFFFFC bytes and would end at 6. The bad code points are 0xD800, the first surrogate,
    // and 0x110000, one past the last valid value. The count of 33 arguments is refused before the
    // absence of any tag is noticed, and tag 16 has four bytes after it so that the tag alone is
    // at fault.
    const hostile cases[] = {
        {"empty", {}, "an empty packet"},
        {"kind 0", {0}, "an unknown message kind"},
        {"kind 7", {7, 0, 0}, "an unknown message kind"},
        {"kind 255", {255}, "an unknown message kind"},
        {"text length past the end", {WIRE_HELLO, 1, 0, 0xFF, 0xFF, 'a'}, "a field runs past the end of the packet"},
        {"text with a zero byte", {WIRE_HELLO, 1, 0, 3, 0, 'a', 0, 'b'}, "a text holds a zero byte"},
        {"call without a name", {WIRE_CALL, 0, 0, 0}, "a call or event has no name"},
        {"too many arguments", {WIRE_CALL, 1, 0, 'x', 33}, "too many arguments"},
        {"type tag 0", {WIRE_CALL, 1, 0, 'x', 1, 0}, "an argument has an unknown type tag"},
        {"type tag 1 (void)", {WIRE_CALL, 1, 0, 'x', 1, 1}, "an argument has an unknown type tag"},
        {"type tag 16", {WIRE_CALL, 1, 0, 'x', 1, 16, 0, 0, 0, 0}, "an argument has an unknown type tag"},
        {"scalar past the end", {WIRE_CALL, 1, 0, 'x', 1, TYPE_INT32, 1, 2, 3}, "a field runs past the end of the packet"},
        {"string length past the end", {WIRE_EVENT, 1, 0, 'x', 1, TYPE_STRING, 0xFF, 0xFF, 0xFF, 0xFF, 'a'},
         "a field runs past the end of the packet"},
        {"string length near 2^32", {WIRE_EVENT, 1, 0, 'x', 1, TYPE_STRING, 0xFE, 0xFF, 0xFF, 0xFF},
         "a field runs past the end of the packet"},
        {"string with a zero byte", {WIRE_EVENT, 1, 0, 'x', 1, TYPE_STRING, 2, 0, 0, 0, 'a', 0},
         "a string argument holds a zero byte or runs past the end"},
        {"wide count past the end", {WIRE_EVENT, 1, 0, 'x', 1, TYPE_WSTRING, 0xFF, 0xFF, 0xFF, 0x3F, 'a', 0, 0, 0},
         "a field runs past the end of the packet"},
        {"wide surrogate", {WIRE_EVENT, 1, 0, 'x', 1, TYPE_WSTRING, 1, 0, 0, 0, 0x00, 0xD8, 0, 0},
         "a wide string argument holds a code point that is not a Unicode scalar value"},
        {"wide past U+10FFFF", {WIRE_EVENT, 1, 0, 'x', 1, TYPE_WSTRING, 1, 0, 0, 0, 0x00, 0x00, 0x11, 0},
         "a wide string argument holds a code point that is not a Unicode scalar value"},
        {"wide zero", {WIRE_EVENT, 1, 0, 'x', 1, TYPE_WSTRING, 1, 0, 0, 0, 0, 0, 0, 0},
         "a wide string argument holds a code point that is not a Unicode scalar value"},
        {"signature with too many arguments", {WIRE_WELCOME, 1, 0, 0, 0, 1, 0, 1, 0, 'a', 0, 0, 200},
         "a signature has too many arguments"},
        {"signature without a name", {WIRE_WELCOME, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0}, "a signature has no name"},
        {"service count past the end", {WIRE_WELCOME, 1, 0, 0, 0, 0xFF, 0xFF}, "a field runs past the end of the packet"},
    };
    for (const hostile& h : cases) {
        wire_message m;
        const char* why = nullptr;
        EXPECT_FALSE(wire_decode(h.packet, m, &why)) << h.what;
        EXPECT_STREQ(why, h.why) << h.what;
        // Several rows fail late: with type tag 0 the name "x" has already been read when the
        // argument is refused. The decoder must still leave name and arguments empty, so that a
        // caller cannot act on half a message.
        EXPECT_TRUE(m.name.empty() && m.arguments.empty()) << h.what << ": nothing kept of a refused packet";
    }
}

TEST(WireArguments, CarryEveryTypeAsItself)
{
    signature sig(k_every_type);
    const bytes encoded = every_arguments();
    const char* why = nullptr;
    const char* decoding_why = nullptr;
    // The extent is the number of bytes the argument list takes up, found without a signature. For
    // a list with nothing after it, that is the whole buffer.
    EXPECT_EQ(wire_arguments_extent(encoded, &why), encoded.size());
    void** argv = wire_decode_arguments(sig.info, encoded, &decoding_why);
    ASSERT_NE(argv, nullptr) << decoding_why;
    every_value expected;
    std::vector<void*> sent = expected.argv();
    // Arguments 0 to 9 are scalars and are compared byte for byte. The widths run 1, 1, 2, 2, 4,
    // 4, 8, 8, 4, 8 in the order of k_every_type, so a change to that list has to be matched here
    // and in the indexes 10 to 12 below.
    for (uint32_t i = 0; i < 10; ++i) {
        const size_t width = i < 2 ? 1 : i < 4 ? 2 : i < 6 ? 4 : i < 8 ? 8 : i == 8 ? 4 : 8;
        EXPECT_EQ(memcmp(argv[i], sent[i], width), 0) << "argument " << i << " (" << k_every_type[i] << ")";
        // The decoded vector is one array: 12 argument pointers, then the storage of the scalars.
        // Argument 3 therefore has to point at &argv[15].
        EXPECT_EQ(argv[i], &argv[12 + i]) << "a scalar lives in its own slot";
    }
    // Both string comparisons need a terminator. The wire sends a length instead, so the decoder
    // has to add the zero itself.
    EXPECT_STREQ(static_cast<const char*>(argv[10]), expected.text);
    EXPECT_EQ(wcscmp(static_cast<const wchar_t*>(argv[11]), expected.wide), 0);
    EXPECT_NE(argv[10], static_cast<void*>(expected.text)) << "strings are copies";
    // The decoded vector belongs to the caller and is released with the signature it was decoded
    // for. This comes last because the checks above read from it.
    dynamic_call_destroy_argument_vector(sig.info, argv);
}

TEST(WireArguments, AreCheckedAgainstTheReceiversSignature)
{
    struct mismatch {
        std::vector<const char*> sent, expected;
        const char* why;
    };
    // Types have to match exactly, with no conversion even between types of equal width such as
    // int32_t and uint32_t. A differing count has its own message, tried in both directions.
    const mismatch cases[] = {
        {{"int32_t"}, {"int32_t", "int32_t"}, "wrong argument types: the count differs"},
        {{"int32_t", "int32_t"}, {"int32_t"}, "wrong argument types: the count differs"},
        {{"int32_t"}, {"uint32_t"}, "wrong argument types"},
        {{"float"}, {"double"}, "wrong argument types"},
        {{"const char*"}, {"const wchar_t*"}, "wrong argument types"},
        {{"char"}, {"uint8_t"}, "wrong argument types"},
    };
    for (const mismatch& c : cases) {
        signature sent(c.sent), expected(c.expected);
        uint64_t zero = 0;
        // One zeroed 8-byte value stands in for each scalar, being wide enough for the largest of
        // them, double. String entries are replaced below, because there argv holds the address of
        // the characters themselves.
        std::vector<void*> argv(c.sent.size(), &zero);
        wchar_t empty_wide[1] = {0};
        char empty[1] = {0};
        for (size_t i = 0; i < c.sent.size(); ++i) {
            if (sent.info->argument_types[i] == TYPE_STRING) {
                argv[i] = empty;
            } else if (sent.info->argument_types[i] == TYPE_WSTRING) {
                argv[i] = empty_wide;
            }
        }
        bytes encoded;
        const char* why = nullptr;
        ASSERT_TRUE(wire_encode_arguments(sent.info, argv.data(), encoded, &why));
        EXPECT_EQ(wire_decode_arguments(expected.info, encoded, &why), nullptr) << c.why;
        EXPECT_STREQ(why, c.why);
    }
    signature one({"int32_t"});
    const char* why = nullptr;
    // The first six bytes are a complete list: one int32 with the value 1. Only the stray 9 after
    // it is wrong, so the decoder must check that it used up its input.
    EXPECT_EQ(wire_decode_arguments(one.info, bytes{1, TYPE_INT32, 1, 0, 0, 0, 9}, &why), nullptr);
    EXPECT_STREQ(why, "bytes left over after the arguments");
}

TEST(WireArguments, RefusePointersRawBuffersAndMissingValues)
{
    struct type_case {
        const char* type;
        bool travels;
    };
    // char* and const char* both travel, as text. The other pointers say nothing about the size of
    // what they point to, so they are refused, while uintptr_t passes as a plain integer. void and
    // bool are refused as well.
    const type_case types[] = {
        {"char*", true},        {"const char*", true}, {"const wchar_t*", true}, {"double", true},
        {"char", true},         {"uintptr_t", true},   {"unsigned char*", false}, {"void*", false},
        {"int*", false},        {"char**", false},     {"void", false},           {"bool", false},
    };
    for (const type_case& t : types) {
        EXPECT_EQ(wire_type_supported(t.type, dynamic_call_get_type_from_string(t.type)), t.travels) << t.type;
        signature sig({"int32_t", t.type});
        // Starts at a value that is no valid index, so the 1 expected below must have been written
        // by the call. It is the zero-based position of the offending type, behind an int32_t that
        // is fine.
        uint32_t bad = 99;
        EXPECT_EQ(wire_signature_supported(sig.info, &bad), t.travels) << t.type;
        if (!t.travels) {
            EXPECT_EQ(bad, 1u) << t.type;
            int32_t value = 0;
            // Both entries point at an int32_t whatever the second type is, because the encoder
            // has to refuse by type before it reads that value.
            void* argv[] = {&value, &value};
            bytes out;
            const char* why = nullptr;
            EXPECT_FALSE(wire_encode_arguments(sig.info, argv, out, &why));
            EXPECT_STREQ(why, "an argument type cannot travel (a pointer or a raw buffer)");
            // The int32_t in front could have been encoded by itself. A failed encoding has to
            // leave no part of it in the output.
            EXPECT_TRUE(out.empty());
        }
    }
    signature sig({"int32_t", "const char*"});
    int32_t value = 1;
    const struct {
        std::vector<void*> argv;
        const char* why;
    } missing[] = {
        {{nullptr, const_cast<char*>("x")}, "an argument value is missing (a null entry)"},
        {{&value, nullptr}, "a string argument is null"},
    };
    for (const auto& m : missing) {
        bytes out;
        const char* why = nullptr;
        EXPECT_FALSE(wire_encode_arguments(sig.info, m.argv.data(), out, &why));
        EXPECT_STREQ(why, m.why);
        EXPECT_TRUE(out.empty());
    }
}

TEST(WireReason, NamesEveryReasonAndNoMore)
{
    EXPECT_STREQ(wire_reason_text(WIRE_REASON_VERSION), "wrong protocol version");
    EXPECT_STREQ(wire_reason_text(WIRE_REASON_SECRET), "wrong secret");
    EXPECT_STREQ(wire_reason_text(WIRE_REASON_FLOODING), "flooding");
    EXPECT_STREQ(wire_reason_text(WIRE_REASON_SHUTDOWN), "server shutting down");
    // A number without a name still gets a printable text and not null, even at the top of the
    // 32-bit range, so callers can log the result directly.
    EXPECT_STREQ(wire_reason_text(7), "unknown reason");
    EXPECT_STREQ(wire_reason_text(0xFFFFFFFFu), "unknown reason");
}

}
