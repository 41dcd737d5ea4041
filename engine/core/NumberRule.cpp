// The number rule. Short plain decimals ("5.24", "-17") are converted inline: an integer
// mantissa below 2^53 divided by an exact power of ten is one correctly rounded IEEE operation,
// so the result equals the exactly rounded value. Longer plain decimal literals are checked
// against the C grammar here and converted by fast_float, which rounds exactly; every other
// candidate (hexadecimal floats, inf/infinity/nan, odd forms) goes to strtod_l in the C locale,
// so the process locale never matters.
#include "engine/core/NumberRule.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <string>

#include <fast_float/fast_float.h>

namespace {
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// True when `text` (sign already removed) is digits with an optional fraction and exponent:
// "12", "1.", ".5", "1.5e-3". Hexadecimal and word forms are not plain.
bool isPlainDecimal(std::string_view text) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    std::size_t mantissaDigits = 0;
    while (i < n && isDigit(text[i])) ++i, ++mantissaDigits;
    if (i < n && text[i] == '.') {
        ++i;
        while (i < n && isDigit(text[i])) ++i, ++mantissaDigits;
    }
    if (mantissaDigits == 0) return false;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
        const std::size_t exponentStart = i;
        while (i < n && isDigit(text[i])) ++i;
        if (i == exponentStart) return false;
    }
    return i == n;
}

// True when `text` (sign removed) can only be a number through strtod: it starts like a
// hexadecimal float or like one of the words inf, infinity, nan.
bool mayBeSpecialForm(std::string_view text) {
    if (text.empty()) return false;
    const char c = text[0];
    if (c == 'i' || c == 'I' || c == 'n' || c == 'N') return true;
    return c == '0' && text.size() > 1 && (text[1] == 'x' || text[1] == 'X');
}

constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr std::uint64_t kExactMantissaLimit = std::uint64_t{1} << 53;  // integers a double holds exactly

// `body` (sign removed) as digits with an optional fraction, without exponent, whose digits form
// an exactly representable integer and whose fraction has at most 22 digits; nothing otherwise.
std::optional<double> parseShortDecimal(std::string_view body) {
    std::uint64_t mantissa = 0;
    int digits = 0;
    int fractionDigits = 0;
    std::size_t i = 0;
    const std::size_t n = body.size();
    for (; i < n && isDigit(body[i]); ++i, ++digits) mantissa = mantissa * 10 + static_cast<unsigned>(body[i] - '0');
    if (i < n && body[i] == '.') {
        for (++i; i < n && isDigit(body[i]); ++i, ++digits, ++fractionDigits) {
            mantissa = mantissa * 10 + static_cast<unsigned>(body[i] - '0');
        }
    }
    if (i != n || digits == 0 || digits > 19 || mantissa > kExactMantissaLimit || fractionDigits > 22) {
        return std::nullopt;
    }
    return static_cast<double>(mantissa) / kPowersOfTen[fractionDigits];
}

locale_t cLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", nullptr);
    return locale;
}

// strtod_l over the whole of `text`; nothing when it stops early or the magnitude overflows.
std::optional<double> parseWithStrtod(std::string_view text) {
    char stackCopy[128];
    std::string heapCopy;
    const char* copy;
    if (text.size() < sizeof stackCopy) {
        std::memcpy(stackCopy, text.data(), text.size());
        stackCopy[text.size()] = '\0';
        copy = stackCopy;
    } else {
        heapCopy.assign(text);
        copy = heapCopy.c_str();
    }
    char* end = nullptr;
    errno = 0;
    const double value = strtod_l(copy, &end, cLocale());
    if (end != copy + text.size()) return std::nullopt;             // stopped early, or at an embedded NUL
    if (errno == ERANGE && std::isinf(value)) return std::nullopt;  // overflow; underflow stays a number
    return value;
}
}  // namespace

namespace NumberRule {

std::optional<double> parse(std::string_view text) {
    if (text.empty()) return std::nullopt;
    const bool negative = text[0] == '-';
    const std::string_view body = (negative || text[0] == '+') ? text.substr(1) : text;
    if (const std::optional<double> value = parseShortDecimal(body)) return negative ? -*value : *value;
    if (isPlainDecimal(body)) {
        double value = 0;
        const auto result = fast_float::from_chars(body.data(), body.data() + body.size(), value);
        if (result.ec != std::errc() || result.ptr != body.data() + body.size()) return parseWithStrtod(text);
        if (std::isinf(value)) return std::nullopt;  // a plain literal reaches infinity only by overflow
        return negative ? -value : value;
    }
    if (!mayBeSpecialForm(body)) return std::nullopt;
    return parseWithStrtod(text);
}

}  // namespace NumberRule
