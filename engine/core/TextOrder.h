// The order of texts used by sorting, minimum/maximum and top-value ties, and the equality used
// by the diff: canonically equivalent texts are equal; others are ordered by the Unicode scalar
// values of their NFC forms. ASCII texts compare byte by byte.
//
// UTF-8 byte order equals code-point order, so comparing the NFC forms' bytes is the whole rule.
// Texts that are already NFC (every ASCII text is) compare in place without a copy; callers that
// compare one text many times (sorting, grouping) take its NFC form once with `nfcForm`.
//
//     TextOrder::compare("e\xCC\x81", "\xC3\xA9");   // 0: decomposed and composed é are equal
//     std::string buffer;
//     std::string_view key = TextOrder::nfcForm(cell, buffer);  // cell itself when already NFC
#pragma once

#include <string>
#include <string_view>

namespace TextOrder {
// Negative, zero or positive as `a` sorts before, equal to or after `b`. Both must be valid UTF-8.
int compare(std::string_view a, std::string_view b);
inline bool less(std::string_view a, std::string_view b) { return compare(a, b) < 0; }
inline bool equal(std::string_view a, std::string_view b) { return a == b || compare(a, b) == 0; }

// True when every byte of `text` is below 0x80.
bool isAscii(std::string_view text);
// True when `text` (valid UTF-8) is in NFC already.
bool isNFC(std::string_view text);
// The NFC form of `text`: `text` itself when it is NFC already, otherwise a view of `buffer`,
// which is overwritten. Byte comparison of NFC forms is the text order.
std::string_view nfcForm(std::string_view text, std::string& buffer);
// The NFC form of `text` as a text of its own: one representative per class of canonically
// equivalent texts, for hash-map keys under `equal`.
inline std::string canonicalForm(std::string_view text) {
    std::string buffer;
    return std::string(nfcForm(text, buffer));
}
}  // namespace TextOrder
