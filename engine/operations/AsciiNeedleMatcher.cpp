// ASCII needle search: SSE2 first/last-byte filter with a byte-wise check of the candidates,
// and a plain loop where SSE2 is missing.
#include "engine/operations/AsciiNeedleMatcher.h"

#include <bit>
#include <cassert>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {
bool isUpperAscii(char c) { return c >= 'A' && c <= 'Z'; }

#if defined(__SSE2__)
bool isLowerAscii(char c) { return c >= 'a' && c <= 'z'; }

// Bit j set when byte j of the 16 at `block` equals `target`, folded when `folded` is set. For a
// lower-case letter, OR-ing 0x20 maps exactly its two cases onto it.
inline unsigned matchBits(const char* block, char target, bool folded) {
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block));
    if (folded) bytes = _mm_or_si128(bytes, _mm_set1_epi8(0x20));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(target))));
}
#endif
}  // namespace

AsciiNeedleMatcher::AsciiNeedleMatcher(std::string_view needle, bool foldCase)
    : needle_(needle), foldCase_(foldCase), impossible_(false) {
    assert(!needle_.empty());
    for (int byte = 0; byte < 256; ++byte) {
        const auto c = static_cast<char>(byte);
        fold_[static_cast<std::size_t>(byte)] =
            static_cast<std::uint8_t>(foldCase && isUpperAscii(c) ? byte + 0x20 : byte);
    }
    for (char c : needle_) {
        if (foldCase && isUpperAscii(c)) impossible_ = true;
    }
#if defined(__SSE2__)
    char first16[16] = {};
    needle_.copy(first16, sizeof first16);
    firstByte_ = _mm_set1_epi8(needle_.front());
    lastByte_ = _mm_set1_epi8(needle_.back());
    needleBytes_ = _mm_loadu_si128(reinterpret_cast<const __m128i*>(first16));
    needleLanes_ = needle_.size() >= 16 ? 0xFFFFu : (1u << needle_.size()) - 1;
#endif
}

bool AsciiNeedleMatcher::matchesAt(const char* position) const {
    for (std::size_t k = 0; k < needle_.size(); ++k) {
        if (fold_[static_cast<unsigned char>(position[k])] != static_cast<unsigned char>(needle_[k])) return false;
    }
    return true;
}

bool AsciiNeedleMatcher::occursInText(std::string_view text) const {
    const std::size_t n = needle_.size();
    if (impossible_ || text.size() < n) return false;
    // The vector search reads up to 15 + n - 1 bytes past a candidate position; the positions
    // near the end, where that would leave the text, are checked one by one.
    const std::size_t vectorEnd = text.size() >= n + 15 ? text.size() - 15 : 0;
    if (vectorEnd > 0 && occursIn(text.data(), text.data() + vectorEnd)) return true;
    const std::size_t firstUnchecked = vectorEnd > 0 ? vectorEnd - n + 1 : 0;
    for (std::size_t position = firstUnchecked; position + n <= text.size(); ++position) {
        if (matchesAt(text.data() + position)) return true;
    }
    return false;
}

bool AsciiNeedleMatcher::occursIn(const char* begin, const char* end) const {
    const std::size_t n = needle_.size();
    if (impossible_ || end < begin || static_cast<std::size_t>(end - begin) < n) return false;
    const char* lastStart = end - n;  // the last position where the needle still fits
#if defined(__SSE2__)
    const char first = needle_.front();
    const char last = needle_.back();
    const bool foldFirst = foldCase_ && isLowerAscii(first);
    const bool foldLast = foldCase_ && isLowerAscii(last);
    for (const char* block = begin; block <= lastStart; block += 16) {
        unsigned candidates = matchBits(block, first, foldFirst) & matchBits(block + n - 1, last, foldLast);
        const std::size_t room = static_cast<std::size_t>(lastStart - block) + 1;
        if (room < 16) candidates &= (1u << room) - 1;
        while (candidates) {
            const char* position = block + std::countr_zero(candidates);
            if (matchesAt(position)) return true;
            candidates &= candidates - 1;
        }
    }
    return false;
#else
    for (const char* position = begin; position <= lastStart; ++position) {
        if (matchesAt(position)) return true;
    }
    return false;
#endif
}
