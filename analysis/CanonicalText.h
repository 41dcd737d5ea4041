// CanonicalText: one representative per class of canonically equivalent texts, so that hash maps
// can find texts under the equality TextOrder::equal uses. The representative is the NFC form;
// ASCII texts are already in it and take a byte fast path.
#pragma once

#include <string>
#include <string_view>

namespace CanonicalText {
// True when every byte of `text` is ASCII; such texts are their own canonical form.
bool isASCII(std::string_view text);
// The NFC form of valid UTF-8 `text`; equal results exactly when the inputs are canonically equivalent.
std::string canonicalForm(std::string_view text);
}  // namespace CanonicalText
