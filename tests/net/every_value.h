/* One value of each argument type that travels, the type names of the
 * signature that carries them, and the text the loopback tests' recorder
 * gives them: what the codec and loopback tests send. */
#ifndef TESTS_NET_EVERY_VALUE_H
#define TESTS_NET_EVERY_VALUE_H

#include <stdint.h>

#include <vector>

namespace net_test {

/* The signature of "probe.echo" and "probe.echoed" (tests/net/net_probe.c). */
inline const std::vector<const char*> k_every_type = {"char",    "uint8_t",  "int16_t", "uint16_t",
                                                      "int32_t", "uint32_t", "int64_t", "uint64_t",
                                                      "float",   "double",   "const char*", "const wchar_t*"};

/* Values near the ends of their ranges, a UTF-8 string and a wide string
 * past the 16-bit plane. */
struct every_value {
    char c = -5;
    uint8_t u8 = 200;
    int16_t i16 = -300;
    uint16_t u16 = 60000;
    int32_t i32 = -70000;
    uint32_t u32 = 4000000000u;
    int64_t i64 = -5000000000000LL;
    uint64_t u64 = 18000000000000000000ULL;
    float f = 0.1f;
    double d = -0.25;
    char text[8] = "h\xC3\xA9llo";
    wchar_t wide[8] = L"w\u00EFde \U0001F600";

    /* The argument vector of the values (pointing into this record). */
    std::vector<void*> argv() { return {&c, &u8, &i16, &u16, &i32, &u32, &i64, &u64, &f, &d, text, wide}; }
};

/* The values as the recorder of tests/net/loopback.h writes them. */
inline const char* const k_every_value_text = "(-5, 200, -300, 60000, -70000, 4000000000, -5000000000000, "
                                              "18000000000000000000, 0.100000001, -0.25, \"h\xC3\xA9llo\", "
                                              "L[119 239 100 101 32 128512])";

}

#endif
