// The order of texts used by sorting, minimum/maximum and top-value ties, and the equality used
// by the diff: canonically equivalent texts are equal; others are ordered by the Unicode scalar
// values of their NFC forms. ASCII texts compare byte by byte.
#pragma once

#include <string_view>

namespace TextOrder {
// Negative, zero or positive as `a` sorts before, equal to or after `b`.
int compare(std::string_view a, std::string_view b);
inline bool less(std::string_view a, std::string_view b) { return compare(a, b) < 0; }
inline bool equal(std::string_view a, std::string_view b) { return a == b || compare(a, b) == 0; }
}  // namespace TextOrder
