// ShortDecimal: a number cell in its most common form, an optional sign and at most 15 digits with
// at most one '.' after the first digit ("5.24", "-17"), read as the integer its digits spell, its
// count of fraction digits and its sign. Number filters compare these without converting them.
//
//     ShortDecimal decimal;
//     if (readShortDecimal(cell, decimal)) ...decimal.mantissa, decimal.fractionDigits
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

struct ShortDecimal {
    std::uint64_t mantissa = 0;
    int fractionDigits = 0;
    bool negative = false;

    static constexpr int kMostDigits = 15;  // below 2^53: the digits as an integer are exact in a double
};

// True when `text` is a short decimal, and then `decimal` holds what it spells.
inline bool readShortDecimal(std::string_view text, ShortDecimal& decimal) {
    const std::size_t size = text.size();
    std::size_t i = size > 0 && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    decimal = {0, 0, size > 0 && text[0] == '-'};
    int digits = 0;
    for (; i < size && text[i] >= '0' && text[i] <= '9'; ++i, ++digits)
        decimal.mantissa = decimal.mantissa * 10 + static_cast<unsigned>(text[i] - '0');
    const bool integerPart = digits > 0;
    if (i < size && text[i] == '.') {
        for (++i; i < size && text[i] >= '0' && text[i] <= '9'; ++i, ++digits, ++decimal.fractionDigits)
            decimal.mantissa = decimal.mantissa * 10 + static_cast<unsigned>(text[i] - '0');
    }
    return i == size && integerPart && digits <= ShortDecimal::kMostDigits;
}

namespace short_decimal_detail {
// The value of the `length` (at most 8) digits at `digits`, eight bytes readable there: the
// digits moved to the top of one word, zeros below them, then summed in pairs, fours and eights.
inline std::uint64_t eightDigitsValue(const char* digits, unsigned length) {
    std::uint64_t word;
    std::memcpy(&word, digits, 8);
    word = length == 0 ? 0 : (word << (8 * (8 - length))) & 0x0F0F0F0F0F0F0F0F;
    word = (word * 2561) >> 8;
    word = ((word & 0x00FF00FF00FF00FF) * 6553601) >> 16;
    return ((word & 0x0000FFFF0000FFFF) * 42949672960001) >> 32;
}

// readPaddedShortDecimal for 1 to 8 bytes, all in one word: false when they are not a short
// decimal of that form (and readShortDecimal decides).
inline bool readWordDecimal(const char* bytes, unsigned size, ShortDecimal& decimal) {
    std::uint64_t word;
    std::memcpy(&word, bytes, 8);
    const std::uint64_t inText = size == 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * size)) - 1;
    std::uint64_t values = (word ^ 0x3030303030303030) & inText;  // a digit's byte is its value
    // Bytes that are not digits: above 9, the high bit comes from the addition or the byte.
    const std::uint64_t sign = bytes[0] == '-' || bytes[0] == '+' ? 1 : 0;
    const std::uint64_t others = ((values + 0x7676767676767676) | values) & 0x8080808080808080 & inText & ~(sign << 7);
    const unsigned dotAt = others ? static_cast<unsigned>(std::countr_zero(others)) / 8 : size;
    if ((others & (others - 1)) || (others && bytes[dotAt] != '.') || dotAt == sign) return false;
    values >>= 8 * sign;
    const unsigned integerDigits = dotAt - static_cast<unsigned>(sign);
    if (others) {  // close the gap of the '.'
        const std::uint64_t below = (std::uint64_t{1} << (8 * integerDigits)) - 1;
        values = (values & below) | ((values >> 8) & ~below);
    }
    const unsigned digits = size - static_cast<unsigned>(sign) - (others ? 1 : 0);
    values <<= 8 * (8 - digits);
    values = (values * 2561) >> 8;
    values = ((values & 0x00FF00FF00FF00FF) * 6553601) >> 16;
    decimal.mantissa = ((values & 0x0000FFFF0000FFFF) * 42949672960001) >> 32;
    decimal.fractionDigits = others ? static_cast<int>(size - dotAt - 1) : 0;
    decimal.negative = bytes[0] == '-';
    return true;
}

constexpr std::uint64_t kPowersOfTen[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
}  // namespace short_decimal_detail

// readShortDecimal for text with 24 bytes readable from its start (a field in a dataset's
// padded bytes), without a branch per byte: up to 8 bytes as one word, up to 16 with at most 8
// digits on each side of the '.' from masks of one 16-byte load; anything else by readShortDecimal.
inline bool readPaddedShortDecimal(std::string_view text, ShortDecimal& decimal) {
#if defined(__SSE2__)
    using namespace short_decimal_detail;
    const auto size = static_cast<unsigned>(text.size());
    if (size == 0 || size > 16) return readShortDecimal(text, decimal);
    const char* bytes = text.data();
    if (size <= 8) return readWordDecimal(bytes, size, decimal) || readShortDecimal(text, decimal);
    const __m128i loaded = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
    const unsigned inText = (1u << size) - 1;
    const auto mask = [&](__m128i matches) { return static_cast<unsigned>(_mm_movemask_epi8(matches)) & inText; };
    const unsigned digits = mask(
        _mm_and_si128(_mm_cmpgt_epi8(loaded, _mm_set1_epi8('0' - 1)), _mm_cmplt_epi8(loaded, _mm_set1_epi8('9' + 1))));
    const unsigned dot = mask(_mm_cmpeq_epi8(loaded, _mm_set1_epi8('.')));
    const unsigned sign = bytes[0] == '-' || bytes[0] == '+' ? 1 : 0;
    const unsigned dotAt = dot ? static_cast<unsigned>(std::countr_zero(dot)) : size;
    const unsigned integerDigits = dotAt - sign;
    const unsigned fractionDigits = dot ? size - dotAt - 1 : 0;
    const bool plain = (digits | dot | sign) == inText && (dot & (dot - 1)) == 0 && (digits >> sign & 1) &&
                       integerDigits <= 8 && fractionDigits <= 8 &&
                       integerDigits + fractionDigits <= static_cast<unsigned>(ShortDecimal::kMostDigits);
    if (!plain) return readShortDecimal(text, decimal);
    decimal.negative = bytes[0] == '-';
    decimal.fractionDigits = static_cast<int>(fractionDigits);
    decimal.mantissa = eightDigitsValue(bytes + sign, integerDigits) * kPowersOfTen[fractionDigits] +
                       eightDigitsValue(bytes + dotAt + 1, fractionDigits);
    return true;
#else
    return readShortDecimal(text, decimal);
#endif
}
