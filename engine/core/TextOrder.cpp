// The text order: byte comparison of NFC forms. Most comparisons end in the ASCII fast path; the
// rest normalise only the part of each text from the first difference on, and only when that
// part is not NFC already.
#include "engine/core/TextOrder.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include <unicode/bytestream.h>
#include <unicode/normalizer2.h>
#include <unicode/utf8.h>

namespace {
// The process-wide NFC normaliser; null only when ICU's data is missing, and then every text
// counts as normalised (plain byte order).
const icu::Normalizer2* nfcNormalizer() {
    static const icu::Normalizer2* instance = [] {
        UErrorCode status = U_ZERO_ERROR;
        const icu::Normalizer2* normalizer = icu::Normalizer2::getNFCInstance(status);
        return U_SUCCESS(status) ? normalizer : nullptr;
    }();
    return instance;
}

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Byte at `i` of `text`, or -1 past its end (the end sorts before every byte).
int byteAt(std::string_view text, std::size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) : -1; }

// True when position `i` of `text` is its end, or an ASCII character followed by ASCII or the
// end: then nothing before or after can change that character under NFC.
bool isSettledAscii(std::string_view text, std::size_t i) {
    if (i >= text.size()) return true;
    if (static_cast<unsigned char>(text[i]) >= 0x80) return false;
    return i + 1 >= text.size() || static_cast<unsigned char>(text[i + 1]) < 0x80;
}

// Position of the first byte where `a` and `b` differ, or the shorter length.
std::size_t mismatch(std::string_view a, std::string_view b) {
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    std::size_t i = 0;
    while (i + 8 <= n) {
        std::uint64_t x, y;
        std::memcpy(&x, a.data() + i, 8);
        std::memcpy(&y, b.data() + i, 8);
        if (x != y) return i + static_cast<std::size_t>(std::countr_zero(x ^ y) / 8);
        i += 8;
    }
    while (i < n && a[i] == b[i]) ++i;
    return i;
}

// True when the code point starting at `i` of `text` (or its end) begins a normalisation segment.
bool hasBoundaryAt(const icu::Normalizer2& nfc, std::string_view text, std::size_t i) {
    if (i >= text.size()) return true;
    std::int32_t offset = static_cast<std::int32_t>(i);
    UChar32 c;
    U8_NEXT(reinterpret_cast<const std::uint8_t*>(text.data()), offset, static_cast<std::int32_t>(text.size()), c);
    return c >= 0 && nfc.hasBoundaryBefore(c);
}

int byteCompare(std::string_view a, std::string_view b) {
    const int order = a.compare(b);  // char_traits<char> compares as unsigned bytes
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}
}  // namespace

namespace TextOrder {

bool isAscii(std::string_view text) {
    const char* p = text.data();
    std::size_t n = text.size();
    std::uint64_t any = 0;
    for (; n >= 8; p += 8, n -= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        any |= word;
    }
    for (; n > 0; ++p, --n) any |= static_cast<unsigned char>(*p);
    return (any & 0x8080808080808080ULL) == 0;
}

bool isNFC(std::string_view text) {
    if (isAscii(text)) return true;
    const icu::Normalizer2* nfc = nfcNormalizer();
    if (!nfc) return true;
    UErrorCode status = U_ZERO_ERROR;
    const bool normalized =
        nfc->isNormalizedUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())), status);
    return U_FAILURE(status) || normalized;
}

std::string_view nfcForm(std::string_view text, std::string& buffer) {
    if (isNFC(text)) return text;
    buffer.clear();
    icu::StringByteSink<std::string> sink(&buffer, static_cast<std::int32_t>(text.size() + 8));
    UErrorCode status = U_ZERO_ERROR;
    nfcNormalizer()->normalizeUTF8(0, icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())), sink,
                                   nullptr, status);
    if (U_FAILURE(status)) return text;
    return buffer;
}

int compare(std::string_view a, std::string_view b) {
    std::size_t i = mismatch(a, b);
    if (i == a.size() && i == b.size()) return 0;
    if (isSettledAscii(a, i) && isSettledAscii(b, i)) return byteAt(a, i) < byteAt(b, i) ? -1 : 1;

    const icu::Normalizer2* nfc = nfcNormalizer();
    if (!nfc) return byteCompare(a, b);
    // Back up to a position where both texts start a normalisation segment: the shared prefix
    // before it normalises the same way in both, so only the rest needs comparing.
    auto insideCodePoint = [&](std::size_t j) {
        return (j < a.size() && isContinuation(static_cast<unsigned char>(a[j]))) ||
               (j < b.size() && isContinuation(static_cast<unsigned char>(b[j])));
    };
    while (i > 0 && insideCodePoint(i)) --i;
    while (i > 0 && !(hasBoundaryAt(*nfc, a, i) && hasBoundaryAt(*nfc, b, i))) {
        --i;
        while (i > 0 && insideCodePoint(i)) --i;
    }
    thread_local std::string leftBuffer, rightBuffer;
    return byteCompare(nfcForm(a.substr(i), leftBuffer), nfcForm(b.substr(i), rightBuffer));
}

}  // namespace TextOrder
