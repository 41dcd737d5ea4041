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
#include <cstdint>
#include <string>
#include <string_view>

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

private:
    bool matchesAt(const char* position) const;

    std::string needle_;                    // the bytes looked for
    bool foldCase_;                         // fold 'A'–'Z' on the row side
    bool impossible_;                       // folding is on and the needle holds 'A'–'Z'
    std::array<std::uint8_t, 256> fold_{};  // row byte → the byte compared with the needle
};
