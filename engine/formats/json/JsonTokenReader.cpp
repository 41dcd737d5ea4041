// Raw-token reading of keys, strings and literals, with a strict JSON number grammar.
#include "engine/formats/json/JsonTokenReader.h"

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace JsonTokenReader {

namespace {
bool isDigit(char byte) { return byte >= '0' && byte <= '9'; }

bool isJsonWhitespace(char byte) { return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\r'; }

struct SpecialBytes {
    bool backslash = false;  // the content holds a '\\'
    bool slash = false;      // the content holds a '/'
};

// Looks for '\\' and '/' sixteen bytes at a time. The content lies inside a parsed buffer, which
// is readable for SIMDJSON_PADDING bytes past its end, so the last block may read past the content.
SpecialBytes findSpecialBytes(std::string_view content) {
    SpecialBytes found;
#if defined(__SSE2__)
    const __m128i backslash = _mm_set1_epi8('\\');
    const __m128i slash = _mm_set1_epi8('/');
    for (std::size_t i = 0; i < content.size(); i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(content.data() + i));
        std::uint32_t valid = 0xFFFF;
        if (content.size() - i < 16) valid = (1u << (content.size() - i)) - 1;
        const auto backslashes =
            static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, backslash))) & valid;
        const auto slashes = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, slash))) & valid;
        if (backslashes != 0) {
            found.backslash = true;
            return found;
        }
        found.slash = found.slash || slashes != 0;
    }
#else
    for (char byte : content) {
        if (byte == '\\') {
            found.backslash = true;
            return found;
        }
        found.slash = found.slash || byte == '/';
    }
#endif
    return found;
}
// SUCCESS when `token` is a literal of `type` (number, true/false, null), else the matching error.
simdjson::error_code checkLiteral(std::string_view token, ondemand::json_type type) {
    switch (type) {
        case ondemand::json_type::number: return isNumber(token) ? simdjson::SUCCESS : simdjson::NUMBER_ERROR;
        case ondemand::json_type::boolean:
            return token == "true" || token == "false" ? simdjson::SUCCESS : simdjson::T_ATOM_ERROR;
        case ondemand::json_type::null: return token == "null" ? simdjson::SUCCESS : simdjson::N_ATOM_ERROR;
        default: return simdjson::INCORRECT_TYPE;
    }
}
}  // namespace

std::string_view trimTrailingWhitespace(std::string_view token) {
    while (!token.empty() && isJsonWhitespace(token.back())) token.remove_suffix(1);
    return token;
}

simdjson::error_code key(ondemand::field& field, std::string_view& key) {
    // Stage 1 has found the closing quote, so the scan stops inside the input.
    const char* const start = field.key().raw();
    const char* p = start;
    while (*p != '"' && *p != '\\') ++p;
    if (*p == '"') {
        key = std::string_view(start, static_cast<std::size_t>(p - start));
        return simdjson::SUCCESS;
    }
    return field.unescaped_key().get(key);
}

simdjson::error_code string(ondemand::value& value, std::string_view& text, bool* plain) {
    const std::string_view token = trimTrailingWhitespace(value.raw_json_token());
    if (token.size() < 2 || token.front() != '"' || token.back() != '"') return simdjson::STRING_ERROR;
    const std::string_view content = token.substr(1, token.size() - 2);
    // Stage 1 has rejected raw quotes and control characters, so the only bytes of the content
    // that the writer escapes are '\\' (which also needs unescaping first) and '/'.
    const SpecialBytes special = findSpecialBytes(content);
    if (special.backslash) {
        if (plain) *plain = false;
        return value.get_string().get(text);
    }
    const bool escaped = special.slash;
    if (plain) *plain = !escaped;
    text = content;
    return simdjson::SUCCESS;
}

simdjson::error_code literal(ondemand::value& value, ondemand::json_type type, std::string_view& token) {
    token = trimTrailingWhitespace(value.raw_json_token());
    return checkLiteral(token, type);
}

simdjson::error_code scalarDocument(ondemand::document& document, ondemand::json_type type, std::string_view text) {
    if (type == ondemand::json_type::string) {
        std::string_view value;
        return document.get_string().get(value);  // fails with TRAILING_CONTENT when more follows
    }
    std::string_view token;
    if (simdjson::error_code error = document.raw_json_token().get(token)) return error;
    if (simdjson::error_code error = checkLiteral(trimTrailingWhitespace(token), type)) return error;
    // The token must be the whole document.
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    const std::string_view whole = first == std::string_view::npos ? std::string_view() : text.substr(first);
    return trimTrailingWhitespace(whole) == trimTrailingWhitespace(token) ? simdjson::SUCCESS
                                                                          : simdjson::TRAILING_CONTENT;
}

bool isNumber(std::string_view token) {
    std::size_t i = 0;
    const std::size_t n = token.size();
    if (i < n && token[i] == '-') ++i;
    if (i == n) return false;
    if (token[i] == '0') {
        ++i;
    } else if (isDigit(token[i])) {
        while (i < n && isDigit(token[i])) ++i;
    } else {
        return false;
    }
    if (i < n && token[i] == '.') {
        ++i;
        const std::size_t fractionStart = i;
        while (i < n && isDigit(token[i])) ++i;
        if (i == fractionStart) return false;
    }
    if (i < n && (token[i] == 'e' || token[i] == 'E')) {
        ++i;
        if (i < n && (token[i] == '+' || token[i] == '-')) ++i;
        const std::size_t exponentStart = i;
        while (i < n && isDigit(token[i])) ++i;
        if (i == exponentStart) return false;
    }
    return i == n;
}

bool isIntegerNumber(std::string_view token) {
    return token.find_first_of(".eE") == std::string_view::npos && isNumber(token);
}

}  // namespace JsonTokenReader
