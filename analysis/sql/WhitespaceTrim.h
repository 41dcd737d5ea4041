// Trimming of white space and line breaks at both ends of a UTF-8 text, with the Unicode
// White_Space property (so no-break and ideographic spaces count too), as user-typed text needs.
#pragma once

#include <string_view>

namespace WhitespaceTrim {
// `text` without leading and trailing white space and line breaks; a view into `text`.
std::string_view trimmed(std::string_view text);
}  // namespace WhitespaceTrim
