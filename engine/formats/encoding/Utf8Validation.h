// Utf8Validation: whether a whole buffer is valid UTF-8, checked with simdjson's vectorised
// validator on every core (the pieces start at character boundaries).
#pragma once

#include <string_view>

namespace Utf8Validation {
bool isValid(std::string_view bytes);
}  // namespace Utf8Validation
