// JsonWriter: the one JSON writer of the program. Keys are sorted by Unicode code point (UTF-8
// byte order); strings escape ", \, / and control characters, and keep other characters as UTF-8.
//
//     std::map<std::string, std::string> members{{"id", "7"}, {"name", "a/b"}};
//     JsonWriter::writeStringObject(members, JsonWriter::Style::compact);  // {"id":"7","name":"a\/b"}
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace JsonWriter {

enum class Style {
    compact,  // no white space at all
    pretty,   // "{", LF, two-space indent, "key" : "value", members joined by "," LF, LF "}"
};

// Appends `text` as a quoted JSON string to `out`.
void appendString(std::string& out, std::string_view text);
// An object whose values are all strings; std::map already orders keys by code point.
std::string writeStringObject(const std::map<std::string, std::string>& members, Style style);

}  // namespace JsonWriter
