// AsciiNeedleMatcher: the byte search behind the plain search with an ASCII needle. It finds the
// needle in a row's stored bytes (the search's prefilter) or in a cell's text, optionally folding
// 'A'–'Z' to 'a'–'z' on the searched side only (bytes of 0x80 and above are never changed), with
// no decoding and no allocation.
//
// Candidates are found 16 positions at a time by comparing the needle's first and last bytes
// (folded) with the row; only positions where both agree are checked byte by byte.
//
//     AsciiNeedleMatcher matcher("customs hold", /*foldCase=*/true);
//     bool hit = matcher.occursIn(rowBegin, rowEnd);  // 16 readable bytes past rowEnd required
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

class AsciiNeedleMatcher {
public:
    // `needle`: one or more bytes below 0x80. With `foldCase`, row bytes are folded before they
    // are compared, so a needle holding 'A'–'Z' never matches.
    AsciiNeedleMatcher(std::string_view needle, bool foldCase);

    // True when the bytes [begin, end) contain the needle. The caller guarantees that 16 bytes
    // past `end` are readable (the dataset's padding covers this).
    bool occursIn(const char* begin, const char* end) const;
    // True when `text` contains the needle; reads nothing past the text's end.
    bool occursInText(std::string_view text) const;
    // occursIn() for a text with 16 readable bytes past its end (a field located in a dataset's
    // padded bytes). A text shorter than the needle plus 16 is searched inline: its every start
    // position is a lane of one comparison of 16 bytes with the needle's first byte and of 16
    // with its last, and each candidate is compared whole, 16 bytes at once.
    bool occursInPaddedText(std::string_view text) const {
#if defined(__SSE2__)
        const std::size_t n = needle_.size();
        if (n <= 16 && text.size() >= n && text.size() - n < 16 && !impossible_) {
            const char* at = text.data();
            unsigned candidates = equalBytes(at, firstByte_) & equalBytes(at + n - 1, lastByte_) &
                                  ((2u << (text.size() - n)) - 1);  // start positions 0 … size − n
            for (; candidates; candidates &= candidates - 1) {
                const unsigned position = static_cast<unsigned>(std::countr_zero(candidates));
                if ((equalBytes(at + position, needleBytes_) & needleLanes_) == needleLanes_) return true;
            }
            return false;
        }
#endif
        return occursIn(text.data(), text.data() + text.size());
    }

private:
    bool matchesAt(const char* position) const;
#if defined(__SSE2__)
    // Bit j set when byte j of the 16 at `bytes`, folded as the row side is, equals byte j of `with`.
    unsigned equalBytes(const char* bytes, __m128i with) const {
        __m128i loaded = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
        if (foldCase_) {
            const __m128i upper = _mm_and_si128(_mm_cmpgt_epi8(loaded, _mm_set1_epi8('A' - 1)),
                                                _mm_cmplt_epi8(loaded, _mm_set1_epi8('Z' + 1)));
            loaded = _mm_add_epi8(loaded, _mm_and_si128(upper, _mm_set1_epi8(0x20)));
        }
        return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(loaded, with)));
    }

    __m128i firstByte_;     // the needle's first byte in every lane
    __m128i lastByte_;      // its last byte in every lane
    __m128i needleBytes_;   // its first 16 bytes, zeros after a shorter one
    unsigned needleLanes_;  // the lanes needleBytes_ fills
#endif

    std::string needle_;                    // the bytes looked for
    bool foldCase_;                         // fold 'A'–'Z' on the row side
    bool impossible_;                       // folding is on and the needle holds 'A'–'Z'
    std::array<std::uint8_t, 256> fold_{};  // row byte → the byte compared with the needle
};
