// Raw-token reading of keys, strings and literals, with a strict JSON number grammar.
#include "engine/JsonTokenReader.h"

#include "engine/JsonWriter.h"

namespace JsonTokenReader {

namespace {
bool isDigit(char byte) { return byte >= '0' && byte <= '9'; }

// Just the four white-space bytes of JSON; std::isspace would also take vertical tab and form
// feed.
bool isJsonWhitespace(char byte) { return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\r'; }
}  // namespace

// A raw token can carry the white space that follows it, so `12 ,` arrives as `12` plus a space.
// The result is a shorter view of the same bytes.
std::string_view trimTrailingWhitespace(std::string_view token) {
    while (!token.empty() && isJsonWhitespace(token.back())) token.remove_suffix(1);
    return token;
}

// A key without a backslash becomes a view straight into the input, with no copy. One with an
// escape goes through simdjson's unescaping instead, so callers can compare keys by their real
// characters.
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

// On success `plain`, if given, tells whether `text` can be written between quotes unchanged: ab
// sets it true, a/b sets it false with `text` still viewing the input, and a\nb sets it false with
// `text` coming from get_string().
simdjson::error_code string(ondemand::value& value, std::string_view& text, bool* plain) {
    const std::string_view token = trimTrailingWhitespace(value.raw_json_token());
    // A lone quote would pass as both the opening and the closing one, hence the minimum of two
    // bytes.
    if (token.size() < 2 || token.front() != '"' || token.back() != '"') return simdjson::STRING_ERROR;
    const std::string_view content = token.substr(1, token.size() - 2);
    // Stage 1 has rejected raw quotes and control characters, so the only bytes of the content
    // that the writer escapes are '\\' (which also needs unescaping first) and '/'.
    bool escaped = false;
    for (char byte : content) {
        if (JsonWriter::detail::kEscapes.entries[static_cast<unsigned char>(byte)] == 0) continue;
        if (byte == '\\') {
            if (plain) *plain = false;
            return value.get_string().get(text);
        }
        // The scan goes on after a slash because a later backslash still calls for unescaping.
        escaped = true;
    }
    if (plain) *plain = !escaped;
    text = content;
    return simdjson::SUCCESS;
}

// `token` is assigned before the check, so it is meaningful only when SUCCESS is returned. The
// type is judged from the start of the token, which is why the whole text is compared here.
simdjson::error_code literal(ondemand::value& value, ondemand::json_type type, std::string_view& token) {
    token = trimTrailingWhitespace(value.raw_json_token());
    switch (type) {
        case ondemand::json_type::number:
            return isNumber(token) ? simdjson::SUCCESS : simdjson::NUMBER_ERROR;
        case ondemand::json_type::boolean:
            return token == "true" || token == "false" ? simdjson::SUCCESS : simdjson::T_ATOM_ERROR;
        case ondemand::json_type::null:
            return token == "null" ? simdjson::SUCCESS : simdjson::N_ATOM_ERROR;
        default:
            return simdjson::INCORRECT_TYPE;
    }
}

bool isNumber(std::string_view token) {
    std::size_t i = 0;
    const std::size_t n = token.size();
    if (i < n && token[i] == '-') ++i;
    if (i == n) return false;
    if (token[i] == '0') {
        // A leading zero ends the integer part: 012 stops at i = 1 and fails the final i == n
        // test, while 0.5 goes on to the fraction.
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

// Judges the spelling, not the value: -12 passes, 1.0 and 1e3 do not.
bool isIntegerNumber(std::string_view token) {
    return token.find_first_of(".eE") == std::string_view::npos && isNumber(token);
}

}  // namespace JsonTokenReader
