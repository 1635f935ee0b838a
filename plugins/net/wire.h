/* The net plugin's packets: encoding and decoding of every message and of
 * typed argument vectors, with no ENet in sight, so the decoder is tested
 * and fuzzed alone. Decoding trusts no size: every length is checked
 * against the bytes actually there, and a packet is taken whole or not. */
#ifndef NET_WIRE_H
#define NET_WIRE_H

#include <stddef.h>
#include <stdint.h>

#include <span>
#include <string>
#include <vector>

#include "tarrow/dynamic_call.h"

/* The protocol version; a peer with another one is refused at connect. */
inline constexpr uint16_t k_wire_version = 1;
/* The ENet connect data of a client of this version. */
inline constexpr uint32_t k_wire_connect_data = 0x54520000u | k_wire_version;
/* The most arguments a call or event carries. */
inline constexpr uint32_t k_wire_argument_limit = 32;

/* The message kinds, the first byte of every packet. */
enum wire_kind : uint8_t {
    WIRE_HELLO = 1,
    WIRE_WELCOME = 2,
    WIRE_REFUSED = 3,
    WIRE_CALL = 4,
    WIRE_EVENT = 5,
    WIRE_ERROR = 6
};

/* Why a server refuses or drops a client: the REFUSED reason and the
 * disconnect data. */
enum wire_reason : uint8_t {
    WIRE_REASON_NONE = 0,
    WIRE_REASON_VERSION = 1,
    WIRE_REASON_SECRET = 2,
    WIRE_REASON_PROTOCOL = 3,
    WIRE_REASON_FLOODING = 4,
    WIRE_REASON_HANDSHAKE_TIMEOUT = 5,
    WIRE_REASON_SHUTDOWN = 6
};

/* A reason's text for log lines ("wrong secret"); "unknown reason" past the table. */
const char* wire_reason_text(uint32_t reason);

/* A service or event offered at the handshake. */
struct wire_signature {
    std::string name;
    std::string return_type; /* events: "void" */
    std::vector<std::string> argument_types;
    uint8_t flags = 0; /* events: bit 0, sent unreliably */
};

/* Event flag: the event goes on the unreliable channel. */
inline constexpr uint8_t k_wire_unreliable = 1;

/* One decoded packet; which fields hold what depends on the kind. */
struct wire_message {
    wire_kind kind = WIRE_HELLO;
    uint16_t version = 0;   /* HELLO */
    std::string secret;     /* HELLO */
    uint32_t client_id = 0; /* WELCOME */
    std::vector<wire_signature> services, events; /* WELCOME */
    uint8_t reason = 0;     /* REFUSED */
    std::string name;       /* CALL, EVENT, ERROR: the service or event */
    std::string text;       /* REFUSED, ERROR: the message */
    std::span<const uint8_t> arguments; /* CALL, EVENT: the encoded arguments, checked, inside the packet */
};

/* Decodes a whole packet into out; false, with *why saying what is wrong
 * (a static text), when it is short, has a length past its end, an unknown
 * kind or type tag, or bytes left over. out.arguments points into data. */
bool wire_decode(std::span<const uint8_t> data, wire_message& out, const char** why);

/* The encoders return the packet's bytes; a text past 65535 bytes is cut. */
/* HELLO: the client's protocol version and the join secret. */
std::vector<uint8_t> wire_encode_hello(uint16_t version, const std::string& secret);
/* WELCOME: the client's id, the services it may call and the events it will receive. */
std::vector<uint8_t> wire_encode_welcome(uint32_t client_id, const std::vector<wire_signature>& services,
                                         const std::vector<wire_signature>& events);
/* REFUSED: why the server turns the client away (a wire_reason) and its text. */
std::vector<uint8_t> wire_encode_refused(uint8_t reason, const std::string& text);
/* ERROR: the service whose call was refused and why. */
std::vector<uint8_t> wire_encode_error(const std::string& service, const std::string& text);
/* A CALL or EVENT packet of name and the encoded arguments (wire_encode_arguments). */
std::vector<uint8_t> wire_encode_named(wire_kind kind, const std::string& name, std::span<const uint8_t> arguments);

/* Whether an argument of that type name and code can travel: integers,
 * floats, chars, strings and wide strings; not pointers or raw buffers
 * (code 0 or 1, or "unsigned char*"). */
bool wire_type_supported(const char* type_name, int32_t code);
/* Whether every argument of info can travel; *bad (may be null) is set to the first that cannot. */
bool wire_signature_supported(const call_type_info* info, uint32_t* bad);

/* Appends argv's arguments, read by info, to out; false (out unchanged,
 * *why set) when a type cannot travel, a scalar entry is null or the count
 * is past k_wire_argument_limit. argv holds info's arguments from its
 * first entry (pass argv + 1 to skip a leading name). */
bool wire_encode_arguments(const call_type_info* info, void* const* argv, std::vector<uint8_t>& out,
                           const char** why);

/* Builds an argument vector for info from encoded arguments (checked by
 * wire_decode or not): null, with *why set, when the count or a type tag
 * differs from info, or a value does not decode. The vector is laid out as
 * dynamic_call_create_argument_vector_from_strings lays it out; release it
 * with dynamic_call_destroy_argument_vector and the same info. */
void** wire_decode_arguments(const call_type_info* info, std::span<const uint8_t> arguments, const char** why);

/* Checks encoded arguments without building anything: the byte count they
 * take at the start of data, or 0 when they do not decode (*why set). */
size_t wire_arguments_extent(std::span<const uint8_t> data, const char** why);

#endif
