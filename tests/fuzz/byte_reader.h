// A fuzzer's input read from the front; past its end every byte reads 0.
#ifndef TESTS_FUZZ_BYTE_READER_H
#define TESTS_FUZZ_BYTE_READER_H

#include <stddef.h>
#include <stdint.h>

class byte_reader {
public:
    byte_reader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    /* Whether unread bytes remain. */
    bool more() const { return m_at < m_size; }
    /* The next byte; 0 past the end. */
    uint8_t byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    /* Four bytes, the first the highest. */
    uint32_t word()
    {
        uint32_t w = 0;
        for (int i = 0; i < 4; ++i) {
            w = w << 8 | byte();
        }
        return w;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

#endif
