// Four fields per 256-bit register, one per 64-bit lane, read as readWordDecimal reads one word:
// the bytes that are not digits found by one addition, the sign dropped and the '.' closed up by
// shifts, the digits moved to the top of the lane, and summed in pairs, fours and eights by
// multiply-adds. Every lane check that fails leaves the field to the one-at-a-time reading.
#include "engine/operations/ShortDecimalBatch.h"

#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define GRIDWREN_DECIMALS_AVX2 1
#include <immintrin.h>
#endif

namespace {
void leaveAllUnread(std::size_t count, std::uint8_t* slots) { std::memset(slots, kUnreadDecimal, count); }

#if GRIDWREN_DECIMALS_AVX2
#define GRIDWREN_AVX2_TARGET __attribute__((target("avx2")))

constexpr char kNoText[8] = {};  // what a lane reads for a field it does not take

GRIDWREN_AVX2_TARGET inline __m256i broadcast(std::uint64_t value) {
    return _mm256_set1_epi64x(static_cast<long long>(value));
}

// Lanes (all ones) where `bits` is zero.
GRIDWREN_AVX2_TARGET inline __m256i isZero(__m256i bits) { return _mm256_cmpeq_epi64(bits, _mm256_setzero_si256()); }

// A field's first 8 bytes and its size when it has 1 to 8 bytes; no bytes and size 0 when not.
struct LaneText {
    long long word;
    long long size;
};
inline LaneText laneText(std::string_view field) {
    const bool taken = field.size() - 1 < 8;
    LaneText text{};
    std::memcpy(&text.word, taken ? field.data() : kNoText, 8);
    text.size = taken ? static_cast<long long>(field.size()) : 0;
    return text;
}

GRIDWREN_AVX2_TARGET inline void readFour(const std::string_view* fields, std::uint64_t* mantissas,
                                          std::uint8_t* slots) {
    // Built from registers: four stores read back as one vector would stall the load.
    const LaneText a = laneText(fields[0]), b = laneText(fields[1]), c = laneText(fields[2]), d = laneText(fields[3]);
    const __m256i word = _mm256_set_epi64x(d.word, c.word, b.word, a.word);
    const __m256i size = _mm256_set_epi64x(d.size, c.size, b.size, a.size);
    const __m256i one = broadcast(1);
    const __m256i allOnes = _mm256_set1_epi64x(-1);

    // The text's bytes (a lane of no text has none), and each digit's byte as its value.
    const __m256i inText = _mm256_srlv_epi64(allOnes, _mm256_sub_epi64(broadcast(64), _mm256_slli_epi64(size, 3)));
    const __m256i values = _mm256_and_si256(_mm256_xor_si256(word, broadcast(0x3030303030303030)), inText);
    const __m256i firstByte = _mm256_and_si256(word, broadcast(0xFF));
    const __m256i negative = _mm256_cmpeq_epi64(firstByte, broadcast('-'));
    const __m256i sign = _mm256_or_si256(negative, _mm256_cmpeq_epi64(firstByte, broadcast('+')));
    // Bytes that are not digits, the sign aside: above 9, the high bit comes from the addition or the byte.
    const __m256i others = _mm256_andnot_si256(
        _mm256_and_si256(sign, broadcast(0x80)),
        _mm256_and_si256(
            _mm256_and_si256(_mm256_or_si256(_mm256_add_epi64(values, broadcast(0x7676767676767676)), values),
                             broadcast(0x8080808080808080)),
            inText));
    const __m256i dotUnit = _mm256_srli_epi64(others, 7);                              // 1 at the '.', if any
    const __m256i dotByte = _mm256_sub_epi64(_mm256_slli_epi64(dotUnit, 8), dotUnit);  // 0xFF at the '.'
    const __m256i signShift = _mm256_and_si256(sign, broadcast(8));                    // bits of the sign
    const __m256i hasDot = _mm256_andnot_si256(isZero(others), one);
    const __m256i digits = _mm256_sub_epi64(_mm256_sub_epi64(size, _mm256_and_si256(sign, one)), hasDot);

    // Read when at most one byte is not a digit, that byte is a '.', a digit comes first after
    // the sign, and there are digits at all.
    const __m256i oneOther = isZero(_mm256_and_si256(others, _mm256_sub_epi64(others, one)));
    const __m256i dotIsDot =
        _mm256_cmpeq_epi64(_mm256_and_si256(word, dotByte), _mm256_and_si256(broadcast(0x2E2E2E2E2E2E2E2E), dotByte));
    const __m256i digitFirst = isZero(_mm256_and_si256(others, _mm256_sllv_epi64(broadcast(0x80), signShift)));
    const __m256i someDigits = _mm256_cmpgt_epi64(digits, _mm256_setzero_si256());
    const __m256i read =
        _mm256_and_si256(_mm256_and_si256(oneOther, dotIsDot), _mm256_and_si256(digitFirst, someDigits));

    // The digits alone, the last at the top of the lane.
    __m256i digitBytes = _mm256_srlv_epi64(values, signShift);
    const __m256i below = _mm256_sub_epi64(_mm256_srlv_epi64(dotUnit, signShift), one);  // all ones without a '.'
    digitBytes = _mm256_or_si256(_mm256_and_si256(digitBytes, below),
                                 _mm256_andnot_si256(below, _mm256_srli_epi64(digitBytes, 8)));
    digitBytes = _mm256_sllv_epi64(digitBytes, _mm256_slli_epi64(_mm256_sub_epi64(broadcast(8), digits), 3));
    // The first byte of each pair is the higher digit: times 10 plus the next, and so on.
    const __m256i pairs = _mm256_maddubs_epi16(digitBytes, _mm256_set1_epi16(0x010A));
    const __m256i fours = _mm256_madd_epi16(pairs, _mm256_set1_epi32(0x00010064));
    const __m256i mantissa = _mm256_add_epi64(_mm256_mul_epu32(fours, broadcast(10000)), _mm256_srli_epi64(fours, 32));

    // Fraction digits: the text's bytes above the '.', counted by a sum of bytes.
    const __m256i aboveDot = _mm256_andnot_si256(_mm256_sub_epi64(_mm256_slli_epi64(dotUnit, 8), one), inText);
    const __m256i fractionDigits =
        _mm256_sad_epu8(_mm256_and_si256(aboveDot, broadcast(0x0101010101010101)), _mm256_setzero_si256());
    const __m256i slot = _mm256_add_epi64(fractionDigits, _mm256_and_si256(negative, broadcast(kNegativeDecimalSlots)));

    _mm256_storeu_si256(reinterpret_cast<__m256i*>(mantissas), mantissa);
    // Each lane's slot is its low byte: gathered into the first four bytes.
    const __m256i slotBytes =
        _mm256_shuffle_epi8(_mm256_blendv_epi8(broadcast(kUnreadDecimal), slot, read),
                            _mm256_setr_epi8(0, 8, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 8, -1, -1,
                                             -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1));
    const auto low = static_cast<std::uint16_t>(_mm256_extract_epi16(slotBytes, 0));
    const auto high = static_cast<std::uint16_t>(_mm256_extract_epi16(slotBytes, 8));
    const std::uint32_t four = static_cast<std::uint32_t>(low) | static_cast<std::uint32_t>(high) << 16;
    std::memcpy(slots, &four, 4);
}

GRIDWREN_AVX2_TARGET void readInLanes(const std::string_view* fields, std::size_t count, std::uint64_t* mantissas,
                                      std::uint8_t* slots) {
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4) readFour(fields + i, mantissas + i, slots + i);
    if (i == count) return;
    std::string_view last[4];  // the rest, with fields of no text after them
    for (std::size_t k = i; k < count; ++k) last[k - i] = fields[k];
    std::uint64_t lastMantissas[4];
    std::uint8_t lastSlots[4];
    readFour(last, lastMantissas, lastSlots);
    for (std::size_t k = i; k < count; ++k) {
        mantissas[k] = lastMantissas[k - i];
        slots[k] = lastSlots[k - i];
    }
}

bool hasAvx2() {
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return has;
}
#endif
}  // namespace

void readShortDecimals(const std::string_view* fields, std::size_t count, std::uint64_t* mantissas,
                       std::uint8_t* slots) {
#if GRIDWREN_DECIMALS_AVX2
    if (hasAvx2()) {
        readInLanes(fields, count, mantissas, slots);
        return;
    }
#endif
    (void)fields;
    (void)mantissas;
    leaveAllUnread(count, slots);
}
