// Bit tricks shared by the 64-bytes-at-a-time scanners (row index, JSON array outline).
#pragma once

#include <cstdint>

// Bit i of the result is the XOR of bits 0…i of x. Applied to a mask of quote bytes, it sets the
// bits of the bytes that follow an odd number of quotes, i.e. the bytes inside quoted text.
inline std::uint64_t prefixXor(std::uint64_t x) {
    x ^= x << 1;
    x ^= x << 2;
    x ^= x << 4;
    x ^= x << 8;
    x ^= x << 16;
    x ^= x << 32;
    return x;
}
