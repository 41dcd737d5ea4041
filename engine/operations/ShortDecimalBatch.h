// ShortDecimalBatch: short decimals (ShortDecimal.h) read from a batch of fields at once, as a
// number filter tests the fields DelimitedColumnLocator found. Fields of 1 to 8 bytes are read
// four at a time in 256-bit lanes where the processor has AVX2 (checked once, at run time); a
// field the lanes cannot read (longer, another form, or no AVX2) is marked for the one-at-a-time
// reading, which gives the final answer for it.
//
//     std::uint64_t mantissas[n];
//     std::uint8_t slots[n];
//     readShortDecimals(fields, n, mantissas, slots);
//     if (slots[i] != kUnreadDecimal) ...interval.contains(mantissas[i], slots[i])
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// The slot of a field readShortDecimals left for readPaddedShortDecimal.
inline constexpr std::uint8_t kUnreadDecimal = 0xFF;

// The slot of a read decimal: its count of fraction digits, plus 16 when it is negative.
inline constexpr std::uint8_t kNegativeDecimalSlots = 16;

// For each of `count` fields (each with 24 bytes readable from its start, or with no data at all)
// that is a short decimal of at most 8 bytes, sets mantissas[i] to its digits as an integer and
// slots[i] to its slot; sets slots[i] to kUnreadDecimal for the others, which may or may not be
// short decimals.
void readShortDecimals(const std::string_view* fields, std::size_t count, std::uint64_t* mantissas,
                       std::uint8_t* slots);
