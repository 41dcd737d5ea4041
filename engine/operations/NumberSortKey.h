// NumberSortKey: a 64-bit key whose unsigned order is the numeric order of doubles (ascending)
// or its reverse, for the radix sorts. -0 and +0 get one key; NaN gets `nanKey`, which the caller
// chooses above every number's key so that NaN sorts last in both directions.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

inline std::uint64_t numberSortKey(double value, bool ascending, std::uint64_t nanKey) {
    if (std::isnan(value)) return nanKey;
    if (value == 0) value = 0;  // -0 and +0 are equal numbers
    const auto bits = std::bit_cast<std::uint64_t>(value);
    const std::uint64_t key = (bits >> 63) ? ~bits : (bits | (std::uint64_t{1} << 63));
    return ascending ? key : ~key;
}
