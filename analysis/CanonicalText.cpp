// NFC through ICU for the rare non-ASCII text; ASCII is returned as it is.
#include "analysis/CanonicalText.h"

#include <unicode/bytestream.h>
#include <unicode/normalizer2.h>
#include <unicode/stringpiece.h>

namespace CanonicalText {

bool isASCII(std::string_view text) {
    unsigned char high = 0;
    // One byte of 0x80 or more leaves the top bit set, as in 0x41 | 0xC3 = 0xC3; empty text leaves
    // 0 and counts as ASCII.
    for (char c : text) high |= static_cast<unsigned char>(c);
    return high < 0x80;
}

std::string canonicalForm(std::string_view text) {
    if (isASCII(text)) return std::string(text);
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status)) return std::string(text);
    const icu::StringPiece piece(text.data(), static_cast<int32_t>(text.size()));
    if (nfc->isNormalizedUTF8(piece, status) && U_SUCCESS(status)) return std::string(text);
    // ICU calls return at once on a failed status, so an error from the check must be cleared
    // first.
    status = U_ZERO_ERROR;
    std::string normalized;
    icu::StringByteSink<std::string> sink(&normalized, static_cast<int32_t>(text.size()));
    // Bytes 65 CC 81 (e, combining acute) become C3 A9; on failure any partial output is dropped
    // for the input.
    nfc->normalizeUTF8(0, piece, sink, nullptr, status);
    return U_SUCCESS(status) ? normalized : std::string(text);
}

}  // namespace CanonicalText
