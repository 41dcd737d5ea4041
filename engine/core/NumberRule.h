// The number rule: a text is a number when the whole of it reads as a C-locale floating-point
// literal (sign, decimal or hexadecimal digits, exponent, inf/infinity/nan in any case), with no
// leading white space and nothing after it. A magnitude too large for a double is not a number.
#pragma once

#include <optional>
#include <string_view>

namespace NumberRule {
// The value of `text`, or nothing when it is not a number. Independent of the process locale.
std::optional<double> parse(std::string_view text);
}  // namespace NumberRule
