// UTF-8 repair: invalid byte sequences become U+FFFD, never an error.
#pragma once

#include <string>
#include <string_view>

namespace Utf8 {
// Appends `bytes` to `out`, replacing each maximal invalid subsequence with U+FFFD (EF BF BD).
void appendRepaired(std::string& out, std::string_view bytes);
// `bytes` as valid UTF-8 text.
std::string repaired(std::string_view bytes);
// True when `bytes` is valid UTF-8.
bool isValid(std::string_view bytes);
}  // namespace Utf8
