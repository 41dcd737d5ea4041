// UTF-8 validation through simdjson's vectorised check; repair only for the rare invalid text.
#include "engine/core/Utf8.h"

#include <simdjson.h>

namespace {
constexpr char kReplacement[] = "\xEF\xBF\xBD";

bool isAscii(std::string_view bytes) {
    for (char byte : bytes) {
        if (static_cast<unsigned char>(byte) >= 0x80) return false;
    }
    return true;
}

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Length of the valid sequence starting at bytes[i], or 0 when it is invalid. Follows the
// "maximal subpart" practice: the caller replaces one invalid prefix and resumes after it.
std::size_t validSequenceLength(std::string_view bytes, std::size_t i, std::size_t& invalidLength) {
    const auto at = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
    // The caller must pass i < bytes.size(), since the lead byte is read before any bounds check.
    const unsigned char lead = at(i);
    const std::size_t remaining = bytes.size() - i;
    invalidLength = 1;
    if (lead < 0x80) return 1;
    std::size_t need;
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the first continuation byte
    // C0 and C1 are left out because they could only start overlong forms of ASCII; they reach the
    // final else and count as one invalid byte.
    if (lead >= 0xC2 && lead <= 0xDF)
        need = 1;
    else if (lead == 0xE0) {
        need = 2;
        // E0 80..9F would be an overlong form of a code point below U+0800.
        low = 0xA0;
    } else if (lead >= 0xE1 && lead <= 0xEC)
        need = 2;
    else if (lead == 0xED) {
        need = 2;
        // ED A0..BF would encode the surrogates U+D800..U+DFFF.
        high = 0x9F;
    } else if (lead >= 0xEE && lead <= 0xEF)
        need = 2;
    else if (lead == 0xF0) {
        need = 3;
        // F0 80..8F would be overlong, below U+10000.
        low = 0x90;
    } else if (lead >= 0xF1 && lead <= 0xF3)
        need = 3;
    else if (lead == 0xF4) {
        need = 3;
        // F4 90 and above would pass U+10FFFF.
        high = 0x8F;
    } else
        return 0;
    for (std::size_t k = 1; k <= need; ++k) {
        if (k >= remaining) {
            invalidLength = k;
            return 0;
        }
        const unsigned char byte = at(i + k);
        const bool ok = k == 1 ? (byte >= low && byte <= high) : isContinuation(byte);
        // The offending byte stays out of invalidLength, as it may start a sequence itself: E2 82
        // 41 fails at k = 2, so E2 82 becomes one U+FFFD and 41 is kept.
        if (!ok) {
            invalidLength = k;
            return 0;
        }
    }
    return need + 1;
}
}  // namespace

namespace Utf8 {

bool isValid(std::string_view bytes) {
    if (bytes.size() < 64 && isAscii(bytes)) return true;
    return simdjson::validate_utf8(bytes.data(), bytes.size());
}

void appendRepaired(std::string& out, std::string_view bytes) {
    if (isValid(bytes)) {
        out.append(bytes);
        return;
    }
    // `bytes` must not view `out`, whose buffer may move here. The size is only an estimate: one
    // invalid byte grows to three.
    out.reserve(out.size() + bytes.size() + 8);
    std::size_t i = 0;
    while (i < bytes.size()) {
        std::size_t invalidLength = 1;
        const std::size_t length = validSequenceLength(bytes, i, invalidLength);
        if (length > 0) {
            out.append(bytes.substr(i, length));
            i += length;
        } else {
            out.append(kReplacement);
            // invalidLength is at least 1, so the loop always advances.
            i += invalidLength;
        }
    }
}

std::string repaired(std::string_view bytes) {
    std::string out;
    appendRepaired(out, bytes);
    return out;
}

}  // namespace Utf8
