// The row test, 16 bytes at a time with SSE2 where available: one mask of bytes that force the
// slow path, one of commas (counted, and shifted by one to mark where fields start) and one of
// bytes that open a formula.
//
// The x86-64 baseline has no POPCNT instruction, so std::popcount there is a library call per
// block. On x86-64 the test is built twice, with POPCNT and without, and the loader picks the one
// the processor runs (an ifunc); elsewhere it is built once for the target as it is.
#include "analysis/export/CsvPassThrough.h"

#include <bit>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Bit i set when byte i of the block is one of the bytes in question.
struct BlockMasks {
    std::uint32_t special;  // '"', CR or LF
    std::uint32_t comma;    // ','
    std::uint32_t formula;  // '=', '+', '@', '-' or TAB
};

#if defined(__SSE2__)
BlockMasks classify(const char* bytes) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
    const auto is = [&](char c) { return _mm_cmpeq_epi8(block, _mm_set1_epi8(c)); };
    const __m128i special = _mm_or_si128(is('"'), _mm_or_si128(is('\r'), is('\n')));
    const __m128i formula =
        _mm_or_si128(_mm_or_si128(is('='), is('+')), _mm_or_si128(_mm_or_si128(is('@'), is('-')), is('\t')));
    return {static_cast<std::uint32_t>(_mm_movemask_epi8(special)),
            static_cast<std::uint32_t>(_mm_movemask_epi8(is(','))),
            static_cast<std::uint32_t>(_mm_movemask_epi8(formula))};
}
#else
BlockMasks classify(const char* bytes) {
    BlockMasks masks{0, 0, 0};
    for (std::uint32_t i = 0; i < 16; ++i) {
        const char c = bytes[i];
        masks.special |= static_cast<std::uint32_t>(c == '"' || c == '\r' || c == '\n') << i;
        masks.comma |= static_cast<std::uint32_t>(c == ',') << i;
        masks.formula |= static_cast<std::uint32_t>(c == '=' || c == '+' || c == '@' || c == '-' || c == '\t') << i;
    }
    return masks;
}
#endif

}  // namespace

// The clones' resolver runs while the program is being relocated, before ThreadSanitizer's
// runtime is ready, and crashes an instrumented build: sanitized builds keep one version.
#if defined(__x86_64__) && defined(__ELF__) && (defined(__GNUC__) || defined(__clang__)) && \
    !defined(__SANITIZE_THREAD__) && !defined(__SANITIZE_ADDRESS__)
#define GRIDWREN_POPCNT_CLONES __attribute__((target_clones("popcnt", "default")))
#else
#define GRIDWREN_POPCNT_CLONES
#endif

namespace CsvPassThrough {

GRIDWREN_POPCNT_CLONES bool exportsUnchanged(std::string_view row, std::size_t columnCount, bool formulaProtection) {
    std::size_t commas = 0;
    std::uint32_t fieldStarts = 1;  // bit 0 of the next block starts a field (the row start, or after a comma)
    for (std::size_t at = 0; at < row.size(); at += 16) {
        const std::size_t left = row.size() - at;
        const std::uint32_t inRow = left >= 16 ? 0xFFFFu : (1u << left) - 1;
        const BlockMasks masks = classify(row.data() + at);
        if (masks.special & inRow) return false;
        const std::uint32_t comma = masks.comma & inRow;
        commas += static_cast<std::size_t>(std::popcount(comma));
        const std::uint32_t starts = fieldStarts | (comma << 1);
        if (formulaProtection && (starts & masks.formula & inRow)) return false;
        fieldStarts = (starts >> 16) & 1u;
    }
    return commas + 1 == columnCount;
}

}  // namespace CsvPassThrough
