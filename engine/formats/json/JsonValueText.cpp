// Cell texts of JSON values; numbers keep their exact digits or print the shortest round trip.
#include "engine/formats/json/JsonValueText.h"

#include <charconv>
#include <cmath>

#include "engine/formats/json/JsonTokenReader.h"

namespace ondemand = simdjson::ondemand;
using simdjson::error_code;

namespace JsonValueText {

void numberText(std::string_view token, std::string& text) {
    if (JsonTokenReader::isIntegerNumber(token)) {
        text.assign(token);
        return;
    }
    double value = 0;
    const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
    if (error != std::errc() || end != token.data() + token.size() || !std::isfinite(value)) {
        text.assign(token);  // beyond the range of a double: the literal is the only exact text
        return;
    }
    char digits[400];  // the longest fixed form of an integral double is 309 digits and a sign
    const bool integral = std::trunc(value) == value;
    const auto written = integral ? std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed)
                                  : std::to_chars(digits, digits + sizeof digits, value);
    text.assign(digits, written.ptr);
}

error_code cellText(ondemand::value& value, std::string& text, JsonValueWriter& writer, JsonOutput& scratch) {
    ondemand::json_type type{};
    if (error_code error = value.type().get(type)) return error;
    switch (type) {
        case ondemand::json_type::string: {
            std::string_view content;
            if (error_code error = JsonTokenReader::string(value, content)) return error;
            text.assign(content);
            return simdjson::SUCCESS;
        }
        case ondemand::json_type::number:
        case ondemand::json_type::boolean:
        case ondemand::json_type::null: {
            std::string_view token;
            if (error_code error = JsonTokenReader::literal(value, type, token)) return error;
            if (type == ondemand::json_type::number)
                numberText(token, text);
            else if (type == ondemand::json_type::boolean)
                text.assign(token);
            else
                text.clear();
            return simdjson::SUCCESS;
        }
        case ondemand::json_type::array:
        case ondemand::json_type::object: {
            scratch.truncate(0);
            if (error_code error = writer.writeValue(scratch, value, 1)) return error;  // inside its row's object
            text.assign(scratch.view());
            return simdjson::SUCCESS;
        }
    }
    return simdjson::INCORRECT_TYPE;
}

}  // namespace JsonValueText
